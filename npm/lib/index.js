// pindrel as a library: convert(bytes, options) in the caller's own process, with the command
// line's options as an object, resolving with what the command line writes for the same file
// and options, and the tile bytes, map and sizes besides.
//
// The conversion is the web page's module (convert.wasm, built from src/page/page.cpp), compiled
// once and instantiated anew for every call, hosted by host.js as the command line's module is.
// It decodes in the same box as the command line: memory up to the module's maximum, a trap
// while decoding ending the call with the unable-to-open message, and the processor time the
// image's size allows. That time is watched on the clock by Node's own watchdog (vm's timeout),
// the decoding being synchronous; where the clock runs out before the processor time has (the
// process was stopped, or the processor busy), the decoding is made again from the start with
// twice the time on the clock, so that a busy machine slows a call but cannot refuse it.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { create, OutOfTime, Again } = require('./host.js');

let compiling = null;
function compiled() {
  compiling ??= WebAssembly.compile(fs.readFileSync(path.join(__dirname, '..', 'convert.wasm')));
  return compiling;
}

const processorTime = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

const decoding = Symbol.for('pindrel.decoding');
const decodingScript = new vm.Script('globalThis[Symbol.for("pindrel.decoding")]()');

// Decoding watched on the clock, for `clock` milliseconds: out of time where it has used the
// processor time it may take, else to be made again.
function watched(clock) {
  return (call, rules) => {
    globalThis[decoding] = call;
    const start = processorTime();
    try {
      decodingScript.runInThisContext({ timeout: Math.max(1, Math.ceil(clock(rules))) });
    } catch (error) {
      if (error.code !== 'ERR_SCRIPT_EXECUTION_TIMEOUT') {
        throw error;
      }
      throw processorTime() - start >= rules.milliseconds ? new OutOfTime() : new Again();
    } finally {
      delete globalThis[decoding];
    }
  };
}

// Misuse: a rejected promise, with the message the command line gives, told in the library's
// own names for the options.
class Misuse extends Error {}

// Each option: the command line's word, and the type its value takes here. `flag`: true or
// false; `number`: a whole number; `name`: true or a C name (a map's); `text`: a string; `pair`:
// two numbers; `greys`: numbers; `bytes`: an image's bytes, or { bytes, fileName }.
const known = {
  name: { type: 'text' },
  fileName: { type: 'text' },
  map: { word: '--map', type: 'name' },
  firstTile: { word: '--first-tile', type: 'number' },
  sprites: { word: '--sprites', type: 'text' },
  oneBit: { word: '--1bpp', type: 'flag' },
  header: { word: '--header', type: 'name' },
  transparent: { word: '--transparent', type: 'key' },
  greys: { word: '--greys', type: 'greys' },
  tileset: { word: '--tileset', type: 'bytes' },
  metasprites: { word: '--metasprites', type: 'text' },
  pivot: { word: '--pivot', type: 'pair' },
  flips: { word: '--flips', type: 'flag' },
  bank: { word: '--bank', type: 'number' },
  cgb: { word: '--cgb', type: 'flag' },
  palettes: { word: '--palettes', type: 'palettes' },
  paletteBase: { word: '--palette-base', type: 'number' },
  rom: { type: 'flag' },
};
// What each type takes, as the messages say it.
const takes = {
  flag: 'true or false',
  number: 'a whole number',
  name: 'true, false or a name',
  text: 'a string',
  pair: 'two numbers, [X, Y]',
  greys: 'an array of greys (numbers)',
  bytes: 'the bytes of an image, or { bytes, fileName }',
  key: "true, false or a colour, '#RRGGBB'",
  palettes: "the bytes of palettes (raw, or an image), or { bytes, fileName }, or a list of palettes, each a list of up to 4 colours ('#RRGGBB', or 15-bit numbers)",
};
const whole = (value) => Number.isInteger(value);
const hexColour = /^#[0-9a-fA-F]{6}$/; // '#RRGGBB'
const fits = {
  flag: (value) => typeof value === 'boolean',
  number: whole,
  name: (value) => typeof value === 'boolean' || typeof value === 'string',
  text: (value) => typeof value === 'string',
  pair: (value) => Array.isArray(value) && value.length === 2 && value.every(whole),
  greys: (value) => Array.isArray(value) && value.every(whole),
  bytes: (value) => bytesOf(value) !== null || (value !== null && typeof value === 'object' &&
    bytesOf(value.bytes) !== null && (value.fileName === undefined || typeof value.fileName === 'string')),
  key: (value) => typeof value === 'boolean' || (typeof value === 'string' && hexColour.test(value)),
  palettes: (value) => fits.bytes(value) || (Array.isArray(value) && value.every((palette) =>
    Array.isArray(palette) && palette.length >= 1 && palette.length <= 4 &&
    palette.every((colour) => colourOf(colour) !== null))),
};

