// The pictures, as they are and as the Game Boy shows them, in step: zoomed, moved or split,
// in colour as a Game Boy Color or a Game Boy shows them; over them the 8 x 8 grid, each
// cell's numbers, the tiles past the memory and a sprite sheet's frames and pivots.
import { cellSources, colourScene, wordOfColour, wordsOfColours } from './colour.js';
import { effectiveOptions, tileMemory } from './derive.js';
import { $, changed, drawLater, drawWords, keptWith, maxDrawnPixels, setText } from './draw.js';
import { nearestKept } from './mend.js';
import { drawSheet, sheetLayout, undrawn } from './sprites.js';
import {
  cellNumbers, coloursOfGreys, packedGreys, packedNone, packedShades, sceneColours, shadesFor, wordsOf,
} from './tiles.js';
import { gap, placement, zoomLabel } from './view.js';

// ---- The pictures: as they are and as the Game Boy shows them, in step ----

// Every pixel's word of a picture as it is: its grey (its colour, where read in colour) at its
// alpha, so that a partly see-through pixel is drawn blended over what lies behind.
function asItIs(picture) {
  const words = picture.colours ? wordsOfColours(picture.colours) : wordsOf(picture.grey, packedGreys);
  if (picture.alpha) {
    picture.alpha.forEach((a, p) => {
      words[p] = ((words[p] & 0x00ffffff) | (a << 24)) >>> 0;
    });
  }
  return words;
}


// The scene the tile bytes make, for the form it was made in: the preview and the legend both
// read it.
const scenes = new WeakMap();
export const sceneOf = (picture, form) => keptWith(scenes, picture,
  `${form.map}|${form.firstTile}|${form.tallSprites}|${form.oneBit}`, () => sceneColours(picture, form));

// Colours drawn back from sprites as words of the shades, nothing where no sprite draws (a
// Uint32Array: the bytes' own map would cut each word to a byte).
const spriteWords = (colours, table) => Uint32Array.from(colours, (c) => (c === undrawn ? packedNone : table[c]));

// Sprites drawn back (drawFrame's values) as words: in colour, through their palettes on a
// Game Boy Color; on a Game Boy, the colour numbers in its shades.
export function spriteWordsOn(colours, picture, form, device) {
  if (!form.cgb || device === 'dmg') {
    const table = shadesFor({ ...form, oneBit: form.oneBit && !form.cgb });
    return form.cgb ? Uint32Array.from(colours, (c) => (c === undrawn ? packedNone : table[c & 3])) : spriteWords(colours, table);
  }
  return Uint32Array.from(colours, (c) => (c === undrawn ? packedNone : wordOfColour(picture.palettes[c])));
}

// What the Game Boy shows of a conversion: the scene drawn from the tile bytes, or a sprite
// sheet's frames drawn back from their tables, in its shades; in colour, as a Game Boy Color
// shows it through the palettes and attributes, or as a Game Boy shows the same bytes
// (`device`: 'cgb' or 'dmg').
export function asShown(picture, form, device = 'cgb') {
  if (form.metasprites && picture.frames) {
    return spriteWordsOn(drawSheet(picture, sheetLayout(form), form), picture, form, device);
  }
  if (form.cgb && device !== 'dmg') {
    return colourScene(picture, form);
  }
  return wordsOf(sceneOf(picture, form), shadesFor(form));
}

// A refused picture mended to the kept greys, in the Game Boy's shades.
export function asMended(picture, kept, options) {
  const nearest = nearestKept(kept);
  const colours = coloursOfGreys(kept);
  const first = options.transparent ? 1 : 0;
  const table = Array.from({ length: 256 }, (_, g) => packedShades[Math.min(3, first + colours[nearest[g]])]);
  const words = wordsOf(picture.grey, table);
  if (options.transparent && picture.alpha) {
    picture.alpha.forEach((a, p) => {
      if (a === 0) {
        words[p] = packedNone;
      }
    });
  }
  return words;
}

// Partly see-through pixels made see-through or opaque at a threshold.
export function asThresholded(picture, threshold) {
  const words = wordsOf(picture.grey, packedGreys);
  picture.alpha.forEach((a, p) => {
    if (a < threshold) {
      words[p] = packedNone;
    }
  });
  return words;
}

