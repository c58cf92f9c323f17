// What the page shows, derived from the store's state alone: pure functions of `state`, which the
// actions (main.js) and render(state) (render.js) both read through. Each rule the page keeps is
// written here once; the rules of the options themselves are the tool's, which judges the words
// the page gives it as it judges the command line's.
import { bestKept, greyLevels } from './mend.js';
import { distinctName } from './names.js';

// What goes with a map and what does not: 8x16 sprites' order and sprite sheets have no map; a
// tileset is a map's. Flips are a sprite sheet's, or a colour map's. Colour has no 1 bit and no
// greys pinned: palettes hold its colours.
export const withoutMap = (options) => !options.map;
export const flipsUsable = (options) => (options.metasprites && withoutMap(options)) || (options.cgb && options.map);
export function effectiveOptions(options) {
  return {
    ...options,
    tallSprites: options.tallSprites && withoutMap(options),
    metasprites: options.metasprites && withoutMap(options),
    tileset: options.map ? options.tileset : null,
    flips: options.flips && flipsUsable(options),
    oneBit: options.oneBit && !options.cgb,
    greys: options.cgb ? '' : options.greys,
    key: options.transparent ? options.key ?? '' : '',
    paletteSet: options.cgb ? options.paletteSet ?? '' : '',
    paletteBase: options.cgb ? options.paletteBase ?? '' : '',
  };
}

// Why an option is not in effect where it is ticked or typed, beside it ('' where it is).
export function optionReasons(options, othersListed) {
  return {
    tileset: !options.map || othersListed > 0 ? '' : 'Add the image of the tileset to the list first.',
    tall: withoutMap(options) ? '' : 'Not with a map: a map numbers a background\'s tiles, 8 × 16 is sprites\' order.',
    metasprites: withoutMap(options) ? '' : 'Not with a map: a sheet\'s frames are sprites.',
    flips: flipsUsable(options) ? '' : 'With a sprite sheet, or with a map in colour.',
    oneBit: options.cgb ? 'Not in colour: the palettes hold 4 colours a tile.' : '',
    greys: options.cgb ? 'Not in colour: the palettes hold the colours.' : '',
    key: options.transparent ? '' : 'With see-through colour 0.',
    palettes: options.cgb ? '' : 'In colour: palettes are the Game Boy Color\'s.',
  };
}

// The options as the command line's words; the tileset named by its file's name, and the
// palettes given (those of the image before it in its set) by theirs. Spaces typed in a list or
// a point are not the tool's: they go.
export function optionWords(options, tilesetName = null, palettesName = null) {
  const o = effectiveOptions(options);
  const bare = (text) => text.replace(/\s+/g, '');
  return [
    ...(o.map ? ['--map'] : []),
    ...(o.map && bare(o.firstTile) !== '0' ? [`--first-tile=${bare(o.firstTile)}`] : []),
    ...(o.tileset !== null && tilesetName !== null ? [`--tileset=${tilesetName}`] : []),
    ...(o.tallSprites ? ['--sprites=8x16'] : []),
    ...(o.oneBit ? ['--1bpp'] : []),
    ...(o.transparent ? [bare(o.key) === '' ? '--transparent' : `--transparent=${bare(o.key)}`] : []),
    ...(bare(o.greys) !== '' ? [`--greys=${bare(o.greys)}`] : []),
    ...(o.metasprites ? [`--metasprites=${bare(o.frameWidth)}x${bare(o.frameHeight)}`] : []),
    ...(o.metasprites && bare(o.pivot) !== '' ? [`--pivot=${bare(o.pivot)}`] : []),
    ...(o.flips ? ['--flips'] : []),
    ...(o.cgb ? ['--cgb'] : []),
    ...(o.cgb && palettesName !== null ? [`--palettes=${palettesName}`] : []),
    ...(o.cgb && bare(o.paletteBase) !== '' ? [`--palette-base=${bare(o.paletteBase)}`] : []),
    ...(bare(o.bank) !== '' ? [`--bank=${bare(o.bank)}`] : []),
  ];
}

