// pindrel's Vite (and Rollup) plugin: `import title from './title.png?gb&map'`.

/** The plugin as Vite and Rollup take it (their Plugin type, of which it uses these hooks). */
export interface PindrelPlugin {
  name: 'pindrel';
  enforce: 'pre';
  load(this: unknown, id: string): Promise<string | null>;
}

/** The plugin: an image imported with `?gb` (and the options as query words: `map`,
 *  `first-tile=96`, `1bpp`, `transparent` or `transparent=FF8040`, `sprites=8x16`, `greys=...`,
 *  `metasprites=WxH`, `pivot=X,Y`, `flips`, `bank=N`, `cgb`, `palettes=FILE`, `palette-base=N`,
 *  `tileset=FILE`, `name=NAME`, `header`, `rom`) gives a module whose default export is the C
 *  source's text, and which exports, as the library's result has them: `text`, `tiles`, `width`,
 *  `height`; with a map `map`; with a header `header`; with metasprites `frames`; with cgb
 *  `palettes` and `attributes`; with rom `rom`. `pindrel/client` declares those modules for
 *  TypeScript. */
export default function pindrel(): PindrelPlugin;
