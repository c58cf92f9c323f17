// A Vite (and Rollup) plugin: `import title from './title.png?gb'` gives the Game Boy arrays that
// pindrel makes of the image, converted in the build's own process by pindrel's library.
//
//   import pindrel from './vite-plugin/index.js';
//   export default { plugins: [pindrel()] };
//
// The query takes the command line's options: `?gb&map&first-tile=96&1bpp&transparent&
// sprites=8x16&greys=255,170,85,0&name=title_tiles&header`. The module's default export is the C
// source's text; it exports `text`, `tiles` and, with a map, `map` (Uint8Arrays), `width`,
// `height`, and with a header, `header`. A refused image fails the build with pindrel's message.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { convert } from 'pindrel';

// The options a query asks for, as the library takes them.
function optionsOf(query) {
  const options = {};
  const flags = { map: 'map', '1bpp': 'oneBit', transparent: 'transparent', header: 'header' };
  for (const [key, value] of query) {
    if (key === 'gb') {
      continue;
    }
    if (key in flags) {
      options[flags[key]] = key === 'map' && value !== '' ? value : true;
    } else if (key === 'first-tile') {
      options.firstTile = Number(value);
    } else if (key === 'greys') {
      options.greys = value.split(',').map(Number);
    } else if (key === 'sprites' || key === 'name') {
      options[key] = value;
    } else {
      options[key] = value; // told by the library as an option it does not know
    }
  }
  return options;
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
      let result;
      try {
        result = await convert(await readFile(file), { fileName: path.basename(file), ...optionsOf(query) });
      } catch (error) {
        this.error(error.message);
      }
      if (!result.ok) {
        this.error(result.message.trim());
      }
      const bytes = (array) => `new Uint8Array(${JSON.stringify([...array])})`;
      return [
        `export const text = ${JSON.stringify(result.text)};`,
        `export const tiles = ${bytes(result.tiles)};`,
        result.map ? `export const map = ${bytes(result.map)};` : '',
        result.header ? `export const header = ${JSON.stringify(result.header)};` : '',
        `export const width = ${result.width};`,
        `export const height = ${result.height};`,
        'export default text;',
      ].join('\n');
    },
  };
}
