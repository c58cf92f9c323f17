// What an image imported through pindrel's Vite plugin (pindrel/vite) gives, for TypeScript:
// add `"types": ["pindrel/client"]` to a project's compilerOptions (as `vite/client`), then
//     import title, { tiles, map, palettes } from './title.png?gb&cgb&map';
// type-checks. TypeScript matches an import by its last words: an import is declared where its
// query ends in `?gb`, or in a word that takes no value (`&gb`, `&map`, `&cgb`, `&flips`,
// `&header`, `&rom`, `&1bpp`, `&transparent`); end a query of values with `&gb`.

declare module 'pindrel:gb-asset' {
  /** The C source's text, as the command line writes it. */
  const text: string;
  export default text;
  export { text };
  /** The tile bytes: 16 a tile, 8 at 1 bit a pixel. */
  export const tiles: Uint8Array;
  /** With map: the tile number of each 8 x 8 cell, rows from the top. */
  export const map: Uint8Array | undefined;
  /** With header: the header's text. */
  export const header: string | undefined;
  /** With metasprites: each frame's sprites (offsets from the one before, the tile, props). */
  export const frames: { dy: number; dx: number; tile: number; props: number }[][] | undefined;
  /** With cgb: the palettes' colours, four a palette, 15 bits each. */
  export const palettes: Uint16Array | undefined;
  /** With cgb: each tile's palette, or with a map each cell's attribute. */
  export const attributes: Uint8Array | undefined;
  /** With rom: the Game Boy ROM that shows the conversion. */
  export const rom: Uint8Array | undefined;
  /** The image's size in pixels. */
  export const width: number;
  export const height: number;
}

declare module '*?gb' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&gb' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&map' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&cgb' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&flips' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&header' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&rom' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&1bpp' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
declare module '*&transparent' {
  export * from 'pindrel:gb-asset';
  export { default } from 'pindrel:gb-asset';
}
