// The page: images in (chosen, dropped or pasted, one or many), the tool's array out for each,
// and a look at it as the Game Boy shows it; or the tool's message, a picture of the cause,
// and the mends an artist would make for it. The conversions run off this thread, in run.js,
// with the tool's own module; this thread keeps its box. Everything shown of a conversion comes
// from its bytes: the tool's text, the tile bytes, the decoded picture.
'use strict';

// The Game Boy's four shades, colour 0 the lightest.
const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];
const mark = [230, 20, 120];
// What the tool reads at most: a larger file is refused before it is read.
const maxInput = 2 ** 30;
// The most array text the page shows, and the largest picture it draws; beyond, it says so.
const maxShownText = 16 * 2 ** 20;
const maxDrawnPixels = 4096 * 4096;
// The level controls of a refusal, at most; the other levels are summed up.
const maxLevelControls = 16;

const $ = (id) => document.getElementById(id);
const ui = {
  image: $('image'),
  name: $('name'),
  list: $('list'),
  images: document.querySelector('#images tbody'),
  downloadAll: $('download-all'),
  alert: $('alert'),
  mended: $('mended'),
  mendedText: $('mended-text'),
  downloadImage: $('download-image'),
  original: $('original'),
  result: $('result'),
  facts: $('facts'),
  grid: $('grid'),
  preview: $('preview'),
  gridLines: $('grid-lines'),
  legend: document.querySelector('#legend tbody'),
  array: $('array'),
  copy: $('copy'),
  download: $('download'),
  copied: $('copied'),
  cause: $('cause'),
  causeText: $('cause-text'),
  crop: $('crop'),
  pad: $('pad'),
  levels: $('levels'),
  levelList: $('level-list'),
  levelRest: $('level-rest'),
  mendGreys: $('mend-greys'),
  causePicture: $('cause-picture'),
};

// ---- Running the tool, in a worker, in its box, one image at a time ----

let worker = null;
let running = null;
const waiting = [];
let jobs = 0;

function startWorker() {
  worker = new Worker('run.js');
  worker.onmessage = ({ data }) => running && data.id === running.id && running.receive(data);
}

// Runs `pindrel FILE NAME` on an image's bytes (a File, or bytes made here); NAME null is the
// name the command line gives the file. Resolves with the tool's status, output and message,
// the name it gives the file, and the decoded picture with its tile bytes.
function convert(source, fileName, arrayName) {
  return new Promise((resolve) => {
    waiting.push({ source, fileName, arrayName, resolve });
    next();
  });
}

