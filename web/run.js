// The page's worker: converts one image with the tool's own module (pindrel.wasm), exactly as
// the command line `pindrel FILE NAME` does, then decodes it once more with the picture module
// (pindrel-page.wasm) for the page to draw. The page keeps the box: this worker tells it when
// decoding starts, with the time it may take and the message that ends it.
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
function hostImports(getMemory) {
  return {
    close_box(cpuMilliseconds, faultPointer, faultLength, faultStatus, timePointer, timeLength,
              timeStatus) {
      const memory = getMemory();
      postMessage({
        box: {
          milliseconds: Number(cpuMilliseconds),
          onFault: { message: text(memory, faultPointer, faultLength), status: faultStatus },
          onCpuTime: { message: text(memory, timePointer, timeLength), status: timeStatus },
        },
      });
      return 1;
    },
    set_decoding(decoding) {
      postMessage({ decoding: decoding !== 0 });
    },
    backslash_paths() {
      return 0;
    },
  };
}

async function runTool(bytes, fileName, arrayName) {
  const args = arrayName === null ? ['pindrel', fileName] : ['pindrel', fileName, arrayName];
  const wasi = pageWasi(args, bytes);
  let memory = null;
  const instance = await WebAssembly.instantiate(await modules.tool, {
    wasi_snapshot_preview1: wasi.imports,
    pindrel: hostImports(() => memory),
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

async function decodePicture(bytes) {
  let memory = null;
  const instance = await WebAssembly.instantiate(await modules.page, {
    pindrel: hostImports(() => memory),
  });
  memory = instance.exports.memory;
  instance.exports._initialize();
  const { pindrel_bytes: room, pindrel_decode: decode, pindrel_free: free } = instance.exports;
  const at = room(bytes.length);
  new Uint8Array(memory.buffer).set(bytes, at);
  const result = decode(at, bytes.length);
  const view = new DataView(memory.buffer);
  const width = view.getInt32(result, true);
  const height = view.getInt32(result + 4, true);
  const grey = view.getUint32(result + 16, true);
  const picture = width > 0 && height > 0
    ? { width, height, grey: new Uint8Array(memory.buffer, grey, width * height).slice() }
    : null;
  free(result);
  return picture;
}

onmessage = async ({ data: { bytes, fileName, arrayName } }) => {
  try {
    const input = new Uint8Array(bytes);
    const tool = await runTool(input, fileName, arrayName);
    postMessage({ tool });
    const picture = await decodePicture(input);
    postMessage({ picture }, picture ? [picture.grey.buffer] : []);
  } catch (error) {
    postMessage({ trap: String(error) });
  }
};
