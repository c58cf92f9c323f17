// The processor-time watch of bin/pindrel.js, in a thread of its own while the module decodes
// in the main thread. Processor time, not time on the clock: a stopped run is not charged.
// Once decoding has spent its share, it writes the run's exit message and stops the main
// thread's script, through the inspector's own connection to it within the process.
'use strict';
const fs = require('node:fs');
const inspector = require('node:inspector');
const { workerData } = require('node:worker_threads');

const { shared, cpuLimit, exit } = workerData;

const timer = setInterval(() => {
  const used = process.cpuUsage();
  if (Atomics.load(shared, 0) === 1 && used.user + used.system >= cpuLimit) {
    clearInterval(timer);
    fs.writeSync(2, exit.message);
    Atomics.store(shared, 1, exit.status);
    // Connected only now: a process ends without a word only with no session connected.
    const session = new inspector.Session();
    session.connectToMainThread();
    session.post('Runtime.terminateExecution', () => session.disconnect());
  }
}, 20);