export function renderViewer(state, entry, picture, after, kind) {
  const shown = Boolean(picture && after) && picture.width * picture.height <= maxDrawnPixels;
  $('viewer-part').hidden = !shown;
  if (!shown) {
    return;
  }
  const { view } = state;
  const before = $('before');
  const afterCanvas = $('after');
  drawLater(before, [picture], () => drawWords(before, picture.width, picture.height, 1, asItIs(picture)));
  drawLater(afterCanvas, after.from, () => drawWords(afterCanvas, picture.width, picture.height, 1, after.words()));
  setText($('after-caption'), after.caption);
  afterCanvas.setAttribute('aria-label', after.caption);
  // Where both lie: the same zoom and place, side by side or one over the other, split.
  const viewer = $('viewer');
  viewer.classList.toggle('split', view.mode === 'split');
  $('view-side').setAttribute('aria-pressed', String(view.mode === 'side'));
  $('view-split').setAttribute('aria-pressed', String(view.mode === 'split'));
  const pane = { width: viewer.clientWidth, height: viewer.clientHeight };
  const p = placement(view, picture, pane);
  for (const canvas of [before, afterCanvas]) {
    canvas.style.transform = `translate(${p.x}px, ${p.y}px) scale(${p.zoom})`;
  }
  const half = view.mode === 'side' ? p.width : 0;
  $('pane-before').style.width = view.mode === 'side' ? `${p.width}px` : '100%';
  $('pane-after').style.width = view.mode === 'side' ? `${p.width}px` : '100%';
  $('pane-after').style.left = view.mode === 'side' ? `${half + gap}px` : '0';
  $('pane-after').style.clipPath = view.mode === 'split' ? `inset(0 0 0 ${(view.split * 100).toFixed(2)}%)` : 'none';
  const handle = $('split-handle');
  handle.hidden = view.mode !== 'split';
  handle.style.left = `${(view.split * 100).toFixed(2)}%`;
  handle.setAttribute('aria-valuenow', String(Math.round(view.split * 100)));
  setText($('zoom-level'), zoomLabel(p.zoom));
  $('grid').checked = view.grid;
  $('numbers').checked = view.numbers;
  const colour = kind === 'converted' && effectiveOptions(entry.options).cgb;
  $('sheet-hint').hidden = !(kind === 'converted' && effectiveOptions(entry.options).metasprites);
  $('device-choice').hidden = !colour;
  $('attributes-choice').hidden = !colour || effectiveOptions(entry.options).metasprites;
  $('device-cgb').setAttribute('aria-pressed', String(view.device === 'cgb'));
  $('device-dmg').setAttribute('aria-pressed', String(view.device === 'dmg'));
  $('show-attributes').checked = view.attributes;
  // Numbers over the cells need room to be read: said, where asked for and too small.
  const asked = view.numbers || (colour && view.attributes);
  setText($('numbers-hint'), asked && 8 * p.zoom < cellTextZoom * 8
    ? `Numbers show over the cells from ${cellTextZoom}× (now ${zoomLabel(p.zoom)}): zoom in to read them.` : '');
  drawOverlay(state, entry, picture, pane, p, kind);
}

// The zoom from which a cell has room for its numbers.
const cellTextZoom = 3;

// What is written over a cell: its tile's number, and in colour (where asked) its palette, its
// bank and flips ("p2 b1 ↔↕").
function cellTexts(numbers, sources, view) {
  return (cell) => [
    ...(view.numbers && numbers ? [String(numbers[cell])] : []),
    ...(view.attributes && sources ? [`p${sources[cell].palette}${sources[cell].bank ? ' b1' : ''}` +
      `${sources[cell].flipX ? ' ↔' : ''}${sources[cell].flipY ? ' ↕' : ''}`] : []),
  ].join(' ');
}