// Drops the conversions not yet started.
function forget() {
  for (const job of waiting.splice(0)) {
    job.resolve(null);
  }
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

async function next() {
  if (running || waiting.length === 0) {
    return;
  }
  const job = waiting.shift();
  const id = ++jobs;
  running = { id, receive: () => {} };
  const bytes = await bytesOf(job.source);
  const started = { box: null, timer: null };
  const stop = (ending) => {
    clearTimeout(started.timer);
    running = null;
    job.resolve(ending);
    next();
  };
  const restart = () => {
    worker.terminate();
    startWorker();
  };
  // The tool's rule for processor time, counted here on the clock: a page cannot tell the
  // processor time of its worker. A decoding that goes beyond it is stopped.
  const watch = () => {
    clearTimeout(started.timer);
    started.timer = setTimeout(() => {
      restart();
      stop({ status: started.box.onCpuTime.status, out: new Uint8Array(),
             err: started.box.onCpuTime.message, defaultName: '', picture: null });
    }, started.box.milliseconds);
  };
  running.receive = (data) => {
    if (data.box) {
      started.box = data.box;
    } else if ('decoding' in data) {
      if (data.decoding && started.box) {
        watch();
      } else {
        clearTimeout(started.timer);
      }
    } else if (data.ending) {
      stop(data.ending);
    }
  };
  worker.postMessage({ id, bytes, fileName: job.fileName, arrayName: job.arrayName }, [bytes]);
}

// ---- The tiles ----

// The colour number of every pixel, from the tile bytes: 16 a tile, tiles in reading order,
// each row a byte of low bits then a byte of high bits, the leftmost pixel in bit 7.
function colourNumbers(tiles, width, height) {
  const colours = new Uint8Array(width * height);
  const across = width / 8;
  for (let tile = 0; tile * 16 < tiles.length; ++tile) {
    const tx = tile % across;
    const ty = Math.floor(tile / across);
    for (let row = 0; row < 8; ++row) {
      const low = tiles[tile * 16 + 2 * row];
      const high = tiles[tile * 16 + 2 * row + 1];
      for (let k = 0; k < 8; ++k) {
        const bit = 7 - k;
        colours[(ty * 8 + row) * width + tx * 8 + k] = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
      }
    }
  }
  return colours;
}

// The colour number of pixel p alone.
function colourAt(tiles, width, p) {
  const x = p % width;
  const y = Math.floor(p / width);
  const at = (Math.floor(y / 8) * (width / 8) + Math.floor(x / 8)) * 16 + 2 * (y % 8);
  const bit = 7 - (x % 8);
  return ((tiles[at] >> bit) & 1) | (((tiles[at + 1] >> bit) & 1) << 1);
}

// ---- Drawing ----

// The largest whole scale at which the picture fits the page (at least 1). (The window's
// width, not the page's: reading the page's would lay it out again first.)
function scaleFor(width) {
  const room = Math.min(window.innerWidth - 48, 768);
  return Math.max(1, Math.min(8, Math.floor(room / width)));
}

const packed = ([r, g, b]) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0; // RGBA in memory

// Draws pixels given as 32-bit RGBA words, each as a square of scale x scale.
function drawPacked(canvas, width, height, scale, words) {
  canvas.width = width * scale;
  canvas.height = height * scale;
  const context = canvas.getContext('2d');
  const image = context.createImageData(canvas.width, canvas.height);
  const out = new Uint32Array(image.data.buffer);
  for (let y = 0; y < height; ++y) {
    const row = out.subarray(y * scale * canvas.width, (y * scale + 1) * canvas.width);
    for (let x = 0, at = 0; x < width; ++x) {
      const word = words[y * width + x];
      for (let dx = 0; dx < scale; ++dx) {
        row[at++] = word;
      }
    }
    for (let dy = 1; dy < scale; ++dy) {
      out.copyWithin((y * scale + dy) * canvas.width, y * scale * canvas.width, (y * scale + 1) * canvas.width);
    }
  }
  context.putImageData(image, 0, 0);
}

const packedShades = shades.map(packed);
const packedMark = packed(mark);
// A refusal's picture: every unmarked grey in one colour, darker greys darker, so that the
// marked pixels stand out.
const packedFaded = Array.from({ length: 256 }, (_, g) => {
  const level = 72 + Math.round((g * 160) / 255);
  return packed([level, level, Math.min(255, level + 16)]);
});

function drawGrid(width, height, scale) {
  const canvas = ui.gridLines;
  canvas.width = width * scale;
  canvas.height = height * scale;
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!ui.grid.checked) {
    return;
  }
  context.fillStyle = 'rgba(230, 20, 120, 0.7)';
  for (let x = 8 * scale; x < canvas.width; x += 8 * scale) {
    context.fillRect(x, 0, 1, canvas.height);
  }
  for (let y = 8 * scale; y < canvas.height; y += 8 * scale) {
    context.fillRect(0, y, canvas.width, 1);
  }
}

// The picture, the pixels for which `marked(p, x, y)` holds in the mark colour.
function drawMarked(picture, marked) {
  const { width, height, grey } = picture;
  const words = new Uint32Array(width * height);
  for (let y = 0, p = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, ++p) {
      words[p] = marked(p, x, y) ? packedMark : packedFaded[grey[p]];
    }
  }
  drawPacked(ui.causePicture, width, height, scaleFor(width), words);
}

