// The host of pindrel's WebAssembly modules, one for the npm package's command on Node
// (bin/pindrel.js) and the web page's worker (web/run.js): the little of WASI the modules ask
// for, over the streams its caller gives, and the host's side of the box (src/platform/wasi.cpp).
// The module decides everything else: which file the command line names, what it writes, how
// a run ends.
//
// A classic script for the page's worker (importScripts), a CommonJS module for Node.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory();
  } else {
    root.pindrelHost = factory();
  }
}(typeof self !== 'undefined' ? self : this, () => {
  'use strict';

  // WASI's numbers.
  const errno = {
    ESUCCESS: 0, EACCES: 2, EAGAIN: 6, EBADF: 8, EFBIG: 22, EIO: 29, EISDIR: 31,
    ENAMETOOLONG: 37, ENOENT: 44, ENOSPC: 51, ENOTDIR: 54, ENXIO: 60, EPERM: 63, EPIPE: 64,
    EROFS: 69, ESPIPE: 70,
  };
  const filetype = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
  // How a failure of the host itself (not the module's) ends a run: status 70, as sysexits'
  // EX_SOFTWARE, and what went wrong.
  const encoder = new TextEncoder();
  function hostFailure(error) {
    return { status: 70, message: encoder.encode(`pindrel: ${error}\n`) };
  }

  // The module's exit, thrown by proc_exit through its code.
  class Exit extends Error {
    constructor(status) {
      super(`exit ${status}`);
      this.status = status;
    }
  }
  // How a watched decoding ends a run, thrown through the module's code: a trap while decoding
  // (a fault in the box), decoding out of its processor time, or a watch that cannot tell and
  // has the whole run made again, watched otherwise (see bin/pindrel.js).
  class Fault extends Error {}
  class OutOfTime extends Error {}
  class Again extends Error {}

  // `io`, what the host reads and writes for the module:
  //   args          the command line, the program's name first (a module with _start)
  //   read(bytes)   reads its standard input into `bytes`; the count read, 0 at the end
  //   input()       what its standard input is: { type: 'file' | 'directory' | 'stream', size }
  //   open(path)    makes the file at `path` its standard input; false when it cannot
  //   write(fd, bytes)  writes all of `bytes` to standard output (1) or error (2), or to a file
  //                 openOutput prepared (3 and on); '' when done, else the reason it failed:
  //                 'EPIPE', 'ENOSPC', 'EBADF', ...
  //   openOutput(path)  prepares a new file beside `path` for the module to write (--output,
  //                 --header), or opens what is not a regular file as it is: its descriptor,
  //                 from 3, or the error's code ('ENOENT', 'EISDIR', ...) (optional: by
  //                 default there is none)
  //   identify(path)  what the path names, judged by identity (src/platform/platform.h):
  //                 null when nothing can be told, else { kind: 'file' | 'special' | 'new',
  //                 device, file (BigInts), name (of a new file) } (optional: by default
  //                 nothing can be told)
  //   nameOutputs(commit)  every file prepared named into place, or removed: null when all
  //                 were, else { file: its number, code: the error's code }
  //   box(rules)    the box closes: { milliseconds, onFault, onCpuTime }, each exit
  //                 { message (bytes), status }: decoding may take that much processor time
  //   decode(call, rules)  runs call(), the decoding, watched; ends it by throwing OutOfTime
  //                 or Again (optional: by default it is simply called)
  //   processorTime()  this process's processor time so far, in milliseconds (optional)
  //   backslashPaths  whether paths may separate folders with a backslash (Windows)
  function create(io) {
    let memory = null;
    let exports = null;
    let rules = null;
    const args = (io.args || []).map((arg) => encoder.encode(`${arg}\0`));
    const view = () => new DataView(memory.buffer);
    const bytes = () => new Uint8Array(memory.buffer);
    // A copy, out of the module's memory.
    const copy = (pointer, length) => new Uint8Array(memory.buffer, pointer, length).slice();
    // The pieces of an I/O vector list, in order.
    const pieces = (iovs, count) => Array.from({ length: count }, (_, i) => ({
      base: view().getUint32(iovs + 8 * i, true),
      length: view().getUint32(iovs + 8 * i + 4, true),
    }));
    let outputs = 0; // files prepared, as descriptors 3 and on
    const standard = (fd) => fd >= 0 && fd <= 2;
    const output = (fd) => fd >= 3 && fd < 3 + outputs;
    const typeOf = (fd) => {
      const type = fd === 0 ? io.input().type : 'stream';
      return type === 'file' ? filetype.REGULAR_FILE
        : type === 'directory' ? filetype.DIRECTORY : filetype.CHARACTER_DEVICE;
    };

    const wasi = {
      args_sizes_get(countOut, sizeOut) {
        view().setUint32(countOut, args.length, true);
        view().setUint32(sizeOut, args.reduce((sum, a) => sum + a.length, 0), true);
        return errno.ESUCCESS;
      },
      args_get(pointersOut, bufferOut) {
        let at = bufferOut;
        args.forEach((arg, i) => {
          view().setUint32(pointersOut + 4 * i, at, true);
          bytes().set(arg, at);
          at += arg.length;
        });
        return errno.ESUCCESS;
      },
      fd_read(fd, iovs, count, readOut) {
        if (fd !== 0) {
          return errno.EBADF;
        }
        let total = 0;
        try {
          for (const { base, length } of pieces(iovs, count)) {
            const read = io.read(new Uint8Array(memory.buffer, base, length));
            total += read;
            if (read < length) {
              break;
            }
          }
        } catch {
          return errno.EIO;
        }
        view().setUint32(readOut, total, true);
        return errno.ESUCCESS;
      },
      fd_write(fd, iovs, count, writtenOut) {
        if (fd !== 1 && fd !== 2 && !output(fd)) {
          return errno.EBADF;
        }
        let total = 0;
        for (const { base, length } of pieces(iovs, count)) {
          const failed = io.write(fd, new Uint8Array(memory.buffer, base, length));
          if (failed) {
            return errno[failed] ?? errno.EIO;
          }
          total += length;
        }
        view().setUint32(writtenOut, total, true);
        return errno.ESUCCESS;
      },
      fd_fdstat_get(fd, statOut) {
        if (!standard(fd) && !output(fd)) {
          return errno.EBADF;
        }
        bytes().fill(0, statOut, statOut + 24);
        view().setUint8(statOut, output(fd) ? filetype.REGULAR_FILE : typeOf(fd));
        return errno.ESUCCESS;
      },
      fd_filestat_get(fd, statOut) {
        if (!standard(fd)) {
          return errno.EBADF;
        }
        bytes().fill(0, statOut, statOut + 64);
        view().setUint8(statOut + 16, typeOf(fd));
        if (fd === 0) {
          view().setBigUint64(statOut + 32, BigInt(io.input().size ?? 0), true);
        }
        return errno.ESUCCESS;
      },
      // Flags of a file prepared: as it is.
      fd_fdstat_set_flags(fd) {
        return output(fd) ? errno.ESUCCESS : errno.EBADF;
      },
      // Nothing seeks.
      fd_seek() {
        return errno.ESPIPE;
      },
      fd_close() {
        return errno.ESUCCESS;
      },
      // The wall clock (0), a steady one (1), and the processor time (2, 3).
      clock_time_get(clock, precision, timeOut) {
        const milliseconds = clock === 0 ? Date.now()
          : clock >= 2 && io.processorTime ? io.processorTime() : performance.now();
        view().setBigUint64(timeOut, BigInt(Math.round(milliseconds * 1e6)), true);
        return errno.ESUCCESS;
      },
      proc_exit(status) {
        throw new Exit(status);
      },
    };

    const text = (pointer, length) => new TextDecoder().decode(copy(pointer, length));
    const pindrel = {
      close_box(milliseconds, faultPointer, faultLength, faultStatus, timePointer, timeLength,
        timeStatus) {
        rules = {
          milliseconds: Number(milliseconds),
          onFault: { message: copy(faultPointer, faultLength), status: faultStatus },
          onCpuTime: { message: copy(timePointer, timeLength), status: timeStatus },
        };
        io.box(rules);
        return 1;
      },
      run_decoding(work, context) {
        const call = () => exports.pindrel_call_back(work, context);
        try {
          if (io.decode) {
            io.decode(call, rules);
          } else {
            call();
          }
        } catch (error) {
          throw error instanceof Exit || error instanceof OutOfTime || error instanceof Again
            ? error : new Fault(String(error));
        }
      },
      open_input(pointer, length) {
        return io.open(text(pointer, length)) ? 1 : 0;
      },
      // 0, or the kind of what the path names (1 a file, 2 special, 3 new), with its numbers,
      // and the name of a new file.
      identify(pointer, length, numbersOut, nameOut, room, nameLengthOut) {
        const found = io.identify ? io.identify(text(pointer, length)) : null;
        if (!found) {
          return 0;
        }
        view().setBigUint64(numbersOut, BigInt.asUintN(64, found.device), true);
        view().setBigUint64(numbersOut + 8, BigInt.asUintN(64, found.file), true);
        const name = encoder.encode(found.name ?? '').subarray(0, room);
        bytes().set(name, nameOut);
        view().setUint32(nameLengthOut, name.length, true);
        return { file: 1, special: 2, new: 3 }[found.kind] ?? 0;
      },
      backslash_paths() {
        return io.backslashPaths ? 1 : 0;
      },
      // A descriptor, or minus the error's number.
      open_output(pointer, length) {
        const opened = io.openOutput ? io.openOutput(text(pointer, length)) : 'EIO';
        if (typeof opened !== 'number') {
          return -(errno[opened] ?? errno.EIO);
        }
        outputs = opened - 2;
        return opened;
      },
      // 0, or which file was not named and why: its number times 256, plus the error's.
      name_outputs(commit) {
        const failed = io.nameOutputs ? io.nameOutputs(commit === 1) : { file: 0, code: 'EIO' };
        outputs = 0;
        return failed === null ? 0 : failed.file * 256 + (errno[failed.code] ?? errno.EIO);
      },
    };

    return {
      imports: { wasi_snapshot_preview1: wasi, pindrel },
      // The instance, once there is one.
      bind(instance) {
        ({ exports } = instance);
        memory = exports.memory;
      },
      // Runs `call` (the module's _start, or an export) and says how the run ended:
      // { status, value } for a return or an exit; the box's exit, with its message, for a trap
      // while decoding or decoding out of time; { again: true } for a run to be made again;
      // otherwise the host's own failure, with a message.
      run(call) {
        try {
          return { status: 0, value: call() };
        } catch (error) {
          if (error instanceof Exit) {
            return { status: error.status };
          }
          if (error instanceof Again) {
            return { again: true };
          }
          if (error instanceof Fault || error instanceof OutOfTime) {
            const exit = error instanceof Fault ? rules.onFault : rules.onCpuTime;
            return { status: exit.status, message: exit.message };
          }
          return hostFailure(error);
        }
      },
    };
  }

  return { create, hostFailure, OutOfTime, Again };
}));