// The most greys a conversion takes: four, or two at 1 bit a pixel; one fewer where colour 0 is
// see-through.
export const mostGreys = (options) => (options.oneBit ? 2 : 4) - (options.transparent ? 1 : 0);

// Whole tiles: 8 x 8, or 8 x 16 for 8x16 sprites.
export const tileHeight = (options) => (effectiveOptions(options).tallSprites ? 16 : 8);

// The version of an entry shown: the image as it came, or a mend of it.
export const version = (entry) => entry.versions[entry.at];

export const entryOf = (state, id) => state.entries.find((e) => e.id === id) ?? null;

// The entry whose tiles an entry's map numbers first, where it names one still listed.
export function tilesetOf(state, entry) {
  const { tileset } = effectiveOptions(entry.options);
  return tileset === null || tileset === entry.id ? null : entryOf(state, tileset);
}

// The image before an entry in its set of shared palettes, whose palettes it is given; null
// for the first of a set, or an image of none.
export function paletteSourceOf(state, entry) {
  const { paletteSet } = effectiveOptions(entry.options);
  if (paletteSet === '') {
    return null;
  }
  const before = state.entries.slice(0, state.entries.findIndex((e) => e.id === entry.id));
  return before.findLast((e) => effectiveOptions(e.options).paletteSet === paletteSet) ?? null;
}

// The file name the palettes an entry is given go by: its source's, made .pal.
export const palettesNameOf = (source) => source && `${source.fileName.replace(/\.[^.]*$/, '')}.pal`;

// What a conversion of the entry's shown version depends on: the words, the tileset's own
// version shown, and what the palettes it is given depend on.
export function conversionKey(state, entry) {
  const set = tilesetOf(state, entry);
  const source = paletteSourceOf(state, entry);
  return `${optionWords(entry.options, set && set.fileName, palettesNameOf(source)).join(' ')}|` +
    `${set ? version(set).serial : ''}|${source ? `${version(source).serial}:${conversionKey(state, source)}` : ''}`;
}

// The raw files of a conversion, as the command line writes them (--tiles-file, --map-file,
// --palettes-file, --attributes-file): each its bytes, or null where the conversion has none.
export function rawFilesOf(picture) {
  return {
    tiles: picture.tiles ?? null,
    map: picture.map && picture.map.length > 0 ? picture.map : null,
    palettes: picture.palettes && picture.palettes.length > 0 ? rawPalettes(picture.palettes) : null,
    attributes: picture.attributes && picture.attributes.length > 0 ? picture.attributes : null,
  };
}

// Palettes as --palettes-file writes them: two bytes a colour, little-endian.
export function rawPalettes(colours) {
  const bytes = new Uint8Array(2 * colours.length);
  colours.forEach((c, i) => {
    bytes[2 * i] = c & 0xFF;
    bytes[2 * i + 1] = c >> 8;
  });
  return bytes;
}

// The conversion of an entry's shown version under its options: null while it is made.
export function conversionOf(state, entry) {
  const v = version(entry);
  return v && v.conversion && v.conversion.key === conversionKey(state, entry) ? v.conversion : null;
}

// A sprite sheet's tables are named from its array's name without a final "_tiles".
export const sheetBase = (name) => name.replace(/_tiles$/, '');

