// What every part of the page's drawing shares: the element by id, text and canvases changed
// only where what they show has changed, words of pixels drawn, a swatch, the room a picture
// has, and values kept with the picture they were made of.
import { count } from './mend.js';

// An element of the page, by its id.
export const $ = (id) => document.getElementById(id);
// The most array text the page shows, and the largest picture it draws; beyond, it says so.
export const maxShownText = 16 * 2 ** 20;
// Beyond this much text, the browser takes most of a second to lay the box of text out: it waits
// until asked for (Copy and Download do not need it).
export const maxLaidOutText = 256 * 2 ** 10;
export const maxDrawnPixels = 4096 * 4096;

// Whether `element` was last drawn from other inputs than these; it keeps these from now.
export function changed(element, ...inputs) {
  const last = element.drawnFrom;
  if (last && last.length === inputs.length && last.every((x, i) => x === inputs[i])) {
    return false;
  }
  element.drawnFrom = inputs;
  return true;
}

// Drawing that can wait: an element drawn again only where what it shows has changed (as
// `changed` says), each in a task of its own after the render that asked for it, in the order
// asked, so that no task of the page runs long (drawing a large picture takes tens of
// milliseconds, a render several such). Work asked for an element again before it ran replaces
// the old. Once all is drawn, `whenDrawn` is called (render.js renders again: the page says
// then that it has drawn).
const waiting = new Map();
let due = false;
let whenDrawn = () => {};
export function drawLater(element, inputs, work) {
  if (!changed(element, ...inputs)) {
    return;
  }
  waiting.set(element, work);
  if (!due) {
    due = true;
    setTimeout(drawNext, 0);
  }
}
function drawNext() {
  due = false;
  const next = waiting.entries().next();
  if (!next.done) {
    const [element, work] = next.value;
    waiting.delete(element);
    work();
  }
  if (waiting.size > 0) {
    due = true;
    setTimeout(drawNext, 0);
  } else {
    whenDrawn();
  }
}
// Whether drawing waits.
export const drawing = () => waiting.size > 0;
export function onceDrawn(callback) {
  whenDrawn = callback;
}

export function setText(element, text) {
  if (element.textContent !== text) {
    element.textContent = text;
  }
}

export const plural = (n, one, many) => count(n, one, many);

// Draws pixels given as 32-bit RGBA words, each as a square of scale x scale.
export function drawWords(canvas, width, height, scale, words) {
  canvas.width = width * scale;
  canvas.height = height * scale;
  const context = canvas.getContext('2d');
  const image = context.createImageData(canvas.width, canvas.height);
  const out = new Uint32Array(image.data.buffer);
  if (scale === 1) {
    out.set(words);
  } else {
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
  }
  context.putImageData(image, 0, 0);
}

// The room a picture has across: the pane the image is shown in (never hidden), at most 768.
export const across = () => $('details').clientWidth || window.innerWidth - 48;
export const room = () => Math.min(across(), 768);

export function swatch(rgb) {
  const span = document.createElement('span');
  span.className = 'swatch';
  span.style.background = `rgb(${rgb.join(',')})`;
  return span;
}

// What `make()` gives for a picture, kept with it while `key` (the options it depends on) stays.
export function keptWith(cache, picture, key, make) {
  const known = cache.get(picture);
  if (known && known.key === key) {
    return known.value;
  }
  const value = make();
  cache.set(picture, { key, value });
  return value;
}