// A colour of a palette given as a list: '#RRGGBB' (its top 5 bits a channel, as the tool takes
// colours), or a 15-bit number as the hardware holds it; null for anything else.
function colourOf(value) {
  if (typeof value === 'string' && hexColour.test(value)) {
    const [r, g, b] = [1, 3, 5].map((at) => parseInt(value.slice(at, at + 2), 16) >> 3);
    return r | g << 5 | b << 10;
  }
  return Number.isInteger(value) && value >= 0 && value <= 0x7FFF ? value : null;
}

// Palettes given as a list, as the raw bytes --palettes-file writes: two a colour,
// little-endian, four colours a palette (black where a palette lists fewer).
function paletteBytes(palettes) {
  const bytes = new Uint8Array(8 * palettes.length);
  palettes.forEach((palette, p) => palette.forEach((colour, e) => {
    const value = colourOf(colour);
    bytes[8 * p + 2 * e] = value & 255;
    bytes[8 * p + 2 * e + 1] = value >> 8;
  }));
  return bytes;
}

// The command line's words in a message made the library's names: `--first-tile=300` is
// firstTile, `--1bpp` oneBit.
const keyOf = new Map(Object.entries(known).filter(([, o]) => o.word).map(([key, o]) => [o.word, key]));
function inLibraryWords(message) {
  return message.replaceAll('--sprites=8x16', "sprites: '8x16'").replace(/(--[a-z0-9]+(?:-[a-z0-9]+)*)(=\S*?)?(?=[\s.,;:)]*(?:\s|$))/g,
    (word, name) => keyOf.get(name) ?? word);
}
const misuse = (message) => new Misuse(inLibraryWords(message.replace(/\n$/, '')));

// Any bytes: a Uint8Array or Buffer, an ArrayBuffer, or any view of one; null for anything else.
function bytesOf(value) {
  if (value instanceof Uint8Array) {
    return value;
  }
  if (value instanceof ArrayBuffer || (typeof SharedArrayBuffer !== 'undefined' && value instanceof SharedArrayBuffer)) {
    return new Uint8Array(value);
  }
  if (ArrayBuffer.isView(value)) {
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }
  return null;
}

