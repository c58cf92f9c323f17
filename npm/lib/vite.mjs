// A Vite (and Rollup) plugin: `import title from './title.png?gb'` gives the Game Boy arrays that
// pindrel makes of the image, converted in the build's own process by pindrel's library.
//
//   import pindrel from 'pindrel/vite';
//   export default { plugins: [pindrel()] };
//
// The query takes every option the library takes, in the command line's words:
// `?gb&map&first-tile=96&1bpp&transparent&sprites=8x16&greys=255,170,85,0&metasprites=32x32&
// pivot=16,31&flips&bank=255&cgb&palettes=./level.pal&palette-base=4&tileset=./font.png&
// name=title_tiles&header&rom`; a key colour as `transparent=%23FF8040` (or `transparent=FF8040`).
// A word alone, or `=true`, is true; `=false` is false. The module's default export is the C
// source's text; it exports `text`, `tiles` and, with a map, `map` (Uint8Arrays), `width`,
// `height`, with a header `header`, with metasprites `frames`, with cgb `palettes` (a
// Uint16Array) and `attributes`, with rom `rom` (the ROM's bytes). A refused image, or options
// the library does not take, fail the build with pindrel's message, naming the image. For
// TypeScript, `"types": ["pindrel/client"]` declares such imports (client.d.ts).
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { convert } from './index.mjs';

// The query's words as the library's options: each word's value as the option's type takes it.
const words = {
  map: ['map', 'name'],
  'first-tile': ['firstTile', 'number'],
  sprites: ['sprites', 'text'],
  '1bpp': ['oneBit', 'flag'],
  transparent: ['transparent', 'key'],
  greys: ['greys', 'numbers'],
  metasprites: ['metasprites', 'text'],
  pivot: ['pivot', 'numbers'],
  flips: ['flips', 'flag'],
  header: ['header', 'name'],
  name: ['name', 'text'],
  tileset: ['tileset', 'file'],
  bank: ['bank', 'number'],
  cgb: ['cgb', 'flag'],
  palettes: ['palettes', 'file'],
  'palette-base': ['paletteBase', 'number'],
  rom: ['rom', 'flag'],
};
const flag = (value) => (value === '' || value === 'true' ? true : value === 'false' ? false : value);
const number = (value) => (/^-?\d+$/.test(value) ? Number(value) : value);
const readAs = {
  flag,
  name: flag,
  number,
  numbers: (value) => value.split(',').map(number),
  text: (value) => value,
  file: (value) => value,
  // A colour may come without its `#`, which a URL's query cannot hold as it is.
  key: (value) => (/^[0-9a-fA-F]{6}$/.test(value) ? `#${value}` : flag(value)),
};

// The library's options of a query, and the files they name (a tileset, palettes), read.
async function optionsOf(query, file) {
  const options = {};
  const files = [];
  for (const [key, value] of query) {
    if (key === 'gb') {
      continue;
    }
    const [option, type] = words[key] ?? [key, 'text']; // an unknown word: the library says so
    options[option] = readAs[type](value);
    if (type === 'file') {
      const named = path.resolve(path.dirname(file), value);
      options[option] = { bytes: await readFile(named), fileName: path.basename(named) };
      files.push(named);
    }
  }
  return { options, files };
}

export default function pindrel() {
  return {
    name: 'pindrel',
    enforce: 'pre',
    async load(id) {
      const [file, search] = id.split('?');
      const query = new URLSearchParams(search ?? '');
      if (!query.has('gb')) {
        return null;
      }
      this.addWatchFile(file);
      const fail = (message) => {
        // One line, naming the image: the message is the whole story, so no stack with it.
        const error = new Error(`${path.basename(file)}: ${message}`);
        error.stack = '';
        this.error(error);
      };
      let result;
      try {
        const { options, files } = await optionsOf(query, file);
        for (const named of files) {
          this.addWatchFile(named);
        }
        result = await convert(await readFile(file), { fileName: path.basename(file), ...options });
      } catch (error) {
        return fail(error.message);
      }
      if (!result.ok) {
        return fail(result.message);
      }
      const bytes = (array) => `new Uint8Array(${JSON.stringify([...array])})`;
      return [
        `export const text = ${JSON.stringify(result.text)};`,
        `export const tiles = ${bytes(result.tiles)};`,
        result.map ? `export const map = ${bytes(result.map)};` : '',
        result.header ? `export const header = ${JSON.stringify(result.header)};` : '',
        result.frames ? `export const frames = ${JSON.stringify(result.frames)};` : '',
        result.palettes ? `export const palettes = new Uint16Array(${JSON.stringify([...result.palettes])});` : '',
        result.attributes ? `export const attributes = ${bytes(result.attributes)};` : '',
        result.rom ? `export const rom = ${bytes(result.rom)};` : '',
        `export const width = ${result.width};`,
        `export const height = ${result.height};`,
        'export default text;',
      ].join('\n');
    },
  };
}
