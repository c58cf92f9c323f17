// The page's worker: converts images with the tool's own conversion, exactly as the command line
// `pindrel [OPTIONS] FILE NAME` does, each in one module instance made for it (pindrel.wasm,
// built from src/page/page.cpp), hosted by host.js; and hands the page everything it shows, read
// through the module's own functions. An image is decoded once: its instance is kept, so that
// its arrays can be written again under other names, until the page releases it.
//
// The page keeps the box: this worker tells it when the box closes, with the time decoding may
// take and the message that ends it, and when decoding starts and ends.
'use strict';
importScripts('host.js');

const compiled = WebAssembly.compileStreaming(fetch('pindrel.wasm'));
const decoder = new TextDecoder();
const encoder = new TextEncoder();

// The conversions kept, by handle: { module, result, output }.
const kept = new Map();
let handles = 0;

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  pieces.reduce((at, piece) => (all.set(piece, at), at + piece.length), 0);
  return all;
}

// A run that the box ended, or that failed in the host: its status and message.
const ended = ({ status, message }) => ({ status, err: decoder.decode(message) });

onmessage = async ({ data }) => {
  try {
    if (data.op === 'convert') {
      await convert(data);
    } else if (data.op === 'write') {
      write(data);
    } else if (data.op === 'game-rom') {
      await gameRom(data);
    } else if (data.op === 'release') {
      kept.delete(data.handle);
    }
  } catch (error) {
    postMessage({ id: data.id, ended: ended(pindrelHost.hostFailure(error)) });
  }
};

// Copies bytes into the module's memory, into room it makes and later frees.
function place(module, bytes) {
  const at = module.pindrel_room(bytes.length);
  new Uint8Array(module.memory.buffer).set(bytes, at);
  return at;
}

// One image: its bytes (which this worker then owns), its file's name, the command line's
// option words, and the bytes of the tileset and of the palettes they name (null where there
// are none). Answers with a handle to the conversion and what the page shows of it, or with how
// the box ended it.
async function convert({ id, bytes, fileName, options, tileset, palettes }) {
  const output = { 1: [], 2: [] };
  const host = pindrelHost.create({
    read: () => 0,
    input: () => ({ type: 'stream', size: 0 }),
    open: () => false,
    write(fd, piece) {
      output[fd].push(piece.slice());
      return '';
    },
    box({ milliseconds, onFault, onCpuTime }) {
      const exit = ({ message, status }) => ({ message: decoder.decode(message), status });
      postMessage({ id, box: { milliseconds, onFault: exit(onFault), onCpuTime: exit(onCpuTime) } });
    },
    decode(call) {
      postMessage({ id, decoding: true });
      try {
        call();
      } finally {
        postMessage({ id, decoding: false });
      }
    },
  });
  const instance = await WebAssembly.instantiate(await compiled, host.imports);
  host.bind(instance);
  const module = instance.exports;
  const run = host.run(() => {
    module._initialize();
    const input = bytes ? new Uint8Array(bytes) : null;
    const file = encoder.encode(fileName);
    const words = encoder.encode(options.map((word) => `${word}\0`).join(''));
    const set = tileset ? new Uint8Array(tileset) : null;
    const given = palettes ? new Uint8Array(palettes) : null;
    return module.pindrel_convert(input ? place(module, input) : 0, input ? input.length : 0, place(module, file),
      file.length, place(module, words), words.length, set ? place(module, set) : 0, set ? set.length : 0,
      given ? place(module, given) : 0, given ? given.length : 0);
  });
  if (run.value === undefined) {
    postMessage({ id, ended: ended(run) });
    return;
  }
  const result = run.value;
  const copy = (at, length) => new Uint8Array(module.memory.buffer, at, length).slice();
  const width = module.pindrel_width(result);
  const height = module.pindrel_height(result);
  const tileSize = module.pindrel_tiles_size(result);
  const picture = width > 0 && height > 0 ? {
    width,
    height,
    grey: copy(module.pindrel_grey(result), width * height),
    counts: Float64Array.from({ length: 256 }, (_, g) => module.pindrel_grey_count(result, g)),
    tiles: tileSize > 0 ? copy(module.pindrel_tiles(result), tileSize) : null,
    setTiles: copy(module.pindrel_tileset_tiles(result), module.pindrel_tileset_tiles_size(result)),
    map: copy(module.pindrel_map(result), module.pindrel_map_size(result)),
    distinct: module.pindrel_distinct_tiles(result),
    limit: module.pindrel_tile_limit(result),
    ...alphaOf(module, result, width * height),
    frames: framesOf(module, result),
    ...coloursOf(module, result, width * height),
    // Refused for its greys: whether it has colour, and whether a Game Boy Color takes it.
    colourSeen: module.pindrel_colour_seen(result) === 1,
    cgbConverts: module.pindrel_cgb_converts(result) === 1,
  } : null;
  const handle = ++handles;
  kept.set(handle, { host, module, result, output });
  const moved = picture ? [picture.grey.buffer, ...(picture.tiles ? [picture.tiles.buffer] : []),
    ...(picture.alpha ? [picture.alpha.buffer] : []), ...(picture.colours ? [picture.colours.buffer] : [])] : [];
  postMessage({
    id,
    converted: {
      handle,
      defaultName: text(module, module.pindrel_default_name(result)),
      optionsRefused: module.pindrel_options_refused(result) === 1,
      picture,
    },
  }, moved);
}