function swatch(rgb) {
  const span = document.createElement('span');
  span.className = 'swatch';
  span.style.background = `rgb(${rgb.join(',')})`;
  return span;
}

function count(n, one, many) {
  return `${n.toLocaleString('en')} ${n === 1 ? one : many}`;
}

// ---- The images ----

// Each image chosen, in the order chosen: its file, its row in the list, and its versions: the
// image as it came, then each mend of it, each with its conversion under the name the command
// line gives it. `at` is the version shown, `named` the conversion under a name typed for it.
const entries = [];
let shown = null;

function newEntry(file) {
  const row = document.createElement('tr');
  const choose = document.createElement('button');
  choose.type = 'button';
  choose.className = 'link';
  choose.textContent = file.name;
  const result = document.createElement('td');
  result.textContent = 'Converting…';
  const nameCell = document.createElement('td');
  nameCell.append(choose);
  row.append(nameCell, result);
  const entry = { file, row, result, versions: [], at: 0, named: null, typed: null };
  choose.addEventListener('click', () => show(entry));
  return entry;
}

const version = (entry) => entry.versions[entry.at];

// What the list says of a version: its size in tiles, or the tool's message.
function summary(v) {
  const { ending } = v;
  if (ending.status === 0 && ending.picture) {
    const { width, height } = ending.picture;
    return `${width / 8} × ${height / 8} tiles${v.mend ? ', mended' : ''}`;
  }
  return ending.err.trim() || `exit status ${ending.status}`;
}

function updateRow(entry) {
  entry.result.textContent = summary(version(entry));
  entry.row.classList.toggle('refused', version(entry).ending.status !== 0);
  ui.downloadAll.disabled = !entries.some((e) => e.versions.length > 0 && version(e).ending.status === 0);
}

async function take(files) {
  if (files.length === 0) {
    return;
  }
  forget();
  entries.splice(0, entries.length, ...files.map(newEntry));
  ui.images.replaceChildren(...entries.map((entry) => entry.row));
  ui.list.hidden = entries.length < 2;
  shown = null;
  document.body.dataset.state = 'converting';
  const all = entries.slice();
  await Promise.all(all.map(async (entry, i) => {
    const ending = await convert(entry.file, entry.file.name, null);
    if (ending === null || entries[i] !== entry) {
      return; // other images came meanwhile
    }
    entry.versions.push({ ending, fileName: entry.file.name, source: entry.file, mend: null, png: null });
    updateRow(entry);
    if (i === 0 && shown === null) {
      show(entry);
    }
  }));
  if (entries[0] === all[0]) {
    document.body.dataset.listed = String(all.length);
  }
}

// ---- Showing an image ----

function show(entry) {
  if (entry.versions.length === 0) {
    return;
  }
  shown = entry;
  for (const e of entries) {
    e.row.toggleAttribute('aria-current', e === entry);
  }
  const v = version(entry);
  ui.name.value = entry.typed ?? v.ending.defaultName;
  display(entry, entry.named ?? v.ending);
}

function display(entry, ending) {
  const v = version(entry);
  ui.alert.textContent = ending.status === 0 ? '' : ending.err;
  ui.result.hidden = true;
  ui.cause.hidden = true;
  ui.mended.hidden = v.mend === null;
  if (v.mend !== null) {
    ui.mendedText.textContent = v.mend;
  }
  if (ending.status === 0 && ending.picture) {
    showConversion(ending);
  } else if (ending.picture) {
    showCause(entry, ending.picture);
  }
  document.body.dataset.state = ending.status === 0 ? 'converted' : 'refused';
}

