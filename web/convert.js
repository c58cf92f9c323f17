// Running the tool on images, in a worker (run.js), one job at a time. The page keeps the box:
// the worker says when it closes and when decoding starts and ends, and a decoding that goes
// beyond the tool's processor time, counted here on the clock (a page cannot tell the processor
// time of its worker), is stopped with the worker. The conversions the worker keeps go with it:
// their handles are then gone, and writing under one says so.

// What the tool reads at most: a larger file is refused before it is read.
export const maxInput = 2 ** 30;

let worker = null;
let generation = 0; // of the worker, which the handles it gave belong to
let running = null;
const waiting = [];
let jobs = 0;

// Started as the page loads, so that the module is compiled before the first image comes.
export function startWorker() {
  worker = new Worker('run.js');
  ++generation;
  worker.onmessage = ({ data }) => running && data.id === running.id && running.receive(data);
}

// The bytes of an image, for the worker to own. A file the tool would refuse for its size is
// not read: the tool is handed none (null), and says it cannot open the file, as for one it
// cannot read at all (a folder, dropped).
async function bytesOf(source) {
  if (source instanceof Uint8Array) {
    return source.slice().buffer;
  }
  if (source.size > maxInput) {
    return null;
  }
  try {
    return await source.arrayBuffer();
  } catch {
    return null;
  }
}

async function next() {
  if (running || waiting.length === 0) {
    return;
  }
  const job = waiting.shift();
  const id = ++jobs;
  running = { id, receive: () => {} };
  const message = await job.message();
  let box = null;
  let timer = null;
  const stop = (answer) => {
    clearTimeout(timer);
    running = null;
    job.resolve(answer);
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
          stop({ ended: { status: box.onCpuTime.status, err: box.onCpuTime.message } });
        }, box.milliseconds);
      }
    } else {
      stop(data);
    }
  };
  worker.postMessage({ id, ...message }, [message.bytes, message.tileset].filter(Boolean));
}

function queue(job) {
  return new Promise((resolve) => {
    waiting.push({ ...job, resolve });
    next();
  });
}

// `pindrel [OPTIONS] FILE` on an image's bytes (a File, or bytes made here), OPTIONS the command
// line's words, `tileset` the source of the image they name with --tileset (or null), `palettes`
// the bytes of the palettes they name with --palettes (or null). Resolves
// with { handle, defaultName, optionsRefused, picture } (the name the command line gives the
// file; whether the words were misuse; the decoded picture with its grey counts, alpha, tile
// bytes, map and a sprite sheet's frames), or with { ended }, the status and message of a run
// the box ended; or with null, for a conversion forgotten before it started.
export function convert(source, fileName, options, tileset = null, palettes = null) {
  return queue({
    convert: true,
    message: async () => {
      const set = tileset && await bytesOf(tileset);
      return {
        op: 'convert', bytes: await bytesOf(source), fileName, options, tileset: set ?? null, palettes,
      };
    },
  }).then((answer) => answer && (answer.converted
    ? { ...answer.converted, handle: { generation, of: answer.converted.handle } }
    : { ended: answer.ended }));
}

// What the command line writes for a conversion under the array name `name`, its map named
// `mapName` (null: as the command line names it), with a header of the file name `header` (or
// none, for ''). Resolves with { status, out, err, mapName, header }, or with null when the
// conversion is gone with its worker.
export function write(handle, name, mapName = null, header = '') {
  if (handle.generation !== generation) {
    return Promise.resolve(null);
  }
  return queue({ message: async () => ({ op: 'write', handle: handle.of, name, mapName, header }) })
    .then((answer) => (answer.written ? answer.written
      : answer.ended ? { ...answer.ended, out: new Uint8Array(), mapName: '', header: '' } : null));
}

// A game's ROM of the screens given (each a written conversion's `screen`), in order, titled
// `title`: resolves with its bytes, or null.
export function gameRom(screens, title) {
  return queue({ message: async () => ({ op: 'game-rom', screens, title }) }).then((answer) => answer.rom ?? null);
}

// The worker no longer keeps the conversion.
export function release(handle) {
  if (handle && handle.generation === generation) {
    worker.postMessage({ op: 'release', handle: handle.of });
  }
}

// Drops the conversions not yet started.
export function forget() {
  for (const job of waiting.filter((j) => j.convert)) {
    job.resolve(null);
  }
  waiting.splice(0, waiting.length, ...waiting.filter((j) => !j.convert));
}
