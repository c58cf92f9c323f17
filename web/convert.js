// Running the tool on an image, in a worker (run.js), in its box, one image at a time. The page
// keeps the box: the worker says when it closes and when decoding starts and ends, and a
// decoding that goes beyond the tool's processor time, counted here on the clock (a page
// cannot tell the processor time of its worker), is stopped with the worker.

// What the tool reads at most: a larger file is refused before it is read.
export const maxInput = 2 ** 30;

let worker = null;
let running = null;
const waiting = [];
let jobs = 0;

// Started as the page loads, so that the module is compiled before the first image comes.
export function startWorker() {
  worker = new Worker('run.js');
  worker.onmessage = ({ data }) => running && data.id === running.id && running.receive(data);
}

// The bytes of an image, for the worker to own. A file the tool would refuse for its size is
// not read: the tool is handed nothing, and says it cannot open the file, as for one it cannot
// read at all (a folder, dropped).
async function bytesOf(source) {
  if (source instanceof Uint8Array) {
    return source.slice().buffer;
  }
  if (source.size > maxInput) {
    return new ArrayBuffer(0);
  }
  try {
    return await source.arrayBuffer();
  } catch {
    return new ArrayBuffer(0);
  }
}

// What the page shows of a run the box ended.
const ended = ({ status, message }) => ({ status, out: new Uint8Array(), err: message, defaultName: '', picture: null });

async function next() {
  if (running || waiting.length === 0) {
    return;
  }
  const job = waiting.shift();
  const id = ++jobs;
  running = { id, receive: () => {} };
  const bytes = await bytesOf(job.source);
  let box = null;
  let timer = null;
  const stop = (ending) => {
    clearTimeout(timer);
    running = null;
    job.resolve(ending);
    next();
  };
  running.receive = (data) => {
    if (data.box) {
      ({ box } = data);
    } else if ('decoding' in data) {
      clearTimeout(timer);
      if (data.decoding && box) {
        timer = setTimeout(() => {
          worker.terminate();
          startWorker();
          stop(ended(box.onCpuTime));
        }, box.milliseconds);
      }
    } else if (data.ending) {
      stop(data.ending);
    }
  };
  worker.postMessage({ id, bytes, fileName: job.fileName, arrayName: job.arrayName, options: job.options }, [bytes]);
}

// `pindrel [OPTIONS] FILE NAME` on an image's bytes (a File, or bytes made here); NAME null
// is the name the command line gives the file. Resolves with the tool's status, output and
// message, the name it gives the file, and the decoded picture with its grey counts, tile
// bytes and map; or with null, for a conversion forgotten before it started.
export function convert(source, fileName, arrayName = null, options = []) {
  return new Promise((resolve) => {
    waiting.push({ source, fileName, arrayName, options, resolve });
    next();
  });
}

// Drops the conversions not yet started.
export function forget() {
  for (const job of waiting.splice(0)) {
    job.resolve(null);
  }
}