function showConversion(ending) {
  const { picture } = ending;
  const { width, height, tiles } = picture;
  const drawn = width * height <= maxDrawnPixels;
  const colours = drawn ? colourNumbers(tiles, width, height) : null;
  ui.preview.hidden = !drawn;
  ui.gridLines.hidden = !drawn;
  if (drawn) {
    const scale = scaleFor(width);
    const words = new Uint32Array(colours.length);
    for (let p = 0; p < colours.length; ++p) {
      words[p] = packedShades[colours[p]];
    }
    drawPacked(ui.preview, width, height, scale, words);
    drawGrid(width, height, scale);
  }
  const tileCount = tiles.length / 16;
  ui.facts.textContent = `${width} × ${height} pixels: ${width / 8} × ${height / 8} tiles, ` +
    `${count(tileCount, 'tile', 'tiles')}, ${count(tiles.length, 'byte', 'bytes')}.` +
    (drawn ? '' : ' Too many pixels to draw here.');
  const levels = greyLevels(picture);
  ui.legend.replaceChildren(...levels.map(({ grey, count: pixels }) => {
    const row = document.createElement('tr');
    // A level's colour, as the tiles hold its first pixel.
    const colour = colourAt(tiles, width, picture.grey.indexOf(grey));
    const cells = [[swatch([grey, grey, grey]), `${grey}`], [swatch(shades[colour]), `${colour}`], [null, `${pixels}`]];
    for (const [mark, words] of cells) {
      const cell = document.createElement('td');
      if (mark) {
        cell.append(mark);
      }
      cell.append(words);
      row.append(cell);
    }
    return row;
  }));
  if (ending.out.length <= maxShownText) {
    ui.array.value = new TextDecoder().decode(ending.out);
    ui.array.hidden = false;
    ui.copy.disabled = false;
  } else {
    ui.array.value = '';
    ui.array.hidden = true;
    ui.copy.disabled = true;
    ui.facts.textContent += ` The array is ${(ending.out.length / 2 ** 20).toFixed(0)} MiB of text, ` +
      'too much to show here: Download saves it.';
  }
  ui.result.hidden = false;
}

// The cause of a refusal, where the picture shows it, and the mends for it.
function showCause(entry, picture) {
  const { width, height } = picture;
  ui.levels.hidden = true;
  const edges = width % 8 !== 0 || height % 8 !== 0;
  ui.crop.hidden = !edges;
  ui.pad.hidden = !edges;
  if (edges) {
    const wholeWidth = width - (width % 8);
    const wholeHeight = height - (height % 8);
    const side = (size, what) => {
      const beyond = size % 8;
      return beyond === 0 ? '' : `The ${what} is ${size} pixels: ${beyond} beyond the last whole ` +
        `tile. Remove ${beyond}, or add ${8 - beyond} to make ${size - beyond + 8}. `;
    };
    ui.causeText.textContent = side(width, 'width') + side(height, 'height') +
      'The marked pixels are those beyond the last whole tile.';
    ui.crop.disabled = cropToTiles(picture) === null;
    ui.crop.title = ui.crop.disabled ? 'Smaller than a tile: nothing would be left.' : '';
    drawMarked(picture, (p, x, y) => x >= wholeWidth || y >= wholeHeight);
  } else if (greyLevels(picture).length > 4) {
    showLevels(entry, picture);
  } else {
    ui.cause.hidden = true;
    return;
  }
  ui.cause.hidden = false;
}

