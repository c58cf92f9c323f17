#!/usr/bin/env node
// pindrel on Node: the tool, compiled to WebAssembly, runs in this thread, hosted by
// lib/host.js over this process's own streams. The module reads its command line itself and
// asks for the one file it names, which is opened here.
//
// The box's processor time: decoding runs under Node's own watchdog (vm's timeout, a thread
// that costs next to nothing to start), set to the time it may take. That watchdog counts time
// on the clock; where it ends a decoding that has used less processor time than that (the run
// was stopped, or waited for a busy processor), the run is made again from the start, watched
// this time by a thread of ours (lib/watch.js) that counts processor time. Nothing is written
// before decoding ends, and standard input is kept as it was read, so the second run is the
// first one made again.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

// Compiled whole, at once, by the quick baseline compiler alone, on V8's own threads while this
// one makes the rest ready: a small image is done long before the optimising compiler would
// pay off (the process would wait for it at exit), and a function compiled only when first
// called costs this thread more. The flags are set through V8's binding where Node still offers
// it: loading the public module that sets them takes a tenth of a small image's whole run.
function baselineCompilerOnly() {
  const flags = ['--liftoff-only', '--no-wasm-lazy-compilation'];
  const noDeprecation = process.noDeprecation;
  process.noDeprecation = true;
  try {
    flags.forEach((flag) => process.binding('v8').setFlagsFromString(flag));
  } catch {
    flags.forEach((flag) => require('node:v8').setFlagsFromString(flag));
  } finally {
    process.noDeprecation = noDeprecation;
  }
}
baselineCompilerOnly();
const compiling = WebAssembly.compile(fs.readFileSync(path.join(__dirname, '..', 'pindrel.wasm')));

const { create, OutOfTime, Again } = require('../lib/host.js');
const decodingScript = new (require('node:vm').Script)('pindrelDecoding()');

const args = ['pindrel', ...process.argv.slice(2)];
const processorTime = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};
// Waits a little, for a stream that is not ready to take more.
const pause = new Int32Array(new SharedArrayBuffer(4));
// Standard input as read so far, for a run made again.
const stdin = { chunks: [], length: 0 };

// Decoding watched on the clock (see above).
function watchOnTheClock(call, rules) {
  globalThis.pindrelDecoding = call;
  const start = processorTime();
  try {
    decodingScript.runInThisContext({
      timeout: Math.max(1, Math.ceil(rules.milliseconds)),
    });
  } catch (error) {
    if (error.code !== 'ERR_SCRIPT_EXECUTION_TIMEOUT') {
      throw error;
    }
    throw processorTime() - start >= rules.milliseconds ? new OutOfTime() : new Again();
  } finally {
    delete globalThis.pindrelDecoding;
  }
}

// A thread that counts processor time, and ends the run when decoding has spent its share;
// what it shares with this one is laid out in lib/watch_state.js.
function watchThread() {
  const { watchState } = require('../lib/watch_state.js');
  const state = watchState();
  const { Worker } = require('node:worker_threads');
  new Worker(path.join(__dirname, '..', 'lib', 'watch.js'), {
    workerData: state.shared,
    stdout: true,
    stderr: true,
  }).unref();
  // The watch stops this thread by ending its script; the process then ends with its status.
  process.on('exit', () => {
    if (state.status !== 0) {
      process.exitCode = state.status;
    }
  });
  return {
    box({ milliseconds, onCpuTime }) {
      state.message.set(onCpuTime.message.subarray(0, state.message.length));
      state.length = Math.min(onCpuTime.message.length, state.message.length);
      state.give = onCpuTime.status;
      state.limit[0] = processorTime() * 1000 + milliseconds * 1000;
    },
    decode(call) {
      state.decoding = true;
      try {
        call();
      } finally {
        state.decoding = false;
      }
    },
  };
}

// Where a path leads: each link at its end followed to what it names, whether or not that is
// there yet (a shell's `>` makes the file a dangling link names), at most 40 of them.
function followed(file) {
  let at = file;
  for (let hops = 0; hops < 40; ++hops) {
    try {
      if (!fs.lstatSync(at).isSymbolicLink()) {
        return at;
      }
      at = path.resolve(path.dirname(at), fs.readlinkSync(at));
    } catch {
      return at;
    }
  }
  return at;
}

// What a path names, by identity (src/platform/platform.h): a file or folder there, what is not a
// regular file, or a file not made yet, by its folder and its name there (in one case of every
// letter on Windows, whose file systems do not tell cases apart).
function identify(file) {
  const ofStat = (facts, kind, name) => ({ kind, device: facts.dev, file: facts.ino, name });
  try {
    const facts = fs.statSync(file, { bigint: true });
    return ofStat(facts, facts.isFile() || facts.isDirectory() ? 'file' : 'special');
  } catch {
    // not there yet
  }
  try {
    const target = followed(file);
    const facts = fs.statSync(path.dirname(target), { bigint: true });
    const name = path.basename(target);
    const folded = process.platform === 'win32' ? name.toLowerCase() : name;
    return facts.isDirectory() ? ofStat(facts, 'new', folded) : null;
  } catch {
    return null;
  }
}

