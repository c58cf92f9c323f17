// The page: an image in (chosen, dropped or pasted), the tool's array out, and a look at it as
// the Game Boy shows it; or the tool's message, and a picture of the cause. The conversion
// runs off this thread, in run.js, with the tool's own module; this thread keeps its box.
'use strict';

// The Game Boy's four shades, colour 0 the lightest.
const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];
const mark = [230, 20, 120];

const $ = (id) => document.getElementById(id);
const ui = {
  image: $('image'),
  name: $('name'),
  alert: $('alert'),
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
  levels: $('levels'),
  levelList: $('level-list'),
  causePicture: $('cause-picture'),
};

// The image being converted, and the last conversion shown.
let file = null;
let shown = null;

// ---- Running the tool, in a worker, in its box ----

let worker = null;
let job = null;

function startWorker() {
  worker = new Worker('run.js');
  worker.onmessage = ({ data }) => job && job.receive(data);
}

// Runs `pindrel FILE [NAME]` on the image's bytes; resolves with the tool's status, output
// and message, and the decoded picture. A newer run replaces an older one.
function convert(bytes, fileName, arrayName) {
  if (job) {
    job.cancel();
  }
  return new Promise((resolve) => {
    const started = { tool: null, box: null, decoding: false, timer: null };
    const stop = (ending) => {
      clearTimeout(started.timer);
      job = null;
      resolve(ending);
    };
    // The tool's rule for processor time, counted here on the clock: a page cannot tell the
    // processor time of its worker. A decoding that goes beyond it is stopped.
    const watch = () => {
      clearTimeout(started.timer);
      started.timer = setTimeout(() => {
        worker.terminate();
        startWorker();
        stop({ status: started.box.onCpuTime.status, out: new Uint8Array(),
               err: started.box.onCpuTime.message, picture: null });
      }, started.box.milliseconds);
    };
    job = {
      receive(data) {
        if (data.box) {
          started.box = data.box;
        } else if ('decoding' in data) {
          started.decoding = data.decoding;
          if (data.decoding && started.box) {
            watch();
          } else {
            clearTimeout(started.timer);
          }
        } else if (data.tool) {
          started.tool = data.tool;
        } else if ('picture' in data) {
          stop({ ...started.tool, picture: data.picture });
        } else if (data.trap) {
          // A trap while decoding ends the run as the tool's box ends it.
          const box = started.box;
          const fault = started.decoding && box ? box.onFault : { status: 70, message: `pindrel: ${data.trap}\n` };
          worker.terminate();
          startWorker();
          stop({ status: fault.status, out: new Uint8Array(), err: fault.message, picture: null });
        }
      },
      cancel() {
        clearTimeout(started.timer);
        worker.terminate();
        startWorker();
        job = null;
      },
    };
    worker.postMessage({ bytes, fileName, arrayName });
  });
}

// ---- Reading the array back ----

// The array's values, as the text lists them: each "0x" and two upper-case hex digits.
function arrayValues(text) {
  const digit = (code) => (code <= 57 ? code - 48 : code - 55);
  const values = [];
  for (let at = text.indexOf('0x'); at !== -1; at = text.indexOf('0x', at + 4)) {
    values.push((digit(text.charCodeAt(at + 2)) << 4) | digit(text.charCodeAt(at + 3)));
  }
  return values;
}

// The colour number of every pixel, from the tiles: 16 bytes a tile, tiles in reading order,
// each row a byte of low bits then a byte of high bits, the leftmost pixel in bit 7.
function colourNumbers(values, width, height) {
  const colours = new Uint8Array(width * height);
  const across = width / 8;
  for (let tile = 0; tile * 16 < values.length; ++tile) {
    const tx = tile % across;
    const ty = Math.floor(tile / across);
    for (let row = 0; row < 8; ++row) {
      const low = values[tile * 16 + 2 * row];
      const high = values[tile * 16 + 2 * row + 1];
      for (let k = 0; k < 8; ++k) {
        const bit = 7 - k;
        colours[(ty * 8 + row) * width + tx * 8 + k] = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
      }
    }
  }
  return colours;
}