// The options object as the command line's words.
function wordsOf(given) {
  for (const [key, value] of Object.entries(given)) {
    const option = known[key];
    if (!option) {
      throw misuse(`(;^_^) Oopsie! Unknown option ${key}.`);
    }
    if (value !== undefined && !fits[option.type](value)) {
      throw misuse(`(;^_^) Oopsie! The option ${key} takes ${takes[option.type]}.`);
    }
  }
  const words = [];
  const set = (key) => given[key] !== undefined && given[key] !== false;
  if (set('map')) {
    words.push(given.map === true ? '--map' : `--map=${given.map}`);
  }
  if (set('firstTile')) {
    words.push(`--first-tile=${given.firstTile}`);
  }
  if (set('sprites')) {
    words.push(`--sprites=${given.sprites}`);
  }
  for (const key of ['oneBit', 'cgb']) {
    if (set(key)) {
      words.push(known[key].word);
    }
  }
  if (set('transparent')) {
    words.push(given.transparent === true ? '--transparent' : `--transparent=${given.transparent}`);
  }
  if (set('greys')) {
    words.push(`--greys=${given.greys.join(',')}`);
  }
  if (set('metasprites')) {
    words.push(`--metasprites=${given.metasprites}`);
  }
  if (set('pivot')) {
    words.push(`--pivot=${given.pivot.join(',')}`);
  }
  if (set('flips')) {
    words.push('--flips');
  }
  if (set('bank')) {
    words.push(`--bank=${given.bank}`);
  }
  if (set('paletteBase')) {
    words.push(`--palette-base=${given.paletteBase}`);
  }
  let palettes = null;
  if (set('palettes')) {
    const listed = Array.isArray(given.palettes);
    const direct = listed ? paletteBytes(given.palettes) : bytesOf(given.palettes);
    palettes = direct ?? bytesOf(given.palettes.bytes);
    words.push(`--palettes=${direct ? 'palettes.pal' : given.palettes.fileName ?? 'palettes.pal'}`);
  }
  let tileset = null;
  if (set('tileset')) {
    const direct = bytesOf(given.tileset);
    tileset = direct ? { bytes: direct, fileName: 'tileset' }
      : { bytes: bytesOf(given.tileset.bytes), fileName: given.tileset.fileName ?? 'tileset' };
    words.push(`--tileset=${tileset.fileName}`);
  }
  return { words, tileset, palettes };
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  pieces.reduce((at, piece) => (all.set(piece, at), at + piece.length), 0);
  return all;
}

// With metasprites: each frame's sprites, from the module's four bytes an item.
function framesOf(exports, result) {
  const items = new Int8Array(exports.memory.buffer, exports.pindrel_frame_items(result),
    4 * exports.pindrel_frame_items_size(result));
  const frames = [];
  for (let k = 0, begin = 0; k < exports.pindrel_frame_count(result); ++k) {
    const end = exports.pindrel_frame_end(result, k);
    const frame = [];
    for (let i = begin; i < end; ++i) {
      frame.push({ dy: items[4 * i], dx: items[4 * i + 1], tile: items[4 * i + 2] & 255, props: items[4 * i + 3] & 255 });
    }
    frames.push(frame);
    begin = end;
  }
  return frames;
}