// The files a run writes (--output, --header): each a new file beside its path, named into
// place over it when the run succeeds, removed otherwise, and removed too when a run ends
// another way (the box ended it, or it is made again). What is not a regular file (a device, a
// FIFO, a link to a pipe) is opened as it is and written into, never replaced.
const outputs = [];
function openOutput(file) {
  try {
    let facts = null;
    try {
      facts = fs.statSync(file);
    } catch {
      // a new file
    }
    if (facts && facts.isDirectory()) {
      return 'EISDIR';
    }
    if (facts && !facts.isFile()) {
      outputs.push({ fd: fs.openSync(file, fs.constants.O_WRONLY | (fs.constants.O_NOCTTY ?? 0)) });
      return 2 + outputs.length;
    }
    const target = followed(file);
    const mode = facts ? facts.mode & 0o7777 : null; // a new file takes the mode a new file has
    const folder = path.dirname(target);
    const name = path.basename(target);
    for (let n = 0; ; ++n) {
      const temp = path.join(folder, `.${name}.pindrel-${process.pid}-${n}`);
      let fd;
      try {
        fd = fs.openSync(temp, 'wx', 0o666);
      } catch (error) {
        if (error.code === 'EEXIST' && n < 100) {
          continue;
        }
        return error.code;
      }
      if (mode !== null) {
        fs.fchmodSync(fd, mode);
      }
      outputs.push({ target, temp, fd });
      return 2 + outputs.length;
    }
  } catch (error) {
    return error.code;
  }
}
function nameOutputs(commit) {
  let failed = null;
  for (const file of outputs) {
    fs.closeSync(file.fd);
  }
  for (const [i, file] of outputs.entries()) {
    if (!file.temp) {
      continue; // written into as it is
    }
    if (commit && failed === null) {
      try {
        fs.renameSync(file.temp, file.target);
        continue;
      } catch (error) {
        failed = { file: i, code: error.code };
      }
    }
    try {
      fs.unlinkSync(file.temp);
    } catch {
      // gone already
    }
  }
  outputs.length = 0;
  return failed;
}

// A run the processor-time watch stops ends the process here.
process.on('exit', () => nameOutputs(false));

// One run of the module, `watched` by the clock or by a thread.
function run(module, watched) {
  let input = 0; // standard input, until the module asks for a file
  let replayed = 0; // of standard input as read before
  const watch = watched === 'thread' ? watchThread() : { box() {}, decode: watchOnTheClock };
  const host = create({
    args,
    read(bytes) {
      if (input === 0 && replayed < stdin.length) {
        const all = Buffer.concat(stdin.chunks);
        const count = all.copy(bytes, 0, replayed);
        replayed += count;
        return count;
      }
      for (;;) {
        try {
          const count = fs.readSync(input, bytes);
          if (input === 0) {
            stdin.chunks.push(Buffer.from(bytes.subarray(0, count)));
            stdin.length += count;
            replayed += count;
          }
          return count;
        } catch (error) {
          if (error.code === 'EOF') {
            return 0;
          }
          if (error.code !== 'EAGAIN') {
            throw error;
          }
          Atomics.wait(pause, 0, 0, 5);
        }
      }
    },
    input() {
      const facts = fs.fstatSync(input);
      return {
        type: facts.isFile() ? 'file' : facts.isDirectory() ? 'directory' : 'stream',
        size: facts.size,
      };
    },
    open(file) {
      try {
        const opened = fs.openSync(file, 'r');
        if (input !== 0) {
          fs.closeSync(input); // a file read before: the image, read whole before its tileset
        }
        input = opened;
        return true;
      } catch {
        return false;
      }
    },
    write(fd, bytes) {
      const to = fd >= 3 ? outputs[fd - 3].fd : fd;
      for (let at = 0; at < bytes.length;) {
        try {
          at += fs.writeSync(to, bytes, at);
        } catch (error) {
          if (error.code !== 'EAGAIN') {
            return error.code || 'EIO';
          }
          Atomics.wait(pause, 0, 0, 5);
        }
      }
      return '';
    },
    openOutput,
    nameOutputs,
    identify,
    box: watch.box,
    decode: watch.decode,
    processorTime,
    backslashPaths: process.platform === 'win32',
  });
  const instance = new WebAssembly.Instance(module, host.imports);
  host.bind(instance);
  return host.run(() => instance.exports._start());
}

compiling.then((compiled) => {
  let ending = run(compiled, 'clock');
  if (ending.again) {
    nameOutputs(false);
    ending = run(compiled, 'thread');
  }
  nameOutputs(false); // what a run the box ended had prepared
  if (ending.message) {
    fs.writeSync(2, ending.message);
  }
  process.exit(ending.status);
});
