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

// Misuse: a rejected promise, with the message the command line gives.
class Misuse extends Error {}
const misuse = (message) => new Misuse(message.replace(/\n$/, ''));

// The options object as the command line's words.
const known = new Set(['name', 'fileName', 'map', 'firstTile', 'sprites', 'oneBit', 'header',
  'transparent', 'greys', 'tileset', 'metasprites', 'pivot', 'flips']);
function wordsOf(options) {
  for (const key of Object.keys(options)) {
    if (!known.has(key)) {
      throw misuse(`(;^_^) Oopsie! Unknown option ${key}.`);
    }
  }
  const words = [];
  const flag = (key, word) => {
    if (options[key] !== undefined && typeof options[key] !== 'boolean') {
      throw misuse(`(;^_^) Oopsie! The option ${key} takes true or false.`);
    }
    if (options[key]) {
      words.push(word);
    }
  };
  if (options.map !== undefined && options.map !== false) {
    words.push(options.map === true ? '--map' : `--map=${options.map}`);
  }
  if (options.firstTile !== undefined) {
    words.push(`--first-tile=${options.firstTile}`);
  }
  if (options.sprites !== undefined) {
    words.push(`--sprites=${options.sprites}`);
  }
  flag('oneBit', '--1bpp');
  flag('transparent', '--transparent');
  if (options.greys !== undefined) {
    words.push(`--greys=${[].concat(options.greys).join(',')}`);
  }
  if (options.metasprites !== undefined) {
    words.push(`--metasprites=${options.metasprites}`);
  }
  if (options.pivot !== undefined) {
    words.push(`--pivot=${[].concat(options.pivot).join(',')}`);
  }
  flag('flips', '--flips');
  let tileset = null;
  if (options.tileset !== undefined) {
    const given = options.tileset;
    tileset = given instanceof Uint8Array ? { bytes: given, fileName: 'tileset' } : given;
    if (!tileset || !(tileset.bytes instanceof Uint8Array)) {
      throw misuse('(;^_^) Oopsie! The option tileset takes the bytes of an image, or { bytes, fileName }.');
    }
    words.push(`--tileset=${tileset.fileName ?? 'tileset'}`);
  }
  return { words, tileset };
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
function attempt(module, bytes, options, words, tileset, clock) {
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
      place(given), given.length, tileset ? place(tileset.bytes) : 0, tileset ? tileset.bytes.length : 0);
    const name = encoder.encode(options.name ?? text(exports.pindrel_default_name(result)));
    const header = options.header === undefined || options.header === false ? new Uint8Array()
      : encoder.encode(options.header === true ? `${options.name ?? text(exports.pindrel_default_name(result))}.h`
        : String(options.header));
    const status = exports.pindrel_write(result, place(name), name.length, 0, 0, 0, place(header),
      header.length);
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
    };
  });
  return { ending, out: output[1].join(''), err: decoder.decode(joined(output[2])) };
}

// `pindrel [OPTIONS] FILE NAME` on the image's bytes: see index.d.ts, and the package's README.
async function convert(bytes, options = {}) {
  if (!(bytes instanceof Uint8Array)) {
    throw new TypeError('convert(bytes, options): bytes is a Uint8Array or a Buffer');
  }
  if (options === null || typeof options !== 'object') {
    throw new TypeError('convert(bytes, options): options is an object');
  }
  const { words, tileset } = wordsOf(options);
  const module = await compiled();
  let done = null;
  for (let times = 1; done === null || done.ending.again; times *= 2) {
    done = attempt(module, bytes, options, words, tileset, (rules) => rules.milliseconds * times);
  }
  const { ending, out, err } = done;
  if (ending.value === undefined) { // the box ended it, or the host failed
    const message = decoder.decode(ending.message ?? new Uint8Array());
    if (ending.status === 70) {
      throw new Error(message.replace(/\n$/, ''));
    }
    return { ok: false, status: ending.status, message };
  }
  const result = ending.value;
  if (result.status === 2) {
    throw misuse(err);
  }
  if (result.status !== 0) {
    return { ok: false, status: result.status, message: err };
  }
  return {
    ok: true,
    status: 0,
    message: '',
    text: out,
    ...(result.header ? { header: result.header } : {}),
    tiles: result.tiles,
    ...(words.some((word) => word.startsWith('--map')) ? { map: result.map, distinctTiles: result.distinctTiles } : {}),
    ...(words.some((word) => word.startsWith('--metasprites')) ? { frames: result.frames } : {}),
    width: result.width,
    height: result.height,
  };
}

module.exports = { convert, Misuse };