// Each pixel's alpha, where one is not opaque, and how many are see-through and partly.
function alphaOf(module, result, pixels) {
  const at = module.pindrel_alpha(result);
  if (at === 0) {
    return { alpha: null, seeThrough: { none: 0, partly: 0 } };
  }
  const alpha = new Uint8Array(module.memory.buffer, at, pixels).slice();
  let none = 0;
  let partly = 0;
  for (const a of alpha) {
    none += a === 0;
    partly += a !== 0 && a !== 255;
  }
  // Every pixel opaque (the decoder gives 255 where the file has no alpha): none.
  return none + partly === 0 ? { alpha: null, seeThrough: { none, partly } } : { alpha, seeThrough: { none, partly } };
}

// Read in colour (--cgb): each pixel's colour, the palettes' colours (four a palette) and the
// attributes; none otherwise.
function coloursOf(module, result, pixels) {
  const at = module.pindrel_colours(result);
  if (at === 0) {
    return { colours: null, palettes: null, attributes: null };
  }
  const words = (where, count) => new Uint16Array(module.memory.buffer, where, count).slice();
  const palettes = module.pindrel_palette_colours(result);
  const count = module.pindrel_palette_colours_size(result);
  return {
    colours: words(at, pixels),
    palettes: words(palettes, count),
    // Each palette colour as the art has it (0xRRGGBB), as the source writes it.
    paletteArt: count > 0 ? new Uint32Array(module.memory.buffer, module.pindrel_palette_art(result), count).slice() : null,
    attributes: new Uint8Array(module.memory.buffer, module.pindrel_attributes(result),
      module.pindrel_attributes_size(result)).slice(),
  };
}

// A sprite sheet's frames: every frame's items, four bytes each (dy and dx signed, the tile's
// number, the properties), and where each frame's end; null for an image that is not a sheet.
function framesOf(module, result) {
  const count = module.pindrel_frame_count(result);
  if (count === 0) {
    return null;
  }
  const size = module.pindrel_frame_items_size(result);
  return {
    items: new Int8Array(module.memory.buffer, module.pindrel_frame_items(result), 4 * size).slice(),
    ends: Uint32Array.from({ length: count }, (_, k) => module.pindrel_frame_end(result, k)),
  };
}

function text(module, at) {
  const all = new Uint8Array(module.memory.buffer, at);
  return decoder.decode(all.subarray(0, all.indexOf(0)));
}

// The arrays of a kept conversion under a name, and its map's (null: as the command line names
// it), with a header of that file name where one is asked for (else ''): the tool's output,
// message and status, the map's name and the header.
function write({ id, handle, name, mapName, header }) {
  const conversion = kept.get(handle);
  if (!conversion) {
    postMessage({ id, gone: true });
    return;
  }
  const { host, module, result, output } = conversion;
  output[1] = [];
  output[2] = [];
  const run = host.run(() => {
    const array = encoder.encode(name);
    const map = encoder.encode(mapName ?? '');
    const headerFile = encoder.encode(header);
    return module.pindrel_write(result, place(module, array), array.length, place(module, map),
      map.length, mapName === null ? 0 : 1, place(module, headerFile), headerFile.length);
  });
  if (run.value === undefined) {
    postMessage({ id, ended: ended(run) });
    return;
  }
  const out = joined(output[1]);
  const rom = new Uint8Array(module.memory.buffer, module.pindrel_rom(result), module.pindrel_rom_size(result)).slice();
  const screen = new Uint8Array(module.memory.buffer, module.pindrel_screen(result), module.pindrel_screen_size(result)).slice();
  const written = {
    status: run.value,
    out,
    err: decoder.decode(joined(output[2])),
    mapName: text(module, module.pindrel_map_name(result)),
    header: text(module, module.pindrel_header(result)),
    rom,
    screen,
  };
  output[1] = [];
  output[2] = [];
  postMessage({ id, written }, [out.buffer, rom.buffer, screen.buffer]);
}

// A game's ROM of screens (each as a conversion's ROM shows it, from its write), titled
// `title`, in an instance of its own: answers with its bytes.
async function gameRom({ id, screens, title }) {
  const host = pindrelHost.create({
    read: () => 0,
    input: () => ({ type: 'stream', size: 0 }),
    open: () => false,
    write: () => '',
    box() {},
    decode(call) {
      call();
    },
  });
  const instance = await WebAssembly.instantiate(await compiled, host.imports);
  host.bind(instance);
  const module = instance.exports;
  const run = host.run(() => {
    module._initialize();
    const sizes = new Uint8Array(Uint32Array.from(screens, (s) => s.length).buffer);
    const name = encoder.encode(title);
    const made = module.pindrel_game_rom(place(module, joined(screens)), screens.reduce((n, s) => n + s.length, 0),
      place(module, sizes), screens.length, place(module, name), name.length);
    if (!made) {
      return null;
    }
    const rom = new Uint8Array(module.memory.buffer, module.pindrel_bytes(made), module.pindrel_bytes_size(made)).slice();
    module.pindrel_bytes_free(made);
    return rom;
  });
  if (run.value === undefined) {
    postMessage({ id, ended: ended(run) });
    return;
  }
  postMessage({ id, rom: run.value }, run.value ? [run.value.buffer] : []);
}
