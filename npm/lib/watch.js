// The processor-time watch of bin/pindrel.js, in a thread of its own while the module decodes
// in the main thread. Processor time, not time on the clock: a stopped run is not charged.
// It waits for the box to close (a finite limit) and for decoding; once decoding has spent its
// share, it writes the run's exit message and stops the main thread's script, through the
// inspector's own connection to it within the process.
'use strict';
const fs = require('node:fs');
const inspector = require('node:inspector');
const { workerData } = require('node:worker_threads');
const { watchState } = require('./watch_state.js');

const state = watchState(workerData);

const timer = setInterval(() => {
  if (!state.decoding) {
    return;
  }
  const used = process.cpuUsage();
  if (used.user + used.system >= state.limit[0]) {
    clearInterval(timer);
    fs.writeSync(2, state.message.slice(0, state.length));
    state.status = state.give;
    // Connected only now: a process ends without a word only with no session connected.
    const session = new inspector.Session();
    session.connectToMainThread();
    session.post('Runtime.terminateExecution', () => session.disconnect());
  }
}, 20);
