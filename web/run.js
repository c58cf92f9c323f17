// The page's worker: converts one image with the tool's own module (pindrel.wasm), exactly as
// the command line `pindrel FILE NAME` does, then decodes it once more with the picture module
// (pindrel-page.wasm), which hands over the grey picture and the tile bytes for the page to
// draw. The page keeps the box: this worker tells it when decoding starts, with the time it
// may take and the message that ends it.
'use strict';
importScripts('wasi.js');

const modules = {
  tool: WebAssembly.compileStreaming(fetch('pindrel.wasm')),
  page: WebAssembly.compileStreaming(fetch('pindrel-page.wasm')),
};

function text(memory, pointer, length) {
  return new TextDecoder().decode(new Uint8Array(memory.buffer, pointer, length));
}

// The imports of the module "pindrel" (src/platform/wasi.cpp), for both modules.
function hostImports(getMemory, id) {
  return {
    close_box(cpuMilliseconds, faultPointer, faultLength, faultStatus, timePointer, timeLength,
              timeStatus) {
      const memory = getMemory();
      postMessage({
        id,
        box: {
          milliseconds: Number(cpuMilliseconds),
          onFault: { message: text(memory, faultPointer, faultLength), status: faultStatus },
          onCpuTime: { message: text(memory, timePointer, timeLength), status: timeStatus },
        },
      });
      return 1;
    },
    set_decoding(decoding) {
      postMessage({ id, decoding: decoding !== 0 });
    },
    backslash_paths() {
      return 0;
    },
  };
}

async function runTool(id, bytes, fileName, arrayName) {
  const wasi = pageWasi(['pindrel', fileName, arrayName], bytes);
  let memory = null;
  const instance = await WebAssembly.instantiate(await modules.tool, {
    wasi_snapshot_preview1: wasi.imports,
    pindrel: hostImports(() => memory, id),
  });
  memory = instance.exports.memory;
  wasi.bind(memory);
  let status = 0;
  try {
    instance.exports._start();
  } catch (error) {
    if (!(error instanceof WasiExit)) {
      throw error; // a trap: the page tells it as the box says
    }
    status = error.status;
  }
  return { status, out: wasi.output(1), err: new TextDecoder().decode(wasi.output(2)) };
}

async function pictureModule(id) {
  let memory = null;
  const instance = await WebAssembly.instantiate(await modules.page, {
    pindrel: hostImports(() => memory, id),
  });
  memory = instance.exports.memory;
  instance.exports._initialize();
  const exports = instance.exports;
  // Copies bytes into the module's memory, which frees them.
  const place = (bytes) => {
    const at = exports.pindrel_bytes(bytes.length);
    new Uint8Array(memory.buffer).set(bytes, at);
    return at;
  };
  return {
    defaultName(fileName) {
      const name = new TextEncoder().encode(fileName);
      const at = exports.pindrel_default_name(place(name), name.length);
      const bytes = new Uint8Array(memory.buffer, at);
      return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
    },
    // The grey picture and the tile bytes, copied out of the module; null when it decodes none.
    decode(bytes) {
      const result = exports.pindrel_decode(place(bytes), bytes.length);
      const view = new DataView(memory.buffer);
      const width = view.getInt32(result, true);
      const height = view.getInt32(result + 4, true);
      const tileSize = view.getUint32(result + 12, true);
      const grey = view.getUint32(result + 16, true);
      const tiles = view.getUint32(result + 20, true);
      const picture = width > 0 && height > 0 ? {
        width,
        height,
        grey: new Uint8Array(memory.buffer, grey, width * height).slice(),
        tiles: tileSize > 0 ? new Uint8Array(memory.buffer, tiles, tileSize).slice() : null,
      } : null;
      exports.pindrel_free(result);
      return picture;
    },
  };
}

// One image: its bytes (which this worker then owns), its file's name, and the array's name,
// or null for the name the command line gives it.
onmessage = async ({ data: { id, bytes, fileName, arrayName } }) => {
  try {
    const input = new Uint8Array(bytes);
    const page = await pictureModule(id);
    const defaultName = page.defaultName(fileName);
    const tool = await runTool(id, input, fileName, arrayName ?? defaultName);
    postMessage({ id, tool: { ...tool, defaultName } }, [tool.out.buffer]);
    const picture = page.decode(input);
    const moved = picture ? [picture.grey.buffer, ...(picture.tiles ? [picture.tiles.buffer] : [])] : [];
    postMessage({ id, picture }, moved);
  } catch (error) {
    postMessage({ id, trap: String(error) });
  }
};
