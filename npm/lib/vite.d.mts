// pindrel's Vite (and Rollup) plugin: `import title from './title.png?gb&map'`.

/** The plugin as Vite and Rollup take it (their Plugin type, of which it uses these hooks). */
export interface PindrelPlugin {
  name: 'pindrel';
  enforce: 'pre';
  load(this: unknown, id: string): Promise<string | null>;
}

/** The plugin: an image imported with `?gb` (and the options as query words) gives the C
 *  source's text as its default export, and `text`, `tiles`, `map`, `width`, `height`, `header`
 *  and `frames` as the library's result has them. */
export default function pindrel(): PindrelPlugin;
