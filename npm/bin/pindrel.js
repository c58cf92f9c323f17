#!/usr/bin/env node
// pindrel on Node: the tool, compiled to WebAssembly, runs in a worker thread (lib/worker.js);
// this thread hands it the image named on the command line and keeps the box around its
// decoding: the processor time it may use, and a trap while it decodes.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { MessageChannel, Worker, receiveMessageOnPort } = require('node:worker_threads');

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

const { port1: workerPort, port2: hostPort } = new MessageChannel();
const worker = new Worker(path.join(__dirname, '..', 'lib', 'worker.js'), {
  workerData: {
    args: ['pindrel', ...args],
    stdin: openImage(imagePath()),
    backslashPaths: process.platform === 'win32',
    port: workerPort,
  },
  transferList: [workerPort],
  // The module writes the standard streams itself, through WASI, as plain blocking writes:
  // Node's own streams, were they set up for the worker, would turn them non-blocking.
  stdout: true,
  stderr: true,
});

// What the worker has told: the box's rules once it closes, whether it is decoding, how the
// module ended. Read at once, in order, whenever this thread looks.
const state = { box: null, decoding: false, end: null };
function catchUp() {
  for (let received; (received = receiveMessageOnPort(hostPort)); ) {
    Object.assign(state, received.message);
  }
}

function endRun(exit) {
  fs.writeSync(2, Buffer.from(exit.message));
  process.exit(exit.status);
}

function cpuMicroseconds(usage) {
  return usage.user + usage.system;
}

// Processor time, not time on the clock: a run that is stopped is not charged for it.
const watch = setInterval(() => {
  catchUp();
  const { box } = state;
  if (box && state.decoding && cpuMicroseconds(process.cpuUsage()) >= box.cpuLimit) {
    worker.terminate();
    endRun(box.onCpuTime);
  }
}, 20);

function finish(error) {
  clearInterval(watch);
  catchUp();
  if (state.end && 'status' in state.end) {
    process.exitCode = state.end.status;
    return;
  }
  if (state.box && state.decoding) {
    endRun(state.box.onFault); // a trap while decoding
  }
  const cause = error || (state.end && state.end.trap) || 'the module ended unexpectedly';
  fs.writeSync(2, `pindrel: ${cause}\n`);
  process.exit(70);
}

worker.on('error', finish);
worker.on('exit', () => finish(null));
