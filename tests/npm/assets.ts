// A TypeScript project's images, imported through pindrel's Vite plugin, type-checked against
// `pindrel/client` (tsconfig.client.json): queries as the README writes them.
import title, { tiles, map, palettes, attributes, width } from './title.png?gb&cgb&map';
import hero, { frames } from './hero.png?gb&metasprites=16x16&gb';
import { rom } from './title.png?gb&map&rom';
import font from './font.png?gb';

export const sizes: number[] = [title.length, tiles.length, map?.length ?? 0, palettes?.[0] ?? 0,
    attributes?.length ?? 0, width, hero.length, frames?.[0]?.[0]?.tile ?? 0, rom?.length ?? 0,
    font.length];
