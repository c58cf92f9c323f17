// Runs pindrel.wasm on WASI, with the image as its standard input and no file system, no
// environment. Its imports from "pindrel" tell the main thread (bin/pindrel.js) about the box.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { workerData } = require('node:worker_threads');

// WASI says, on loading, that it is experimental: not a word for pindrel's users.
process.removeAllListeners('warning');
const { WASI } = require('node:wasi');

const { args, stdin, backslashPaths, port } = workerData;
const wasi = new WASI({ version: 'preview1', args, env: {}, preopens: {}, stdin, returnOnExit: true });

let memory = null;
function text(pointer, length) {
  return Buffer.from(memory.buffer, pointer, length).toString('latin1');
}

const host = {
  close_box(cpuMilliseconds, faultPointer, faultLength, faultStatus, timePointer, timeLength,
            timeStatus) {
    const used = process.cpuUsage();
    port.postMessage({
      box: {
        cpuLimit: used.user + used.system + Number(cpuMilliseconds) * 1000,
        onFault: { message: text(faultPointer, faultLength), status: faultStatus },
        onCpuTime: { message: text(timePointer, timeLength), status: timeStatus },
      },
    });
    return 1;
  },
  set_decoding(decoding) {
    port.postMessage({ decoding: decoding !== 0 });
  },
  backslash_paths() {
    return backslashPaths ? 1 : 0;
  },
};

const compiled = new WebAssembly.Module(fs.readFileSync(path.join(__dirname, '..', 'pindrel.wasm')));
const instance = new WebAssembly.Instance(compiled, {
  wasi_snapshot_preview1: wasi.wasiImport,
  pindrel: host,
});
memory = instance.exports.memory;
try {
  port.postMessage({ end: { status: wasi.start(instance) } });
} catch (error) {
  port.postMessage({ end: { trap: String(error) } });
}