// The array's name, from its first line.
function arrayName(text) {
  const match = /^const unsigned char (.*)\[\] = \{\n/.exec(text);
  return match ? match[1] : '';
}

// ---- Drawing ----

// The largest whole scale at which the picture fits the page (at least 1). (The window's
// width, not the page's: reading the page's would lay it out again first.)
function scaleFor(width) {
  const room = Math.min(window.innerWidth - 48, 768);
  return Math.max(1, Math.min(8, Math.floor(room / width)));
}

// Draws width x height pixels, each colour([r, g, b]) as a square of scale x scale.
function draw(canvas, width, height, scale, colour) {
  const indices = new Uint32Array(width * height);
  for (let y = 0, p = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, ++p) {
      const [r, g, b] = colour(p, x, y);
      const packed = (255 << 24) | (b << 16) | (g << 8) | r; // RGBA in memory, little-endian
      indices[p] = packed;
    }
  }
  drawPacked(canvas, width, height, scale, indices);
}

// Draws pixels given as 32-bit RGBA words (in the machine's order, which canvases share).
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

const packedShades = shades.map(([r, g, b]) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0);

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

// How many pixels hold each grey, brightest first.
function greyLevels(picture) {
  const counts = new Array(256).fill(0);
  for (const g of picture.grey) {
    ++counts[g];
  }
  const levels = [];
  for (let g = 255; g >= 0; --g) {
    if (counts[g] > 0) {
      levels.push({ grey: g, count: counts[g] });
    }
  }
  return levels;
}