// The grey levels of a picture with more than four: a control for each, the rarest first,
// ticked for the levels mended away (at first all but the four most common). Of many levels,
// the rarest and the four kept have controls, and the rest, between them, are summed up and
// mended away.
function showLevels(entry, picture) {
  const levels = greyLevels(picture);
  const kept = new Set(commonLevels(levels));
  const rarestFirst = [...levels].sort((a, b) => a.count - b.count || a.grey - b.grey);
  const rarest = rarestFirst.filter((l) => !kept.has(l.grey)).slice(0, maxLevelControls - kept.size);
  const controlled = new Set([...rarest, ...levels.filter((l) => kept.has(l.grey))]);
  const rest = rarestFirst.filter((l) => !controlled.has(l));
  ui.causeText.textContent = `The image has ${levels.length} grey levels; at most 4 fit. ` +
    'Mending keeps four and moves every pixel of the others to the nearest kept grey.';
  ui.levelList.replaceChildren(...rarestFirst.filter((l) => controlled.has(l)).map(({ grey, count: pixels }) => {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = grey;
    box.checked = !kept.has(grey);
    box.addEventListener('change', () => markLevels(picture, rest));
    label.append(box, ` grey ${grey}: ${count(pixels, 'pixel', 'pixels')}`);
    return label;
  }));
  ui.levelRest.textContent = rest.length === 0 ? '' :
    `And ${count(rest.length, 'more level', 'more levels')}, ` +
    `${count(rest.reduce((sum, l) => sum + l.count, 0), 'pixel', 'pixels')}, mended away.`;
  ui.levels.hidden = false;
  markLevels(picture, rest);
}

// The levels kept: those not ticked, and not summed up.
function keptLevels() {
  return [...ui.levelList.querySelectorAll('input:not(:checked)')].map((box) => Number(box.value));
}

function markLevels(picture, rest) {
  const away = new Set([...ui.levelList.querySelectorAll('input:checked')].map((box) => Number(box.value)));
  for (const level of rest) {
    away.add(level.grey);
  }
  const kept = keptLevels().length;
  ui.mendGreys.disabled = kept < 1 || kept > 4;
  ui.mendGreys.title = ui.mendGreys.disabled ? 'Keep from one to four greys: untick them.' : '';
  drawMarked(picture, (p) => away.has(picture.grey[p]));
}

// ---- Mending ----

// The mended picture, as the PNG of 8-bit greys the artist can keep, converted as the command
// line converts that file; shown, with the way back to the original.
async function mend(entry, picture, description) {
  const from = version(entry);
  const png = greyPng(picture);
  const fileName = `${from.fileName.replace(/\.[^./\\]*$/, '')}.png`;
  document.body.dataset.state = 'converting';
  const ending = await convert(png, fileName, null);
  if (ending === null || !entries.includes(entry)) {
    return;
  }
  entry.versions.splice(entry.at + 1, Infinity, { ending, fileName, source: png, mend: description, png });
  entry.at = entry.versions.length - 1;
  entry.named = null;
  updateRow(entry);
  if (shown === entry) {
    if (entry.typed !== null) {
      await rename(entry, entry.typed);
    } else {
      show(entry);
    }
  }
}

function describeGreys(picture, kept, mended) {
  const moves = new Map();
  for (let p = 0; p < picture.grey.length; ++p) {
    const [from, to] = [picture.grey[p], mended.grey[p]];
    if (from !== to) {
      const move = moves.get(from) ?? { to, pixels: 0 };
      ++move.pixels;
      moves.set(from, move);
    }
  }
  const listed = [...moves].sort((a, b) => b[0] - a[0]).slice(0, 8)
    .map(([from, { to, pixels }]) => `grey ${from} to ${to} (${count(pixels, 'pixel', 'pixels')})`);
  const more = moves.size > listed.length ? `, and ${moves.size - listed.length} more levels` : '';
  return `Mended the greys: kept ${[...kept].sort((a, b) => b - a).join(', ')}; moved ` +
    `${listed.join(', ')}${more}.`;
}

ui.mendGreys.addEventListener('click', () => {
  const entry = shown;
  const { picture } = version(entry).ending;
  const kept = keptLevels();
  const mended = mendGreys(picture, kept);
  mend(entry, mended, describeGreys(picture, kept, mended));
});

ui.crop.addEventListener('click', () => {
  const entry = shown;
  const { picture } = version(entry).ending;
  const cropped = cropToTiles(picture);
  mend(entry, cropped, `Cropped to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${cropped.width} × ${cropped.height}, dropping ${picture.width - cropped.width} columns at ` +
    `the right and ${picture.height - cropped.height} rows at the bottom.`);
});

