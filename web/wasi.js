// The little of WASI that the tool's module asks for, for a page: its arguments, its
// standard input from bytes in memory, its standard output and error into memory, a clock,
// and its exit. Nothing else exists for it: no files, no folders, no environment.
'use strict';

class WasiExit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.status = status;
  }
}

function pageWasi(args, input) {
  const encoder = new TextEncoder();
  const argBytes = args.map((arg) => encoder.encode(`${arg}\0`));
  const output = { 1: [], 2: [] };
  let read = 0;
  let memory = null;
  const view = () => new DataView(memory.buffer);
  const bytes = () => new Uint8Array(memory.buffer);

  const ESUCCESS = 0;
  const EBADF = 8;
  const ESPIPE = 70;
  const FILETYPE_CHARACTER_DEVICE = 2;
  const FILETYPE_REGULAR_FILE = 4;
  // Standard input is the image, of a size known in advance, as a file's is: the tool reads it
  // into a buffer of that size, not one that doubles as it grows. The others are streams.
  const fileType = (fd) => (fd === 0 ? FILETYPE_REGULAR_FILE : FILETYPE_CHARACTER_DEVICE);

  const imports = {
    args_sizes_get(countOut, sizeOut) {
      view().setUint32(countOut, argBytes.length, true);
      view().setUint32(sizeOut, argBytes.reduce((sum, a) => sum + a.length, 0), true);
      return ESUCCESS;
    },
    args_get(pointersOut, bufferOut) {
      let at = bufferOut;
      argBytes.forEach((arg, i) => {
        view().setUint32(pointersOut + 4 * i, at, true);
        bytes().set(arg, at);
        at += arg.length;
      });
      return ESUCCESS;
    },
    fd_read(fd, iovs, iovsLength, readOut) {
      if (fd !== 0) {
        return EBADF;
      }
      let total = 0;
      for (let i = 0; i < iovsLength; ++i) {
        const base = view().getUint32(iovs + 8 * i, true);
        const length = view().getUint32(iovs + 8 * i + 4, true);
        const piece = input.subarray(read, read + length);
        bytes().set(piece, base);
        read += piece.length;
        total += piece.length;
        if (piece.length < length) {
          break;
        }
      }
      view().setUint32(readOut, total, true);
      return ESUCCESS;
    },
    fd_write(fd, iovs, iovsLength, writtenOut) {
      if (fd !== 1 && fd !== 2) {
        return EBADF;
      }
      let total = 0;
      for (let i = 0; i < iovsLength; ++i) {
        const base = view().getUint32(iovs + 8 * i, true);
        const length = view().getUint32(iovs + 8 * i + 4, true);
        output[fd].push(bytes().slice(base, base + length));
        total += length;
      }
      view().setUint32(writtenOut, total, true);
      return ESUCCESS;
    },
    // No seeking, in any of them.
    fd_fdstat_get(fd, statOut) {
      if (fd > 2) {
        return EBADF;
      }
      bytes().fill(0, statOut, statOut + 24);
      view().setUint8(statOut, fileType(fd));
      return ESUCCESS;
    },
    fd_filestat_get(fd, statOut) {
      if (fd > 2) {
        return EBADF;
      }
      bytes().fill(0, statOut, statOut + 64);
      view().setUint8(statOut + 16, fileType(fd));
      if (fd === 0) {
        view().setBigUint64(statOut + 32, BigInt(input.length), true);
      }
      return ESUCCESS;
    },
    fd_seek() {
      return ESPIPE;
    },
    fd_close() {
      return ESUCCESS;
    },
    clock_time_get(clock, precision, timeOut) {
      const milliseconds = clock === 0 ? Date.now() : performance.now();
      view().setBigUint64(timeOut, BigInt(Math.round(milliseconds * 1e6)), true);
      return ESUCCESS;
    },
    proc_exit(status) {
      throw new WasiExit(status);
    },
  };

  return {
    imports,
    bind(instanceMemory) {
      memory = instanceMemory;
    },
    output(fd) {
      const pieces = output[fd];
      const all = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
      let at = 0;
      for (const piece of pieces) {
        all.set(piece, at);
        at += piece.length;
      }
      return all;
    },
  };
}
