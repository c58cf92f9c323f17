// The page's worker: converts one image with the tool's own conversion, exactly as the command
// line `pindrel FILE NAME` does, in one module instance made for it (pindrel.wasm, built from
// src/page/page.cpp), hosted by host.js; and hands the page everything it shows, read through
// the module's own functions: the text, the message and the status, the decoded picture, its
// greys and its tile bytes. The page keeps the box: this worker tells it when the box closes,
// with the time decoding may take and the message that ends it, and when decoding starts and
// ends.
'use strict';
importScripts('host.js');

const compiled = WebAssembly.compileStreaming(fetch('pindrel.wasm'));
const decoder = new TextDecoder();

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  pieces.reduce((at, piece) => (all.set(piece, at), at + piece.length), 0);
  return all;
}

// What the page shows of a run that the box ended, or that failed in the host.
function ended({ status, message }) {
  return { status, out: new Uint8Array(), err: decoder.decode(message), defaultName: '', picture: null };
}

// One image: its bytes (which this worker then owns), its file's name, the array's name, or
// null for the name the command line gives it, and the command line's options.
onmessage = async ({ data }) => {
  try {
    await convert(data);
  } catch (error) {
    postMessage({ id: data.id, ending: ended({ status: 70, message: new TextEncoder().encode(`pindrel: ${error}\n`) }) });
  }
};

async function convert({ id, bytes, fileName, arrayName, options }) {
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
  // Copies bytes into the module's memory, which frees them.
  const place = (piece) => {
    const at = module.pindrel_room(piece.length);
    new Uint8Array(module.memory.buffer).set(piece, at);
    return at;
  };
  const ending = host.run(() => {
    module._initialize();
    const input = new Uint8Array(bytes);
    const file = new TextEncoder().encode(fileName);
    const name = new TextEncoder().encode(arrayName ?? '');
    const given = new TextEncoder().encode(options.map((option) => `${option}\0`).join(''));
    return module.pindrel_convert(place(input), input.length, place(file), file.length,
      place(name), name.length, arrayName === null ? 0 : 1, place(given), given.length);
  });
  if (ending.value === undefined) {
    postMessage({ id, ending: ended(ending) });
    return;
  }
  const result = ending.value;
  const memory = () => module.memory.buffer;
  const copy = (at, length) => new Uint8Array(memory(), at, length).slice();
  const text = (at) => {
    const all = new Uint8Array(memory(), at);
    return decoder.decode(all.subarray(0, all.indexOf(0)));
  };
  const width = module.pindrel_width(result);
  const height = module.pindrel_height(result);
  const tileSize = module.pindrel_tiles_size(result);
  const picture = width > 0 && height > 0 ? {
    width,
    height,
    grey: copy(module.pindrel_grey(result), width * height),
    counts: Float64Array.from({ length: 256 }, (_, g) => module.pindrel_grey_count(result, g)),
    tiles: tileSize > 0 ? copy(module.pindrel_tiles(result), tileSize) : null,
    map: copy(module.pindrel_map(result), module.pindrel_map_size(result)),
    distinct: module.pindrel_distinct_tiles(result),
    limit: module.pindrel_tile_limit(result),
  } : null;
  const out = joined(output[1]);
  const answer = {
    status: module.pindrel_status(result),
    out,
    err: decoder.decode(joined(output[2])),
    defaultName: text(module.pindrel_default_name(result)),
    picture,
  };
  module.pindrel_free(result);
  const moved = [out.buffer, ...(picture ? [picture.grey.buffer, ...(picture.tiles ? [picture.tiles.buffer] : [])] : [])];
  postMessage({ id, ending: answer }, moved);
}
