// The page drawn from the store's state (store.js): one render(state) after every change, which
// reads nothing but its argument (through derive.js) and the sizes the layout gives, and writes
// the DOM. It changes what differs from what is shown, and draws a picture again only when what
// it is drawn from has changed (each canvas keeps what it was last drawn from).
import { chartBars } from './chart.js';
import {
  asksAboutAlpha, countedLevels, effectiveOptions, endingsOf, flipsUsable, keptOf, misnamed, misused,
  mostGreys, namesOf, optionReasons, refusedForColours, seeThrough, tileHeight, tileMemory, version, withoutMap,
} from './derive.js';
import { count, nearestKept } from './mend.js';
import {
  drawFrame, drawSheet, frameItems, sheetLayout, spritesALine, spritesPerLine, undrawn,
} from './sprites.js';
import {
  cellNumbers, cellsPastLimit, coloursOfGreys, packedFaded, packedGreys, packedMark, packedNone,
  packedShades, sceneColours, scaleFor, shades, shadesFor, tilesPicture, wordsOf,
} from './tiles.js';
import { gap, placement, zoomLabel } from './view.js';
import {
  cellSources, colourScene, crowdedCells, hexOf, palettesOf, rgbOf, wordOfColour, wordsOfColours,
} from './colour.js';

const $ = (id) => document.getElementById(id);
// The most array text the page shows, and the largest picture it draws; beyond, it says so.
const maxShownText = 16 * 2 ** 20;
// Beyond this much text, the browser takes most of a second to lay the box of text out: it waits
// until asked for (Copy and Download do not need it).
const maxLaidOutText = 256 * 2 ** 10;
const maxDrawnPixels = 4096 * 4096;

// Whether `element` was last drawn from other inputs than these; it keeps these from now.
function changed(element, ...inputs) {
  const last = element.drawnFrom;
  if (last && last.length === inputs.length && last.every((x, i) => x === inputs[i])) {
    return false;
  }
  element.drawnFrom = inputs;
  return true;
}

function setText(element, text) {
  if (element.textContent !== text) {
    element.textContent = text;
  }
}

const plural = (n, one, many) => count(n, one, many);