// Over the pictures, in the screen's own pixels: the 8 x 8 grid, each tile's number, the cells
// whose tile lies past the Game Boy's tile memory, and a sprite sheet's frames and pivots.
function drawOverlay(state, entry, picture, pane, p, kind) {
  const overlay = $('overlay');
  const form = effectiveOptions(state.sheetDrag ?? entry.options);
  const numbers = kind === 'converted' ? cellNumbersOf(picture, form) : null;
  const sources = kind === 'converted' && form.cgb && !form.metasprites && picture.attributes ? cellSourcesOf(picture, form) : null;
  if (!changed(overlay, picture, pane.width, pane.height, p.zoom, p.x, p.y, state.view.mode, state.view.split,
    state.view.grid, state.view.numbers, state.view.attributes, numbers, sources, state.sheetDrag, kind)) {
    return;
  }
  const textOf = cellTexts(numbers, sources, state.view);
  const ratio = window.devicePixelRatio || 1;
  overlay.width = Math.round(pane.width * ratio);
  overlay.height = Math.round(pane.height * ratio);
  const context = overlay.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, pane.width, pane.height);
  const origins = state.view.mode === 'side' ? [0, p.width + gap] : [0];
  const cells = { across: picture.width / 8, down: picture.height / 8 };
  // The cells in sight, and where a cell lies on the screen.
  const firstCell = (offset, size) => Math.max(0, Math.floor(-offset / (8 * p.zoom)));
  const lastCell = (offset, size, count) => Math.min(count, Math.ceil((size - offset) / (8 * p.zoom)));
  for (const origin of origins) {
    context.save();
    context.beginPath();
    context.rect(origin, 0, p.width, p.height);
    context.clip();
    const left = origin + p.x;
    const top = p.y;
    const [x0, x1] = [firstCell(p.x, p.width), lastCell(p.x, p.width, cells.across)];
    const [y0, y1] = [firstCell(p.y, p.height), lastCell(p.y, p.height, cells.down)];
    // Cells past the tile memory, outlined, their colours left as they are to be seen.
    if (numbers) {
      context.strokeStyle = 'rgba(230, 20, 120, 0.9)';
      context.lineWidth = 2;
      // A run of such cells along a row in one rectangle.
      for (let ty = y0; ty < y1; ++ty) {
        for (let tx = x0; tx < x1; ++tx) {
          if (numbers[ty * cells.across + tx] >= tileMemory.all) {
            let end = tx + 1;
            while (end < x1 && numbers[ty * cells.across + end] >= tileMemory.all) {
              ++end;
            }
            context.strokeRect(left + tx * 8 * p.zoom + 1, top + ty * 8 * p.zoom + 1,
              (end - tx) * 8 * p.zoom - 2, 8 * p.zoom - 2);
            tx = end;
          }
        }
      }
    }
    if (state.view.grid && 8 * p.zoom >= 4) {
      context.fillStyle = 'rgba(230, 20, 120, 0.7)';
      for (let tx = Math.max(1, x0); tx <= x1; ++tx) {
        context.fillRect(Math.round(left + tx * 8 * p.zoom), top, 1, picture.height * p.zoom);
      }
      for (let ty = Math.max(1, y0); ty <= y1; ++ty) {
        context.fillRect(left, Math.round(top + ty * 8 * p.zoom), picture.width * p.zoom, 1);
      }
    }
    if (((state.view.numbers && numbers) || (state.view.attributes && sources)) && p.zoom >= cellTextZoom) {
      const size = Math.min(12, Math.floor(8 * p.zoom / 2.2));
      context.font = `${size}px ui-monospace, monospace`;
      context.textBaseline = 'top';
      for (let ty = y0; ty < y1; ++ty) {
        for (let tx = x0; tx < x1; ++tx) {
          const text = textOf(ty * cells.across + tx);
          const x = left + tx * 8 * p.zoom + 1;
          const y = top + ty * 8 * p.zoom + 1;
          context.fillStyle = 'rgba(0, 0, 0, 0.7)';
          context.fillRect(x, y, context.measureText(text).width + 2, size + 2);
          context.fillStyle = '#fff';
          context.fillText(text, x + 1, y + 1);
        }
      }
    }
    if (form.metasprites) {
      drawFrames(context, picture, sheetLayout(form), left, top, p.zoom);
    }
    context.restore();
  }
}

// A sprite sheet's frames outlined, the first's edges stronger (drag them to size the frames),
// and each frame's pivot, a cross (drag it to move the pivot).
function drawFrames(context, picture, layout, left, top, zoom) {
  if (!(layout.width > 0 && layout.height > 0)) {
    return;
  }
  context.strokeStyle = 'rgba(40, 110, 220, 0.9)';
  context.lineWidth = 1;
  for (let y = 0; y < picture.height; y += layout.height) {
    for (let x = 0; x < picture.width; x += layout.width) {
      context.strokeRect(left + x * zoom + 0.5, top + y * zoom + 0.5, layout.width * zoom, layout.height * zoom);
      // The pivot: a ringed cross, light around dark, to be seen over any art.
      const px = left + (x + layout.pivotX) * zoom;
      const py = top + (y + layout.pivotY) * zoom;
      for (const [style, width] of [['rgba(255, 255, 255, 0.9)', 4], ['rgba(40, 110, 220, 1)', 2]]) {
        context.strokeStyle = style;
        context.lineWidth = width;
        context.beginPath();
        context.arc(px, py, 7, 0, 2 * Math.PI);
        context.moveTo(px - 11, py);
        context.lineTo(px + 11, py);
        context.moveTo(px, py - 11);
        context.lineTo(px, py + 11);
        context.stroke();
      }
      context.strokeStyle = 'rgba(40, 110, 220, 0.9)';
      context.lineWidth = 1;
    }
  }
  context.lineWidth = 3;
  context.strokeRect(left + 0.5, top + 0.5, layout.width * zoom, layout.height * zoom);
}

// Each cell's tile, palette, bank and flips in colour, kept with the picture.
const sourcesOf = new WeakMap();
const cellSourcesOf = (picture, form) => keptWith(sourcesOf, picture, `${form.map}|${form.firstTile}|${form.tallSprites}`,
  () => cellSources(picture, form));

// The tile numbers of a conversion's cells, kept with the picture they were found for.
const numbersOf = new WeakMap();
const cellNumbersOf = (picture, form) => keptWith(numbersOf, picture,
  `${form.map}|${form.tallSprites}|${form.metasprites}`, () => cellNumbers(picture, form));