// The names of every entry's arrays, in the order listed, made distinct across the list: for
// each entry { name, clashed, mapName, mapClashed, mapDefault }, or null for one not converted.
// A map's name is the one the command line gives the array's (`mapDefault`, learned from the
// tool as it writes: state.mapNames), unless taken. A sprite sheet's tables' names are made
// from its array's: two sheets' must differ too.
export function namesOf(state) {
  const taken = new Set();
  return state.entries.map((entry) => {
    const c = conversionOf(state, entry);
    if (!c || !c.handle) {
      return null;
    }
    const o = effectiveOptions(entry.options);
    const sheet = (name) => `#sheet ${sheetBase(name)}`;
    const array = distinctName(entry.typed ?? c.defaultName, taken,
      (name) => !o.metasprites || !taken.has(sheet(name)));
    if (o.metasprites) {
      taken.add(sheet(array.name));
    }
    const mapDefault = o.map ? state.mapNames[array.name] : undefined;
    const map = mapDefault === undefined ? { name: null, clashed: null } : distinctName(mapDefault, taken);
    return { name: array.name, clashed: array.clashed, mapName: map.name, mapClashed: map.clashed, mapDefault };
  });
}

// The write an entry needs under its names: the map's name given only where it is not the
// command line's own; the header's file name, NAME.h, where one is asked for.
export function writeWanted(entry, names) {
  return {
    name: names.name,
    mapName: names.mapName === names.mapDefault ? null : names.mapName,
    header: entry.options.header ? `${names.name}.h` : '',
  };
}

// What the page shows of an entry under the names it is given: the tool's status, output and
// message, whether the message is of the options, the name it gives the file and the decoded
// picture; null while that is made.
export function endingOf(state, entry, names) {
  const c = conversionOf(state, entry);
  if (!c) {
    return null;
  }
  if (c.ended) {
    return { ...c.ended, out: new Uint8Array(), defaultName: '', picture: null, ofOptions: false };
  }
  const w = version(entry).written;
  const wanted = writeWanted(entry, names);
  const fits = w && w.handle === c.handle && w.name === wanted.name && w.mapName === wanted.mapName &&
    w.header === wanted.header;
  return fits ? {
    status: w.status,
    out: w.out,
    err: w.err,
    header: w.headerText,
    rom: w.rom,
    screen: w.screen,
    good: w.good,
    defaultName: c.defaultName,
    picture: c.picture,
    ofOptions: c.optionsRefused,
  } : null;
}

// The entries' endings, in the order listed.
export function endingsOf(state, names = namesOf(state)) {
  return state.entries.map((entry, i) => endingOf(state, entry, names[i]));
}

// Options or a name the tool does not take (misuse): the conversion stands, the arrays wait.
export const misused = (ending) => ending !== null && ending.status === 2;
export const misnamed = (ending) => misused(ending) && !ending.ofOptions;

// The greys of a picture that count: with see-through colour 0, those of its opaque pixels
// (counted once a picture).
const opaqueLevels = new WeakMap();
export function countedLevels(picture, options) {
  if (!options.transparent || !picture.alpha) {
    return greyLevels(picture);
  }
  if (!opaqueLevels.has(picture)) {
    opaqueLevels.set(picture, greyLevels(picture, picture.alpha));
  }
  return opaqueLevels.get(picture);
}

// The greys kept of a refused picture: those chosen, or at first those that lose least.
export function keptOf(entry, v) {
  const most = mostGreys(entry.options);
  return v.kept && v.kept.length <= most ? v.kept
    : bestKept(countedLevels(v.conversion.picture, entry.options), most);
}

// How many pixels are see-through (alpha 0), and how many partly (neither 0 nor 255), as the
// worker counted them.
export const seeThrough = (picture) => (picture && picture.seeThrough) || { none: 0, partly: 0 };

// An image with see-through pixels asks what they are until told: colour 0 or their grey.
export const asksAboutAlpha = (entry, picture) => !entry.options.transparent && !entry.alphaAnswered &&
  seeThrough(picture).none + seeThrough(picture).partly > 0;

// The Game Boy's tile memory: 384 tiles in all, 256 of them for a background.
export const tileMemory = { all: 384, background: 256 };

// A refusal of a picture read in colour for its colours: a tile's too many, or the palettes'.
export const refusedForColours = (ending) => ending.status === 1 &&
  /a Game Boy Color palette holds|palettes; a Game Boy Color has 8|search for the fewest palettes/.test(ending.err);
