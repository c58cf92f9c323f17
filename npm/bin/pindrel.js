#!/usr/bin/env node
// pindrel on Node: the tool, compiled to WebAssembly, runs on WASI in this thread. The host
// hands it the image named on the command line and keeps the box around its decoding: a trap
// while decoding ends the run with the module's fault exit, and a watch thread (lib/watch.js)
// ends it when decoding has spent its processor time.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const v8 = require('node:v8');

const args = process.argv.slice(2);

// The image the command line names, as the tool reads it (src/cli/arguments.cpp): the first
// of two arguments, or a single one that is not "info" or "help".
function imagePath() {
  if (args.length === 2 || (args.length === 1 && args[0] !== 'info' && args[0] !== 'help')) {
    return args[0];
  }
  return null;
}

// The module reads the image from its standard input: this process's own for "-", or the file,
// open for reading. What cannot be opened reads as empty, and the module tells it as it does
// any file it cannot read.
function openImage(image) {
  if (image === null || image === '-') {
    return 0;
  }
  try {
    return fs.openSync(image, 'r');
  } catch {
    return fs.openSync(os.devNull, 'r');
  }
}

const image = openImage(imagePath());

// Node opens /dev/null for reading and writing in place of a standard stream that the process
// starts without: a closed standard output (`>&-`) would swallow the array without a word. Seen
// (on Linux) by how its descriptor is open, it is replaced by one open only for reading, so that
// the module's writes fail there as the native tool's do. A shell's own `> /dev/null` opens it
// for writing only.
function standardOutput() {
  try {
    const flags = /^flags:\s*([0-7]+)/m.exec(fs.readFileSync('/proc/self/fdinfo/1', 'latin1'));
    const out = fs.fstatSync(1);
    const devNull = fs.statSync(os.devNull);
    const readAndWrite = flags !== null && (parseInt(flags[1], 8) & 3) === 2;
    if (readAndWrite && out.rdev === devNull.rdev && out.ino === devNull.ino) {
      return fs.openSync(os.devNull, 'r');
    }
  } catch {
    // No /proc: standard output is taken as it is.
  }
  return 1;
}

// The compiler: all at once with the quick baseline compiler, and for an image of some size,
// the hot code again with the optimising one as it runs. A small image is done before that
// would pay off, and the process would wait for it at exit.
const largeImage = image !== 0 && fs.fstatSync(image).size > 256 * 1024;
v8.setFlagsFromString('--no-wasm-lazy-compilation');
v8.setFlagsFromString(largeImage ? '--wasm-dynamic-tiering' : '--liftoff-only');
// WASI's calls from the module take V8's slow path: on the fast one, Node may collect
// garbage in the middle of a write (to count the memory that a large module holds), which
// can bring the process down.
v8.setFlagsFromString('--no-turbo-fast-api-calls');

// WASI says, on loading, that it is experimental: not a word for pindrel's users.
process.removeAllListeners('warning');
const { WASI } = require('node:wasi');
const wasi = new WASI({
  version: 'preview1',
  args: ['pindrel', ...args],
  env: {},
  preopens: {},
  stdin: image,
  stdout: standardOutput(),
  returnOnExit: true,
});

// Shared with the watch: [0] 1 while decoding; [1] the status it ended the run with.
const shared = new Int32Array(new SharedArrayBuffer(8));
let box = null;
let memory = null;

// A message's bytes as the module made them (a path in it is the path's own bytes), copied out
// of its memory.
function bytes(pointer, length) {
  return Buffer.from(Buffer.from(memory.buffer, pointer, length));
}

// The imports of the module "pindrel" (src/platform/wasi.cpp).
const host = {
  close_box(cpuMilliseconds, faultPointer, faultLength, faultStatus, timePointer, timeLength,
            timeStatus) {
    const used = process.cpuUsage();
    box = {
      onFault: { message: bytes(faultPointer, faultLength), status: faultStatus },
      onCpuTime: { message: bytes(timePointer, timeLength), status: timeStatus },
    };
    const { Worker } = require('node:worker_threads');
    const watch = new Worker(path.join(__dirname, '..', 'lib', 'watch.js'), {
      workerData: {
        shared,
        cpuLimit: used.user + used.system + Number(cpuMilliseconds) * 1000,
        exit: box.onCpuTime,
      },
      stdout: true,
      stderr: true,
    });
    watch.unref();
    return 1;
  },
  set_decoding(decoding) {
    Atomics.store(shared, 0, decoding !== 0 ? 1 : 0);
  },
  backslash_paths() {
    return process.platform === 'win32' ? 1 : 0;
  },
};

// The watch stops this thread by ending its script; the process then ends with its status.
process.on('exit', () => {
  const status = Atomics.load(shared, 1);
  if (status !== 0) {
    process.exitCode = status;
  }
});

const compiled = new WebAssembly.Module(fs.readFileSync(path.join(__dirname, '..', 'pindrel.wasm')));
const instance = new WebAssembly.Instance(compiled, {
  wasi_snapshot_preview1: wasi.wasiImport,
  pindrel: host,
});
memory = instance.exports.memory;
let status;
try {
  status = wasi.start(instance);
} catch (error) {
  if (box && Atomics.load(shared, 0) === 1) {
    fs.writeSync(2, box.onFault.message);
    process.exit(box.onFault.status);
  }
  fs.writeSync(2, `pindrel: ${error}\n`);
  process.exit(70);
}
process.exit(status);