function showConversion(picture, text) {
  const { width, height } = picture;
  const values = arrayValues(text);
  const colours = colourNumbers(values, width, height);
  const scale = scaleFor(width);
  const words = new Uint32Array(colours.length);
  for (let p = 0; p < colours.length; ++p) {
    words[p] = packedShades[colours[p]];
  }
  drawPacked(ui.preview, width, height, scale, words);
  drawGrid(width, height, scale);
  const tiles = values.length / 16;
  ui.facts.textContent = `${width} × ${height} pixels: ${width / 8} × ${height / 8} tiles, ` +
    `${tiles} ${tiles === 1 ? 'tile' : 'tiles'}, ${values.length} bytes.`;
  ui.legend.replaceChildren(...greyLevels(picture).map(({ grey, count }) => {
    const colour = colours[picture.grey.indexOf(grey)];
    const row = document.createElement('tr');
    const swatch = (rgb) => {
      const span = document.createElement('span');
      span.className = 'swatch';
      span.style.background = `rgb(${rgb.join(',')})`;
      return span;
    };
    const cells = [[swatch([grey, grey, grey]), `${grey}`], [swatch(shades[colour]), `${colour}`], [null, `${count}`]];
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
  ui.array.value = text;
  ui.result.hidden = false;
}

// The cause of a refusal, where the picture shows it.
function showCause(picture) {
  const { width, height } = picture;
  const scale = scaleFor(width);
  const levels = greyLevels(picture);
  ui.levels.hidden = true;
  if (width % 8 !== 0 || height % 8 !== 0) {
    const wholeWidth = width - (width % 8);
    const wholeHeight = height - (height % 8);
    const side = (size, what) => {
      const beyond = size % 8;
      return beyond === 0 ? '' : `The ${what} is ${size} pixels: ${beyond} beyond the last whole ` +
        `tile. Remove ${beyond}, or add ${8 - beyond} to make ${size - beyond + 8}. `;
    };
    ui.causeText.textContent = side(width, 'width') + side(height, 'height') +
      'The marked pixels are those beyond the last whole tile.';
    draw(ui.causePicture, width, height, scale, (p, x, y) => {
      const g = picture.grey[p];
      // Tinted, so that the pixels still show through.
      return x >= wholeWidth || y >= wholeHeight ? mark.map((m) => Math.round((m + g) / 2)) : [g, g, g];
    });
  } else if (levels.length > 4) {
    // The rarest levels, likely strays, are ticked first: all but the four most common.
    const common = new Set([...levels].sort((a, b) => b.count - a.count).slice(0, 4).map((l) => l.grey));
    ui.causeText.textContent = `The image has ${levels.length} grey levels; at most 4 fit. ` +
      'Pixels of the ticked levels are marked.';
    ui.levelList.replaceChildren(...[...levels].sort((a, b) => a.count - b.count).map(({ grey, count }) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.value = grey;
      box.checked = !common.has(grey);
      box.addEventListener('change', () => drawLevels(picture, scale));
      label.append(box, ` grey ${grey}: ${count} ${count === 1 ? 'pixel' : 'pixels'}`);
      return label;
    }));
    ui.levels.hidden = false;
    drawLevels(picture, scale);
  } else {
    ui.cause.hidden = true;
    return;
  }
  ui.cause.hidden = false;
}

function drawLevels(picture, scale) {
  const ticked = new Set([...ui.levelList.querySelectorAll('input:checked')].map((box) => Number(box.value)));
  draw(ui.causePicture, picture.width, picture.height, scale, (p) => {
    const g = picture.grey[p];
    // Other pixels are faded, so that the marked ones stand out.
    return ticked.has(g) ? mark : [Math.round(128 + g / 2), Math.round(128 + g / 2), Math.round(128 + g / 2)];
  });
}

// ---- The flow ----

async function run(arrayNameWanted) {
  if (!file) {
    return;
  }
  const { name: fileName, bytes } = file;
  // With no name, the tool names the array after the file; but a file called "info" or
  // "help" would ask it for its help text, so those are named by the same rule here.
  const keyword = fileName === 'info' || fileName === 'help';
  const name = arrayNameWanted ?? (keyword ? `${fileName}_tiles` : null);
  const ending = await convert(bytes.slice(0), fileName, name);
  if (file === null || file.bytes !== bytes) {
    return; // another image came meanwhile
  }
  const text = new TextDecoder().decode(ending.out);
  shown = { ...ending, text, fileName };
  ui.alert.textContent = ending.status === 0 ? '' : ending.err;
  ui.result.hidden = true;
  ui.cause.hidden = true;
  if (ending.status === 0) {
    if (arrayNameWanted === undefined) {
      ui.name.value = arrayName(text);
    }
    showConversion(ending.picture, text);
  } else if (ending.picture) {
    showCause(ending.picture);
  }
  document.body.dataset.state = ending.status === 0 ? 'converted' : 'refused';
}

async function take(chosen) {
  if (!chosen) {
    return;
  }
  file = { name: chosen.name, bytes: new Uint8Array(await chosen.arrayBuffer()).buffer };
  document.body.dataset.state = 'converting';
  await run(undefined);
}

ui.image.addEventListener('change', () => take(ui.image.files[0]));

let editing = null;
ui.name.addEventListener('input', () => {
  clearTimeout(editing);
  editing = setTimeout(() => run(ui.name.value), 150);
});

ui.grid.addEventListener('change', () => {
  if (shown && shown.status === 0) {
    drawGrid(shown.picture.width, shown.picture.height, ui.preview.width / shown.picture.width);
  }
});

ui.copy.addEventListener('click', async () => {
  await navigator.clipboard.writeText(ui.array.value);
  ui.copied.textContent = 'Copied.';
  setTimeout(() => { ui.copied.textContent = ''; }, 2000);
});

ui.download.addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([shown.out], { type: 'text/x-c' }));
  link.download = `${arrayName(shown.text)}.c`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  take(event.dataTransfer.files[0]);
});
document.addEventListener('paste', (event) => {
  const pasted = [...event.clipboardData.files];
  if (pasted.length > 0) {
    event.preventDefault();
    take(pasted[0]);
  }
});

startWorker();
document.body.dataset.state = 'ready';