ui.pad.addEventListener('click', () => {
  const entry = shown;
  const { picture } = version(entry).ending;
  const padded = padToTiles(picture);
  mend(entry, padded, `Padded to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${padded.width} × ${padded.height}, adding ${padded.width - picture.width} columns at the ` +
    `right and ${padded.height - picture.height} rows at the bottom in grey ` +
    `${greyLevels(picture)[0].grey}, the brightest.`);
});

ui.original.addEventListener('click', () => {
  shown.at = 0;
  shown.named = null;
  updateRow(shown);
  if (shown.typed !== null) {
    rename(shown, shown.typed);
  } else {
    show(shown);
  }
});

ui.downloadImage.addEventListener('click', () => save(version(shown).png, version(shown).fileName, 'image/png'));

// ---- The name, copy and download ----

// The shown version converted under a typed name (an empty one too, as the tool takes it).
async function rename(entry, name) {
  entry.typed = name === version(entry).ending.defaultName ? null : name;
  const at = entry.at;
  const v = version(entry);
  const ending = entry.typed === null ? null : await convert(v.source, v.fileName, name);
  if (shown !== entry || entry.at !== at || (entry.typed ?? v.ending.defaultName) !== name) {
    return; // another image, version or name came meanwhile
  }
  entry.named = ending;
  display(entry, ending ?? v.ending);
}

let editing = null;
ui.name.addEventListener('input', () => {
  clearTimeout(editing);
  const entry = shown;
  const name = ui.name.value;
  if (entry) {
    document.body.dataset.state = 'converting';
    editing = setTimeout(() => rename(entry, name), 150);
  }
});

ui.grid.addEventListener('change', () => {
  const ending = shown && (shown.named ?? version(shown).ending);
  if (ending && ending.status === 0) {
    drawGrid(ending.picture.width, ending.picture.height, ui.preview.width / ending.picture.width);
  }
});

function save(bytes, fileName, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The clipboard, where the page may reach it (a page served over https, or from this
// computer); else the text selected for a copy by hand, or by the browser's own command.
ui.copy.addEventListener('click', async () => {
  let said = 'Copied.';
  try {
    await navigator.clipboard.writeText(ui.array.value);
  } catch {
    ui.array.focus();
    ui.array.select();
    if (!document.execCommand('copy')) {
      said = 'This page cannot reach the clipboard here (it is served over plain http): the ' +
        'array is selected, to copy by hand.';
    }
  }
  ui.copied.textContent = said;
  setTimeout(() => { ui.copied.textContent = ''; }, said === 'Copied.' ? 2000 : 8000);
});

// Saved as NAME.c, the array's name; for an empty one, the name the command line gives the file.
ui.download.addEventListener('click', () => {
  const ending = shown.named ?? version(shown).ending;
  save(ending.out, `${ui.name.value || ending.defaultName}.c`, 'text/x-c');
});

// One zip of a NAME.c for every image converted (as shown: mended, if it was), NAME the one the
// command line gives its file; the refused are left out, and the list says why.
ui.downloadAll.addEventListener('click', () => {
  const members = {};
  for (const entry of entries) {
    const ending = entry.versions.length > 0 ? version(entry).ending : null;
    if (ending && ending.status === 0) {
      let name = `${ending.defaultName}.c`;
      for (let n = 2; name in members; ++n) {
        name = `${ending.defaultName}-${n}.c`;
      }
      members[name] = ending.out;
    }
  }
  save(fflate.zipSync(members, { level: 9 }), 'pindrel-tiles.zip', 'application/zip');
});

// ---- Choosing, dropping and pasting ----

ui.image.addEventListener('change', () => take([...ui.image.files]));

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  take([...event.dataTransfer.files]);
});
document.addEventListener('paste', (event) => {
  const pasted = [...event.clipboardData.files];
  if (pasted.length > 0) {
    event.preventDefault();
    take(pasted);
  }
});

startWorker();
document.body.dataset.state = 'ready';
