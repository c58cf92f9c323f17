// What bin/pindrel.js and its processor-time watch (lib/watch.js) share, laid out in one place:
// a SharedArrayBuffer of
//   decoding  1 while the module decodes
//   status    the exit status the watch gave the run, once it ended it (0 until then)
//   length    the length of the message below
//   give      the exit status to give a run out of time
//   limit     the processor time decoding may reach, in microseconds
//   message   the message to write then (up to 16 KiB)
'use strict';

const messageRoom = 16384;

// Views of `shared`, or of a new buffer.
function watchState(shared = new SharedArrayBuffer(24 + messageRoom)) {
  const words = new Int32Array(shared, 0, 4);
  return {
    shared,
    words,
    limit: new Float64Array(shared, 16, 1),
    message: new Uint8Array(shared, 24),
    get decoding() { return Atomics.load(words, 0) === 1; },
    set decoding(on) { Atomics.store(words, 0, on ? 1 : 0); },
    get status() { return Atomics.load(words, 1); },
    set status(value) { Atomics.store(words, 1, value); },
    get length() { return Atomics.load(words, 2); },
    set length(value) { Atomics.store(words, 2, value); },
    get give() { return Atomics.load(words, 3); },
    set give(value) { Atomics.store(words, 3, value); },
  };
}

module.exports = { watchState };
