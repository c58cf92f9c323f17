// What the page shows, derived from the store's state alone: pure functions of `state`, which the
// actions (main.js) and render(state) (render.js) both read through. Each rule the page keeps is
// written here once.
import { bestKept, greyLevels } from './mend.js';
import { distinctName } from './names.js';

// The options the tool is given: an 8 x 16 sprites' order has no map, so a map leaves it out.
export const tallSpritesAllowed = (options) => !options.map;
export function effectiveOptions(options) {
  return { ...options, tallSprites: options.tallSprites && tallSpritesAllowed(options) };
}

// The options as the command line's words.
export function optionWords(options) {
  const o = effectiveOptions(options);
  return [
    ...(o.map ? ['--map'] : []),
    ...(o.map && o.firstTile > 0 ? [`--first-tile=${o.firstTile}`] : []),
    ...(o.tallSprites ? ['--sprites=8x16'] : []),
    ...(o.oneBit ? ['--1bpp'] : []),
  ];
}
const optionsKey = (options) => optionWords(options).join(' ');

// The most greys a conversion takes: four, or two at 1 bit a pixel.
export const mostGreys = (options) => (options.oneBit ? 2 : 4);

// Whole tiles: 8 x 8, or 8 x 16 for 8x16 sprites.
export const tileHeight = (options) => (effectiveOptions(options).tallSprites ? 16 : 8);

// The version of an entry shown: the image as it came, or a mend of it.
export const version = (entry) => entry.versions[entry.at];

export const entryOf = (state, id) => state.entries.find((e) => e.id === id) ?? null;

// The conversion of an entry's shown version under the options chosen: null while it is made.
export function conversionOf(state, entry) {
  const v = version(entry);
  return v && v.conversion && v.conversion.key === optionsKey(state.options) ? v.conversion : null;
}

// The names of every entry's arrays, in the order listed, made distinct across the list: for
// each entry { name, clashed, mapName, mapClashed, mapDefault }, or null for one not converted.
// A map's name is the one the command line gives the array's (`mapDefault`, learned from the
// tool as it writes: state.mapNames), unless taken.
export function namesOf(state) {
  const taken = new Set();
  return state.entries.map((entry) => {
    const c = conversionOf(state, entry);
    if (!c || !c.handle) {
      return null;
    }
    const array = distinctName(entry.typed ?? c.defaultName, taken);
    const mapDefault = state.options.map ? state.mapNames[array.name] : undefined;
    const map = mapDefault === undefined ? { name: null, clashed: null } : distinctName(mapDefault, taken);
    return { name: array.name, clashed: array.clashed, mapName: map.name, mapClashed: map.clashed, mapDefault };
  });
}

// The write an entry needs under its names: the map's name given only where it is not the
// command line's own; the header's file name, NAME.h, where one is asked for.
export function writeWanted(state, names) {
  return {
    name: names.name,
    mapName: names.mapName === names.mapDefault ? null : names.mapName,
    header: state.options.header ? `${names.name}.h` : '',
  };
}

// What the page shows of an entry under the names it is given: the tool's status, output and
// message, the name it gives the file and the decoded picture; null while that is made.
export function endingOf(state, entry, names) {
  const c = conversionOf(state, entry);
  if (!c) {
    return null;
  }
  if (c.ended) {
    return { ...c.ended, out: new Uint8Array(), defaultName: '', picture: null };
  }
  const w = version(entry).written;
  const wanted = writeWanted(state, names);
  const fits = w && w.handle === c.handle && w.name === wanted.name && w.mapName === wanted.mapName &&
    w.header === wanted.header;
  return fits ? {
    status: w.status, out: w.out, err: w.err, header: w.headerText, defaultName: c.defaultName, picture: c.picture,
  } : null;
}

// The entries' endings, in the order listed.
export function endingsOf(state, names = namesOf(state)) {
  return state.entries.map((entry, i) => endingOf(state, entry, names[i]));
}

// A name the tool does not take (misuse): the conversion stands, the arrays wait for a good name.
export const misnamed = (ending) => ending !== null && ending.status === 2;

// The greys kept of a refused picture: those chosen, or at first those that lose least.
export function keptOf(state, v) {
  const most = mostGreys(state.options);
  return v.kept && v.kept.length <= most ? v.kept : bestKept(greyLevels(v.conversion.picture), most);
}