// One conversion in a module instance of its own, the decoding watched for `clock(rules)`
// milliseconds: what the host's run says of it, and what was written.
function attempt(module, bytes, options, words, tileset, palettes, clock) {
  // What the module writes, as text: ASCII (the arrays, and names that are C identifiers) but
  // for a message's path, which is UTF-8.
  const output = { 1: [], 2: [] };
  const host = create({
    read: () => 0,
    input: () => ({ type: 'stream', size: 0 }),
    open: () => false,
    write(fd, piece) {
      output[fd].push(fd === 1 ? Buffer.from(piece.buffer, piece.byteOffset, piece.length).toString('latin1')
        : piece.slice());
      return '';
    },
    box() {},
    decode: watched(clock),
    processorTime,
  });
  const instance = new WebAssembly.Instance(module, host.imports);
  host.bind(instance);
  const exports = instance.exports;
  const place = (piece) => {
    const at = exports.pindrel_room(piece.length);
    new Uint8Array(exports.memory.buffer).set(piece, at);
    return at;
  };
  const text = (at) => {
    const all = new Uint8Array(exports.memory.buffer, at);
    return decoder.decode(all.subarray(0, all.indexOf(0)));
  };
  const copy = (at, length) => new Uint8Array(exports.memory.buffer, at, length).slice();
  const ending = host.run(() => {
    exports._initialize();
    const file = encoder.encode(options.fileName ?? '-');
    const given = encoder.encode(words.map((word) => `${word}\0`).join(''));
    const result = exports.pindrel_convert(place(bytes), bytes.length, place(file), file.length,
      place(given), given.length, tileset ? place(tileset.bytes) : 0, tileset ? tileset.bytes.length : 0,
      palettes ? place(palettes) : 0, palettes ? palettes.length : 0);
    const name = encoder.encode(options.name ?? text(exports.pindrel_default_name(result)));
    const header = options.header === undefined || options.header === false ? new Uint8Array()
      : encoder.encode(options.header === true ? `${options.name ?? text(exports.pindrel_default_name(result))}.h`
        : String(options.header));
    const status = exports.pindrel_write(result, place(name), name.length, 0, 0, 0, place(header),
      header.length);
    const rom = options.rom ? copy(exports.pindrel_rom(result), exports.pindrel_rom_size(result)) : null;
    const width = exports.pindrel_width(result);
    const height = exports.pindrel_height(result);
    return {
      status,
      header: text(exports.pindrel_header(result)),
      tiles: copy(exports.pindrel_tiles(result), exports.pindrel_tiles_size(result)),
      map: copy(exports.pindrel_map(result), exports.pindrel_map_size(result)),
      width,
      height,
      distinctTiles: exports.pindrel_distinct_tiles(result),
      frames: framesOf(exports, result),
      palettes: new Uint16Array(new Uint16Array(exports.memory.buffer, exports.pindrel_palette_colours(result),
        exports.pindrel_palette_colours_size(result))),
      attributes: copy(exports.pindrel_attributes(result), exports.pindrel_attributes_size(result)),
      rom,
    };
  });
  return { ending, out: output[1].join(''), err: decoder.decode(joined(output[2])) };
}

// `pindrel [OPTIONS] FILE NAME` on the image's bytes: see index.d.ts, and the package's README.
async function convert(given, options = {}) {
  const bytes = bytesOf(given);
  if (bytes === null) {
    throw new TypeError('convert(bytes, options): bytes is a Uint8Array, a Buffer, an ArrayBuffer or a view of one');
  }
  if (options === null || typeof options !== 'object') {
    throw new TypeError('convert(bytes, options): options is an object');
  }
  const { words, tileset, palettes } = wordsOf(options);
  const module = await compiled();
  let done = null;
  for (let times = 1; done === null || done.ending.again; times *= 2) {
    done = attempt(module, bytes, options, words, tileset, palettes, (rules) => rules.milliseconds * times);
  }
  const { ending, out, err } = done;
  const line = (text) => text.replace(/\n$/, '');
  if (ending.value === undefined) { // the box ended it, or the host failed
    const message = line(decoder.decode(ending.message ?? new Uint8Array()));
    if (ending.status === 70) {
      throw new Error(message);
    }
    return { ok: false, status: ending.status, message };
  }
  const result = ending.value;
  if (result.status === 2) {
    throw misuse(err);
  }
  if (result.status !== 0) {
    // The message, and a note after it where there is one.
    const [message, note] = line(err).split('\n');
    return { ok: false, status: result.status, message, ...(note ? { note } : {}) };
  }
  return {
    ok: true,
    status: 0,
    message: '',
    ...(err ? { note: line(err) } : {}),
    text: out,
    ...(result.header ? { header: result.header } : {}),
    tiles: result.tiles,
    ...(words.some((word) => word.startsWith('--map')) ? { map: result.map, distinctTiles: result.distinctTiles } : {}),
    ...(words.some((word) => word.startsWith('--metasprites')) ? { frames: result.frames } : {}),
    ...(words.includes('--cgb') ? { palettes: result.palettes, attributes: result.attributes } : {}),
    ...(result.rom ? { rom: result.rom } : {}),
    width: result.width,
    height: result.height,
  };
}

module.exports = { convert, Misuse };