// Draws pixels given as 32-bit RGBA words, each as a square of scale x scale.
function drawWords(canvas, width, height, scale, words) {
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
const across = () => $('details').clientWidth || window.innerWidth - 48;
const room = () => Math.min(across(), 768);

function swatch(rgb) {
  const span = document.createElement('span');
  span.className = 'swatch';
  span.style.background = `rgb(${rgb.join(',')})`;
  return span;
}

// ---- The list of images ----

// An image's options, in a few words.
function optionsSummary(options, state) {
  const o = effectiveOptions(options);
  const set = o.tileset !== null ? state.entries.find((e) => e.id === o.tileset) : null;
  const words = [
    ...(o.map ? [`map${o.firstTile.trim() !== '0' ? ` from ${o.firstTile.trim()}` : ''}${set ? ` on ${set.fileName}` : ''}`] : []),
    ...(o.tallSprites ? ['8 × 16'] : []),
    ...(o.oneBit ? ['1 bit'] : []),
    ...(o.transparent ? ['see-through'] : []),
    ...(o.greys.trim() !== '' ? [`shades ${o.greys.trim()}`] : []),
    ...(o.metasprites ? [`frames ${o.frameWidth.trim()} × ${o.frameHeight.trim()}`] : []),
    ...(o.flips ? ['flips'] : []),
    ...(o.cgb ? ['colour'] : []),
    ...(o.header ? ['header'] : []),
    ...(o.bank.trim() !== '' ? [`bank ${o.bank.trim()}`] : []),
  ];
  return words.length > 0 ? words.join(', ') : 'none';
}

function renderList(state, names, endings) {
  const { entries, shownId } = state;
  $('list').hidden = entries.length === 0;
  document.body.classList.toggle('many', entries.length >= 2);
  if (entries.length === 0) {
    document.querySelector('#images tbody').replaceChildren();
    return;
  }
  const body = document.querySelector('#images tbody');
  const rows = new Map([...body.rows].map((row) => [Number(row.dataset.id), row]));
  const wanted = entries.map((entry, i) => {
    let row = rows.get(entry.id);
    if (!row) {
      row = document.createElement('tr');
      row.dataset.id = entry.id;
      const choose = Object.assign(document.createElement('button'), {
        type: 'button', className: 'link', textContent: entry.fileName, title: entry.fileName,
      });
      const name = Object.assign(document.createElement('span'), { className: 'array-name' });
      const note = Object.assign(document.createElement('span'), { className: 'clash' });
      const removing = Object.assign(document.createElement('button'), { type: 'button', className: 'remove', textContent: 'Remove' });
      removing.setAttribute('aria-label', `Remove ${entry.fileName}`);
      row.append(...['file', 'name', 'options', 'result', 'actions'].map((className) => Object.assign(document.createElement('td'), { className })));
      row.cells[0].append(choose);
      row.cells[1].append(name, note);
      row.cells[4].append(removing);
    }
    const ending = endings[i];
    const named = names[i];
    setText(row.cells[1].querySelector('.array-name'), named ? named.name : '');
    row.cells[1].querySelector('.array-name').title = named ? named.name : '';
    setText(row.cells[1].querySelector('.clash'), !named ? '' : [
      named.clashed === null ? '' : `Named ${named.name} in its file: ${named.clashed} is taken.`,
      named.mapClashed === null ? '' : `Its map named ${named.mapName}: ${named.mapClashed} is taken.`,
    ].filter(Boolean).join(' '));
    setText(row.cells[2], optionsSummary(entry.options, state));
    let result = 'Converting…';
    if (ending && ending.status === 0 && ending.picture) {
      const { width, height } = ending.picture;
      result = `${width / 8} × ${height / 8} tiles${version(entry).mend ? ', mended' : ''}`;
    } else if (ending) {
      result = ending.err.trim() || `exit status ${ending.status}`;
    }
    setText(row.cells[3], result);
    row.classList.toggle('refused', Boolean(ending) && ending.status !== 0);
    row.toggleAttribute('aria-current', entry.id === shownId);
    return row;
  });
  if (wanted.some((row, i) => body.rows[i] !== row) || body.rows.length !== wanted.length) {
    body.replaceChildren(...wanted);
  }
  // Downloads wait for every name and option to be a good one.
  $('download-all').disabled = !endings.some((e) => e && e.status === 0) || endings.some(misused);
}

// ---- The options of the image shown ----

function renderOptions(state, entry, ending) {
  // With no image shown, or when asked, the options the next one takes.
  const forNext = !entry || state.optionsFor === 'next';
  const o = forNext ? state.nextOptions : entry.options;
  setText($('options-legend'), forNext ? 'Options for the next image' : `Options for ${entry.fileName}`);
  setText($('options-summary'), `${forNext ? 'Options for the next image' : 'Options'}: ${optionsSummary(o, state)}`);
  // Options the tool refuses are never folded away.
  if (!forNext && ending && misused(ending) && ending.ofOptions) {
    $('options-part').open = true;
  }
  $('next-part').hidden = !(forNext && entry);
  if (entry) {
    setText($('next-from-shown'), `Take those of ${entry.fileName}`);
  }
  $('next-options').setAttribute('aria-pressed', String(forNext && Boolean(entry)));
  setText($('next-summary'), `The next image added takes: ${optionsSummary(state.nextOptions, state)}.`);
  const check = (id, on, enabled = true) => {
    $(id).checked = on;
    $(id).disabled = !enabled;
  };
  const field = (id, value, enabled = true) => {
    if (document.activeElement !== $(id) && $(id).value !== value) {
      $(id).value = value;
    }
    $(id).disabled = !enabled;
  };
  // Each option not in effect says why beside it; a group's own fields show with it alone.
  const others = state.entries.filter((e) => forNext || e.id !== entry.id).length;
  const reasons = optionReasons(o, others);
  const why = (id, reason) => {
    setText($(`why-${id}`), reason);
    $(`why-${id}`).hidden = reason === '';
  };
  for (const [id, reason] of Object.entries({
    tileset: reasons.tileset, tall: reasons.tall, metasprites: reasons.metasprites, flips: reasons.flips,
    'one-bit': reasons.oneBit, greys: reasons.greys,
  })) {
    why(id, reason);
  }
  check('option-map', o.map);
  field('option-first-tile', o.firstTile, o.map);
  check('option-tall', o.tallSprites, withoutMap(o));
  check('option-one-bit', o.oneBit, !o.cgb);
  check('option-transparent', o.transparent);
  field('option-greys', o.greys, !o.cgb);
  $('greys-preset').disabled = o.cgb;
  check('option-metasprites', o.metasprites, withoutMap(o));
  const sheet = o.metasprites && withoutMap(o);
  const dragged = (!forNext && state.sheetDrag) || o;
  field('option-frame-width', dragged.frameWidth, sheet);
  field('option-frame-height', dragged.frameHeight, sheet);
  field('option-pivot', dragged.pivot, sheet);
  check('option-flips', o.flips, flipsUsable(o));
  check('option-cgb', o.cgb);
  check('option-header', o.header);
  field('option-bank', o.bank);
  for (const id of ['option-first-tile', 'option-tileset']) {
    $(id).closest('label').hidden = !o.map;
  }
  for (const id of ['option-frame-width', 'option-frame-height', 'option-pivot']) {
    $(id).closest('label').hidden = !sheet;
  }
  // A screen's tileset: another image of the list.
  const select = $('option-tileset');
  const choices = [['', 'none'], ...state.entries.filter((e) => forNext || e.id !== entry.id).map((e) => [String(e.id), e.fileName])];
  if (changed(select, choices.map((c) => c.join('\u0000')).join('\u0001'))) {
    select.replaceChildren(...choices.map(([value, label]) => Object.assign(document.createElement('option'), { value, textContent: label })));
  }
  select.value = o.tileset === null ? '' : String(o.tileset);
  select.disabled = !o.map || choices.length === 1;
  // Options the tool does not take are told here, in its words.
  const bad = !forNext && Boolean(ending && misused(ending) && ending.ofOptions);
  setText($('options-problem'), bad ? `${ending.err.trim()} The arrays wait for options it takes.` : '');
  $('options').classList.toggle('refused', bad);
}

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

// What `make()` gives for a picture, kept with it while `key` (the options it depends on) stays.
function keptWith(cache, picture, key, make) {
  const known = cache.get(picture);
  if (known && known.key === key) {
    return known.value;
  }
  const value = make();
  cache.set(picture, { key, value });
  return value;
}

// The scene the tile bytes make, for the form it was made in: the preview and the legend both
// read it.
const scenes = new WeakMap();
const sceneOf = (picture, form) => keptWith(scenes, picture,
  `${form.map}|${form.firstTile}|${form.tallSprites}|${form.oneBit}`, () => sceneColours(picture, form));

// Colours drawn back from sprites as words of the shades, nothing where no sprite draws (a
// Uint32Array: the bytes' own map would cut each word to a byte).
const spriteWords = (colours, table) => Uint32Array.from(colours, (c) => (c === undrawn ? packedNone : table[c]));

// Sprites drawn back (drawFrame's values) as words: in colour, through their palettes on a
// Game Boy Color; on a Game Boy, the colour numbers in its shades.
function spriteWordsOn(colours, picture, form, device) {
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
function asShown(picture, form, device = 'cgb') {
  if (form.metasprites && picture.frames) {
    return spriteWordsOn(drawSheet(picture, sheetLayout(form), form), picture, form, device);
  }
  if (form.cgb && device !== 'dmg') {
    return colourScene(picture, form);
  }
  return wordsOf(sceneOf(picture, form), shadesFor(form));
}

// A refused picture mended to the kept greys, in the Game Boy's shades.
function asMended(picture, kept, options) {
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
function asThresholded(picture, threshold) {
  const words = wordsOf(picture.grey, packedGreys);
  picture.alpha.forEach((a, p) => {
    if (a < threshold) {
      words[p] = packedNone;
    }
  });
  return words;
}

function renderViewer(state, entry, picture, after, kind) {
  const shown = Boolean(picture && after) && picture.width * picture.height <= maxDrawnPixels;
  $('viewer-part').hidden = !shown;
  if (!shown) {
    return;
  }
  const { view } = state;
  const before = $('before');
  const afterCanvas = $('after');
  if (changed(before, picture)) {
    drawWords(before, picture.width, picture.height, 1, asItIs(picture));
  }
  if (changed(afterCanvas, ...after.from)) {
    drawWords(afterCanvas, picture.width, picture.height, 1, after.words());
  }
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
    // Cells past the tile memory, hatched.
    if (numbers) {
      context.fillStyle = 'rgba(230, 20, 120, 0.35)';
      // A run of such cells along a row in one rectangle.
      for (let ty = y0; ty < y1; ++ty) {
        for (let tx = x0; tx < x1; ++tx) {
          if (numbers[ty * cells.across + tx] >= tileMemory.all) {
            let end = tx + 1;
            while (end < x1 && numbers[ty * cells.across + end] >= tileMemory.all) {
              ++end;
            }
            context.fillRect(left + tx * 8 * p.zoom, top + ty * 8 * p.zoom, (end - tx) * 8 * p.zoom, 8 * p.zoom);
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

// ---- A conversion ----

function renderConversion(state, entry, ending) {
  const { picture } = ending;
  const { width, height, tiles } = picture;
  const form = effectiveOptions(entry.options);
  const size = form.oneBit ? 8 : 16;
  const tileCount = (tiles ? tiles.length : 0) / size;
  if (changed($('facts'), ending.out, ending.picture)) {
    $('facts').textContent = `${width.toLocaleString('en')} × ${height.toLocaleString('en')} pixels: ` +
      `${(width / 8).toLocaleString('en')} × ${(height / 8).toLocaleString('en')} tiles, ` +
      `${plural(tileCount, form.map || form.metasprites ? 'distinct tile' : 'tile', form.map || form.metasprites ? 'distinct tiles' : 'tiles')}, ` +
      `${plural(tiles ? tiles.length : 0, 'byte', 'bytes')}` +
      (form.map ? `, and a map of ${plural(picture.map.length, 'byte', 'bytes')}` : '') + '.' +
      (width * height <= maxDrawnPixels ? '' : ' Too many pixels to draw here.');
  }
  // How the tiles fit the Game Boy's tile memory.
  const setCount = picture.setTiles ? picture.setTiles.length / size : 0;
  let memory;
  if (form.map) {
    const last = Number(form.firstTile) + setCount + tileCount - 1;
    memory = `A background's tile numbers run from 0 to ${tileMemory.background - 1}: these ` +
      `${setCount > 0 ? `${plural(setCount, 'tile', 'tiles')} of the tileset and ` : ''}` +
      `${plural(tileCount, 'tile', 'tiles')} take numbers ${form.firstTile.trim()} to ${Math.max(last, Number(form.firstTile))}.`;
  } else if (form.metasprites) {
    memory = `Sprites reach ${tileMemory.background} tiles: the sheet takes ${tileCount.toLocaleString('en')} of them.`;
  } else if (tileCount <= tileMemory.background) {
    memory = `The Game Boy's video memory holds ${tileMemory.all} tiles, ${tileMemory.background} of them for a ` +
      `background: these ${plural(tileCount, 'tile fits', 'tiles fit')}.`;
  } else if (tileCount <= tileMemory.all) {
    memory = `The Game Boy's video memory holds ${tileMemory.all} tiles, ${tileMemory.background} of them for a ` +
      `background: these ${tileCount.toLocaleString('en')} fit its memory, but not one background's numbers.`;
  } else {
    memory = `The Game Boy's video memory holds ${tileMemory.all} tiles, ${tileMemory.background} of them for a ` +
      `background: ${(tileCount - tileMemory.all).toLocaleString('en')} of these ${tileCount.toLocaleString('en')} ` +
      `do not fit; their cells are marked. A map (each distinct tile once) may need fewer.`;
  }
  setText($('memory'), memory);
  $('memory').classList.toggle('over', !form.map && !form.metasprites && tileCount > tileMemory.all);
  $('distinct').hidden = !(form.map || form.metasprites);
  if ((form.map || form.metasprites) && changed($('distinct-tiles'), ending.out, ending.picture)) {
    const firstNumber = form.map ? Number(form.firstTile) + setCount : 0;
    drawTileStrip($('distinct-tiles'), tiles ?? new Uint8Array(), form, (t) => {
      // In colour, a map's tiles past the first bank's numbers are the second bank's, from 0.
      const n = firstNumber + t;
      return form.map && n > 255 ? `1:${n - 256}` : String(n);
    });
    $('distinct-tiles').hidden = tileCount === 0;
    setText($('distinct-text'), form.map
      ? `${plural(picture.distinct, 'distinct tile', 'distinct tiles')} of ` +
        `${((width / 8) * (height / 8)).toLocaleString('en')}${tileCount === picture.distinct ? '' : `, ${plural(tileCount, 'new one', 'new ones')} beyond the tileset's`}, ` +
        `numbered from ${Number(form.firstTile) + setCount}; the scene is drawn from them through the map, as the Game Boy draws it.`
      : `${plural(tileCount, 'distinct tile', 'distinct tiles')}, in the order they are numbered.`);
  }
  renderSheet(state, entry, picture, form);
  renderPalettes(picture, form);
  $('legend').hidden = form.cgb;
  if (changed($('legend'), ending.out, ending.picture)) {
    // In colour, the palettes say what each colour becomes: the greys' legend is not drawn.
    const levels = form.cgb ? [] : countedLevels(picture, form);
    const colours = sceneOf(picture, form);
    const first = (grey) => picture.grey.findIndex((g, p) => g === grey && (!form.transparent || !picture.alpha || picture.alpha[p] !== 0));
    const palette = form.oneBit ? [shades[0], shades[3]] : shades;
    document.querySelector('#legend tbody').replaceChildren(...levels.map(({ grey, count: pixels }) => {
      const row = document.createElement('tr');
      // A level's colour, as the pixels' colour numbers hold it for its first pixel.
      const colour = form.metasprites || form.map ? levelColour(levels, grey, form) : colours[first(grey)];
      for (const [mark, words] of [[swatch([grey, grey, grey]), `${grey}`], [swatch(palette[colour] ?? shades[colour]), `${colour}`], [null, pixels.toLocaleString('en')]]) {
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
      $('array').value = new TextDecoder().decode(ending.out);
    } else {
      $('array').value = '';
      $('facts').textContent += ` The array is ${(ending.out.length / 2 ** 20).toFixed(0)} MiB of text, ` +
        'too much to show here: Download saves it.';
    }
  }
  const long = ending.out.length > maxLaidOutText && ending.out.length <= maxShownText;
  $('array-part').hidden = ending.out.length > maxShownText || (long && !state.textShown);
  $('long-text').hidden = !long || state.textShown;
  if (long) {
    setText($('long-text-size'), `(${(ending.out.length / 2 ** 20).toFixed(1)} MiB: Copy and Download do not need it shown)`);
  }
  $('header-part').hidden = !ending.header;
  if ($('header-text').value !== (ending.header ?? '')) {
    $('header-text').value = ending.header ?? '';
  }
  setText($('copied'), state.copied);
}

// The distinct tiles in a strip, 16 a row, each at 4 screen pixels a pixel, apart, its number
// below it.
function drawTileStrip(canvas, tiles, form, numberOf) {
  const strip = tilesPicture(tiles, form.oneBit, 1);
  const count = strip.height / 8;
  const across = 16;
  const scale = 4;
  const cell = { width: 8 * scale + 8, height: 8 * scale + 16 };
  const ratio = window.devicePixelRatio || 1;
  const width = Math.min(count, across) * cell.width;
  const height = Math.ceil(count / across) * cell.height;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  const table = shadesFor({ ...form, transparent: false, oneBit: form.oneBit && !form.cgb });
  const tile = new ImageData(8, 8);
  const words = new Uint32Array(tile.data.buffer);
  const small = document.createElement('canvas');
  small.width = 8;
  small.height = 8;
  context.imageSmoothingEnabled = false;
  context.font = '11px ui-monospace, monospace';
  context.textAlign = 'center';
  context.textBaseline = 'top';
  context.fillStyle = getComputedStyle(canvas).color;
  for (let t = 0; t < count; ++t) {
    for (let p = 0; p < 64; ++p) {
      words[p] = table[strip.colours[t * 64 + p]];
    }
    small.getContext('2d').putImageData(tile, 0, 0);
    const x = (t % across) * cell.width;
    const y = Math.floor(t / across) * cell.height;
    context.drawImage(small, x, y, 8 * scale, 8 * scale);
    context.fillText(numberOf(t), x + 4 * scale, y + 8 * scale + 2);
  }
}

// In colour: each palette's four colours, as swatches with their values.
function renderPalettes(picture, form) {
  const shown = form.cgb && Boolean(picture.palettes);
  $('palettes').hidden = !shown;
  if (!shown || !changed($('palettes'), picture)) {
    return;
  }
  const palettes = palettesOf(picture.palettes);
  const most = 8;
  setText($('palettes-text'), `${plural(palettes.length, 'palette', 'palettes')} of the ${most} the Game Boy Color ` +
    `holds for ${form.metasprites ? 'sprites' : 'a background'}, the fewest any grouping of the tiles' colours can make` +
    `${form.transparent ? '; colour 0 of each is see-through' : ''}. Each colour's red, green and blue are of 0 to 31.`);
  document.querySelector('#palette-table tbody').replaceChildren(...palettes.map((colours, k) => {
    const row = document.createElement('tr');
    row.append(Object.assign(document.createElement('th'), { scope: 'row', textContent: String(k) }));
    colours.forEach((colour, c) => {
      const cell = document.createElement('td');
      const five = [colour & 31, (colour >> 5) & 31, (colour >> 10) & 31];
      const unused = form.transparent && c === 0;
      cell.append(swatch(rgbOf(colour)), unused ? 'see-through' : `${hexOf(colour)} (${five.join(', ')})`);
      row.append(cell);
    });
    return row;
  }));
}

// A grey's colour number as the options make it: its place among the greys pinned, or its
// rank among those present (from 1 where colour 0 is see-through).
function levelColour(levels, grey, form) {
  const pinned = form.greys.replace(/\s+/g, '');
  const first = form.transparent ? 1 : 0;
  if (pinned !== '') {
    return first + pinned.split(',').map(Number).indexOf(grey);
  }
  return first + levels.findIndex((l) => l.grey === grey);
}

// A sprite sheet: each frame drawn back from its table in turn, its sprites, and the most on a
// line of the screen.
function renderSheet(state, entry, picture, form) {
  const sheet = form.metasprites && picture.frames;
  $('sheet').hidden = !sheet;
  if (!sheet) {
    return;
  }
  const layout = sheetLayout(form);
  const frames = picture.frames.ends.length;
  const items = (k) => frameItems(picture.frames, k);
  // Each frame's sprites and the most on a line, counted once a conversion.
  if (changed($('frames'), picture)) {
    const counts = Array.from({ length: frames }, (_, k) => ({ k, sprites: items(k).length, most: spritesPerLine(items(k), form) }));
    const over = counts.filter((c) => c.most > spritesALine);
    $('frames').counts = counts;
    setText($('sheet-text'), `${plural(frames, 'frame', 'frames')} of ${layout.width} × ${layout.height}, ` +
      `${plural(picture.tiles ? picture.tiles.length / (form.oneBit ? 8 : 16) : 0, 'distinct tile', 'distinct tiles')}; ` +
      `${plural(counts.reduce((sum, c) => sum + c.sprites, 0), 'hardware sprite', 'hardware sprites')} in all. ` +
      'Each frame is drawn back from its table beside the sheet, and in turn below.');
    setText($('sheet-lines'), over.length === 0
      ? `No frame has more than ${spritesALine} sprites on one line of the screen, the most the Game Boy draws.`
      : `${plural(over.length, 'frame has', 'frames have')} more than the ${spritesALine} sprites the Game Boy draws on one ` +
        `line of the screen: ${over.slice(0, 20).map((c) => c.k).join(', ')}${over.length > 20 ? ', …' : ''}. Their sprites past the ${spritesALine}th are not drawn.`);
    $('sheet-lines').classList.toggle('over', over.length > 0);
    const shownRows = counts.slice(0, 64);
    document.querySelector('#frames tbody').replaceChildren(...shownRows.map((c) => {
      const row = document.createElement('tr');
      row.classList.toggle('over', c.most > spritesALine);
      for (const text of [`${c.k}`, c.sprites.toLocaleString('en'), `${c.most}${c.most > spritesALine ? ` (more than ${spritesALine})` : ''}`]) {
        row.append(Object.assign(document.createElement('td'), { textContent: text }));
      }
      return row;
    }));
  }
  // The animation: frame `tick` of them, drawn back from its table.
  const k = state.animation.tick % frames;
  const scale = Math.max(1, Math.min(8, Math.floor(192 / Math.max(layout.width, layout.height))));
  if (changed($('animation'), picture, k, scale, state.view.device)) {
    const colours = drawFrame(items(k), picture.tiles ?? new Uint8Array(), layout, form);
    drawWords($('animation'), layout.width, layout.height, scale, spriteWordsOn(colours, picture, form, state.view.device));
    $('animation').setAttribute('aria-label', `Frame ${k} of ${frames}, drawn back from its table`);
  }
  if ($('rate').value !== String(state.animation.rate)) {
    $('rate').value = String(state.animation.rate);
  }
  setText($('rate-value'), `${state.animation.rate} a second`);
  $('pause').setAttribute('aria-pressed', String(Boolean(state.animation.paused)));
  setText($('pause'), state.animation.paused ? 'Play' : 'Pause');
}

// ---- A refusal's causes, both where there are two ----

function renderEdges(picture, tall) {
  const { width, height } = picture;
  const edges = width % 8 !== 0 || height % tall !== 0;
  $('edges').hidden = !edges;
  $('edges-picture').hidden = !edges;
  if (!edges) {
    return '';
  }
  const wholeWidth = width - (width % 8);
  const wholeHeight = height - (height % tall);
  $('crop').disabled = wholeWidth === 0 || wholeHeight === 0;
  $('crop').title = $('crop').disabled ? 'Smaller than a tile: nothing would be left.' : '';
  const scale = scaleFor(width, room(), 1);
  if (changed($('cause-picture'), picture, scale, tall)) {
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        words[p] = x >= wholeWidth || y >= wholeHeight ? packedMark : packedFaded[picture.grey[p]];
      }
    }
    drawWords($('cause-picture'), width, height, scale, words);
  }
  const side = (size, what, unit) => {
    const beyond = size % unit;
    return beyond === 0 ? '' : `The ${what} is ${size} pixels: ${beyond} beyond the last whole ` +
      `${unit === 16 ? '8 × 16 sprite' : 'tile'}. Remove ${beyond}, or add ${unit - beyond} to make ` +
      `${size - beyond + unit}. `;
  };
  return side(width, 'width', 8) + side(height, 'height', tall) +
    'The marked pixels are those beyond the last whole tile. ';
}

function renderGreys(state, entry, picture, kept, v) {
  const options = entry.options;
  const levels = countedLevels(picture, options);
  const most = mostGreys(options);
  const pinned = options.greys.replace(/\s+/g, '') !== '';
  const many = levels.length > most && !pinned;
  $('greys').hidden = !many;
  // Art of more greys that a Game Boy Color takes in colour: offered.
  $('suggest-cgb').hidden = !(many && v.colourFits);
  if (!many) {
    return '';
  }
  const histogram = $('histogram');
  const active = levels.some((l) => l.grey === state.activeGrey) ? state.activeGrey : levels.at(-1).grey;
  if (changed(histogram, picture, kept.join(), active, options.transparent)) {
    histogram.replaceChildren(...chartBars([...levels].reverse()).map(({ grey, count: pixels, left, width, height }) => {
      const option = document.createElement('div');
      const keep = kept.includes(grey);
      option.id = `grey-${grey}`;
      option.setAttribute('role', 'option');
      option.setAttribute('aria-selected', String(keep));
      option.setAttribute('aria-label', `grey ${grey}: ${plural(pixels, 'pixel', 'pixels')}, ${keep ? 'kept' : 'mended away'}`);
      option.dataset.grey = grey;
      option.className = keep ? 'bar kept' : 'bar';
      option.classList.toggle('active', grey === active);
      option.style.left = `${(left * 100).toFixed(3)}%`;
      option.style.width = `${(width * 100).toFixed(3)}%`;
      const fill = document.createElement('span');
      fill.className = 'fill';
      fill.style.height = `${(height * 100).toFixed(1)}%`;
      fill.style.background = `rgb(${grey},${grey},${grey})`;
      option.append(fill);
      return option;
    }));
    histogram.setAttribute('aria-activedescendant', `grey-${active}`);
  }
  // The bar under the pointer, or at the keyboard's place, says its grey and count.
  const tipGrey = state.hoverGrey ?? (document.activeElement === histogram ? active : null);
  const tip = $('chart-tip');
  const level = levels.find((l) => l.grey === tipGrey);
  tip.hidden = !level;
  if (level) {
    setText(tip, `Grey ${level.grey}: ${plural(level.count, 'pixel', 'pixels')}${kept.includes(level.grey) ? ', kept' : ''}`);
    // Beside its bar, towards the middle, so that it never reaches past the chart.
    const at = (level.grey / 256) * 100;
    tip.style.left = level.grey < 128 ? `${at.toFixed(2)}%` : 'auto';
    tip.style.right = level.grey < 128 ? 'auto' : `${(100 - at - 100 / 256).toFixed(2)}%`;
  }
  setText($('chart-note'), state.chartNote);
  $('chart-note').classList.toggle('refusal', state.chartRefused);
  const moved = levels.filter((l) => !kept.includes(l.grey)).reduce((sum, l) => sum + l.count, 0);
  setText($('kept-text'), `Kept: ${[...kept].sort((a, b) => b - a).join(', ') || 'none'}. ` +
    `${plural(moved, 'pixel moves', 'pixels move')} to the nearest of them.`);
  $('mend-greys').disabled = kept.length === 0 || Boolean(state.busy);
  const fit = ['no', 'one', 'two', 'three', 'four'][most];
  return (v.colourFits ? 'It converts for the Game Boy Color as it is, in colour: see below. ' : '') +
    `The image has ${plural(levels.length, options.transparent ? 'opaque grey' : 'grey', options.transparent ? 'opaque greys' : 'greys')}; ` +
    `at most ${most} fit${options.oneBit ? ' at 1 bit per pixel' : ''}${options.transparent ? ' beside see-through colour 0' : ''}. ` +
    `The ${fit} that change the picture least are kept at first; choose others below, and see the ` +
    'result beside the image. ';
}

// In colour, tiles of more colours than a palette holds: marked, and counted.
function renderCrowded(entry, picture, ending) {
  const options = effectiveOptions(entry.options);
  const tall = options.tallSprites ? 16 : 8;
  const fits = picture.colours && picture.width % 8 === 0 && picture.height % tall === 0;
  const holds = options.transparent ? 3 : 4;
  const crowded = fits && options.cgb ? crowdedCellsOf(picture, holds, options.tallSprites) : new Map();
  $('crowded').hidden = crowded.size === 0;
  if (crowded.size === 0) {
    return options.cgb && /palettes/.test(ending.err)
      ? 'Every tile fits a palette, but the tiles\' colours do not fit 8 palettes together: fewer colours, ' +
        'or colours that more tiles share, need fewer palettes. '
      : '';
  }
  const { width, height } = picture;
  const scale = scaleFor(width, room(), 1);
  if (changed($('crowded-picture'), picture, scale, holds, tall)) {
    const across = width / 8;
    const faded = wordsOfColours(picture.colours);
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        words[p] = crowded.has(Math.floor(y / 8) * across + Math.floor(x / 8)) && ((x + y) & 2) ? packedMark : faded[p];
      }
    }
    drawWords($('crowded-picture'), width, height, scale, words);
  }
  const most = Math.max(...crowded.values());
  return `${plural(crowded.size, 'tile has', 'tiles have')} more than the ${holds} colours a palette holds` +
    `${holds === 3 ? ' beside see-through colour 0' : ''} (up to ${most}); they are marked. `;
}
const crowdedOf = new WeakMap();
const crowdedCellsOf = (picture, room, tall) => keptWith(crowdedOf, picture, `${room}|${tall}`, () => crowdedCells(picture, room, tall));

// A map that needs more numbers than it has: the tiles past them marked.
function renderTilesPast(picture) {
  const over = picture.distinct > picture.limit && picture.limit > 0;
  $('tiles-past').hidden = !over;
  if (!over) {
    return '';
  }
  const { width, height } = picture;
  const scale = scaleFor(width, room(), 1);
  if (changed($('tiles-past-picture'), picture, scale)) {
    const past = cellsPastLimit(picture, picture.limit);
    const cellsAcross = width / 8;
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        const cell = Math.floor(y / 8) * cellsAcross + Math.floor(x / 8);
        words[p] = past.has(cell) ? packedMark : packedFaded[picture.grey[p]];
      }
    }
    drawWords($('tiles-past-picture'), width, height, scale, words);
  }
  return `The image has ${picture.distinct.toLocaleString('en')} distinct tiles; the map's ` +
    `numbers hold ${picture.limit}. The marked tiles are those past them, in order of appearance. `;
}

// Partly see-through pixels, with see-through colour 0: made see-through or opaque at a
// threshold chosen, seen beside the picture.
function renderPartly(state, entry, picture, threshold) {
  const partly = entry.options.transparent && seeThrough(picture).partly > 0;
  $('partly').hidden = !partly;
  if (!partly) {
    return '';
  }
  if ($('threshold').value !== String(threshold)) {
    $('threshold').value = String(threshold);
  }
  setText($('threshold-value'), `${threshold}`);
  $('mend-alpha').disabled = Boolean(state.busy);
  return `${plural(seeThrough(picture).partly, 'pixel is', 'pixels are')} partly see-through: a sprite's ` +
    `pixel is drawn or not. Choose the alpha below which a pixel becomes see-through, and see it beside the image. `;
}

// Greys not among those pinned: moved to the nearest pinned one.
function renderUnlisted(entry, ending) {
  const pinned = entry.options.greys.replace(/\s+/g, '');
  const unlisted = pinned !== '' && /which --greys does not list/.test(ending.err);
  $('unlisted').hidden = !unlisted;
  return unlisted ? 'Every grey must be one of those pinned; the others can move to the nearest pinned grey. ' : '';
}

// While the image shown converts again, the room it took stays taken, so that nothing moves
// and the page keeps its place: the height it last had converted, less what it has now.
// Before anything is hidden, the whole room is taken at once, so that no scroll is cut short
// while the page is laid out in between.
function holdRoom(entry, ending) {
  const details = $('details');
  if (Boolean(entry) && !ending && details.roomOf === entry.id) {
    $('reserve').style.height = `${details.room}px`;
  }
}
function keepRoom(entry, ending) {
  const details = $('details');
  const reserve = $('reserve');
  const again = Boolean(entry) && !ending && details.roomOf === entry.id;
  const height = details.scrollHeight - reserve.offsetHeight;
  if (again) {
    reserve.style.height = `${Math.max(0, details.room - height)}px`;
  } else {
    reserve.style.height = '0px';
    details.roomOf = entry && ending ? entry.id : null;
    details.room = height;
  }
}

// ---- The whole page ----

// What was last announced and focused is kept by the elements that show it.
export function render(state) {
  const { entries, shownId } = state;
  const names = namesOf(state);
  const endings = endingsOf(state, names);
  const i = entries.findIndex((e) => e.id === shownId);
  const entry = i < 0 ? null : entries[i];
  const v = entry && version(entry);
  const ending = entry && endings[i];
  const badName = misnamed(ending);
  const badOptions = Boolean(ending) && misused(ending) && ending.ofOptions;

  // What the page is at, written when it or what it is of changes (a render that changes
  // nothing of the image shown, such as an animation's frame, leaves it as it is).
  const at = !entry ? 'ready' : !ending ? 'converting'
    : badOptions ? 'misused' : badName ? 'misnamed' : ending.status === 0 ? 'converted' : 'refused';
  if (changed(document.body, at, entry, ending && ending.out)) {
    document.body.dataset.state = at;
  }
  document.body.classList.toggle('first-visit', entries.length === 0);
  setText($('file-name'), entries.length === 0 ? ''
    : entries.length === 1 ? `Image: ${entries[0].fileName}` : `${entries.length} images${entry ? `; shown: ${entry.fileName}` : ''}`);
  setText($('shown-name'), entry ? entry.fileName : '');
  $('shown-name').hidden = !entry;

  holdRoom(entry, ending);
  renderList(state, names, endings);
  $('undo-part').hidden = !state.undo;
  setText($('undo-text'), state.undo ? state.undo.said : '');
  renderOptions(state, entry, ending);

  // The name field follows the image shown, and says why a name is not taken.
  const named = i < 0 ? null : names[i];
  $('name-field').hidden = !named;
  if (named) {
    const wanted = entry.typed ?? v.conversion.defaultName;
    if (document.activeElement !== $('name') && $('name').value !== wanted) {
      $('name').value = wanted;
    }
  }
  $('name').setAttribute('aria-invalid', String(badName));
  setText($('name-problem'), badName ? `${ending.err.trim()} The arrays wait for a good name.` : '');

  // While an image converts, nothing of another (or of its own older self) stays in view.
  $('converting').hidden = !(entry && !ending);
  $('busy').hidden = state.busy === '';
  setText($('busy'), state.busy);
  $('details').setAttribute('aria-busy', String(state.busy !== ''));
  setText($('alert'), ending && ending.status !== 0 && !misused(ending) ? ending.err : '');
  $('mended').hidden = !(ending && v.mend);
  if (ending && v.mend) {
    setText($('mended-text'), v.mend);
  }
  const picture = ending && ending.picture;
  // An image with see-through pixels: what are they?
  const asking = Boolean(picture) && asksAboutAlpha(entry, picture);
  $('alpha-question').hidden = !asking;
  if (asking) {
    const { none, partly } = seeThrough(picture);
    const counted = [
      ...(none > 0 ? [`${plural(none, 'see-through pixel', 'see-through pixels')} (alpha 0)`] : []),
      ...(partly > 0 ? [`${plural(partly, 'partly see-through pixel', 'partly see-through pixels')}`] : []),
    ].join(' and ');
    setText($('alpha-question-text'), `${entry.fileName} has ${counted}. Are they colour 0, which a Game Boy ` +
      `sprite does not draw${partly > 0 ? ' (a partly see-through one is then made see-through or opaque)' : ''}, ` +
      `or the ${effectiveOptions(entry.options).cgb ? 'colour' : 'grey'} each one hides? Until told, they are their ` +
      `${effectiveOptions(entry.options).cgb ? 'colours' : 'greys'}, as the command line takes them without --transparent.`);
  }
  // A name refused keeps the picture and the arrays last written in view; only the downloads wait.
  const kept = badName && ending.good ? { ...ending, ...ending.good, status: 0 } : null;
  const converted = Boolean(ending && (ending.status === 0 || kept) && picture);
  $('result').hidden = !converted;
  if (converted) {
    renderConversion(state, entry, kept ?? ending);
  }
  if (converted) {
    const waits = 'Waits for an array name the tool takes.';
    $('copy').disabled = badName || (kept ?? ending).out.length > maxShownText;
    $('download').disabled = badName;
    $('download-rom').disabled = badName;
    $('download').title = badName ? waits : '';
    $('download-rom').title = badName ? waits
      : 'A Game Boy ROM that shows these tiles, to run in an emulator or on a flash cartridge';
  }
  const refused = ending && ending.status === 1 ? picture : null;
  $('colour-mend').hidden = true;
  $('suggest-cgb').hidden = true;
  let cause = '';
  let after = null;
  let kind = null;
  if (converted) {
    const form = effectiveOptions(state.sheetDrag ?? entry.options);
    const drawnForm = effectiveOptions(entry.options);
    const device = drawnForm.cgb ? state.view.device : null;
    const on = { cgb: 'as a Game Boy Color shows it', dmg: 'as a Game Boy shows the same bytes' }[device];
    after = {
      from: [picture, drawnForm.oneBit, drawnForm.transparent, drawnForm.metasprites, device],
      words: () => asShown(picture, drawnForm, device),
      caption: form.metasprites ? `Each frame drawn back from its table${on ? `, ${on}` : ''}`
        : on ? on[0].toUpperCase() + on.slice(1) : 'As the Game Boy shows it',
    };
    kind = 'converted';
  } else if (refused) {
    const kept = keptOf(entry, v);
    const threshold = v.threshold ?? 128;
    const colour = effectiveOptions(entry.options).cgb;
    cause = renderEdges(refused, tileHeight(entry.options)) + renderPartly(state, entry, refused, threshold) +
      (colour ? '' : renderUnlisted(entry, ending) + renderGreys(state, entry, refused, kept, v)) +
      renderCrowded(entry, refused, ending) + renderTilesPast(refused);
    const mendable = colour ? v.colourMend : null;
    $('colour-mend').hidden = !(colour && refused.colours && refusedForColours(ending));
    if (!$('colour-mend').hidden) {
      setText($('colour-mend-text'), mendable
        ? `Mended, each tile keeps the ${mendable.options.room} colours of its own that show it best, and tiles share ` +
          `palettes where that loses least: ${plural(mendable.changed, 'pixel changes', 'pixels change')}, seen beside the image.`
        : 'Finding the mend that loses least…');
      $('mend-colours').disabled = !mendable || Boolean(state.busy);
    }
    if (mendable) {
      after = { from: [refused, mendable], words: () => wordsOfColours(mendable.colours), caption: 'Mended, as a Game Boy Color shows it' };
      kind = 'colours';
    } else if (!$('greys').hidden) {
      after = { from: [refused, kept.join(), entry.options.transparent], words: () => asMended(refused, kept, entry.options), caption: 'Mended, as the Game Boy shows it' };
      kind = 'greys';
    } else if (!$('partly').hidden) {
      after = { from: [refused, 'alpha', threshold], words: () => asThresholded(refused, threshold), caption: `See-through below alpha ${threshold}` };
      kind = 'partly';
    }
  }
  renderViewer(state, entry, refused || (converted ? picture : null), after, kind);
  $('cause').hidden = cause === '';
  setText($('cause-text'), cause.trim());

  keepRoom(entry, ending);

  if ($('status').announced !== state.announcement) {
    $('status').announced = state.announcement;
    setText($('status'), state.announcement);
  }
  if (state.focus && document.body.focused !== state.focus) {
    document.body.focused = state.focus;
    const target = $(state.focus.id);
    if (target && !target.closest('[hidden]')) {
      target.focus({ preventScroll: false });
      target.scrollIntoView({ block: 'nearest' });
    }
  }
}
