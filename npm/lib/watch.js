// The processor-time watch of bin/pindrel.js, in a thread of its own while the module decodes
// in the main thread. Processor time, not time on the clock: a stopped run is not charged.
// It waits for the box to close (a finite limit) and for decoding; once decoding has spent its
// share, it writes the run's exit message and stops the main thread's script, through the
// inspector's own connection to it within the process.
'use strict';
const fs = require('node:fs');
const inspector = require('node:inspector');
const { workerData: shared } = require('node:worker_threads');

const state = new Int32Array(shared, 0, 4); // decoding, status, message length, status to give
const limit = new Float64Array(shared, 16, 1); // microseconds of processor time
const message = new Uint8Array(shared, 24);

const timer = setInterval(() => {
  if (Atomics.load(state, 0) !== 1) {
    return;
  }
  const used = process.cpuUsage();
  if (used.user + used.system >= limit[0]) {
    clearInterval(timer);
    fs.writeSync(2, message.slice(0, Atomics.load(state, 2)));
    Atomics.store(state, 1, Atomics.load(state, 3));
    // Connected only now: a process ends without a word only with no session connected.
    const session = new inspector.Session();
    session.connectToMainThread();
    session.post('Runtime.terminateExecution', () => session.disconnect());
  }
}, 20);
