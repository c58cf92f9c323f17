// A conversion: its facts, how it fits the tile memory, the distinct tiles, a sprite sheet's
// frames in turn, the palettes in colour, the greys' legend and the tool's text.
import { hexOf, palettesOf, rgbOf } from './colour.js';
import { countedLevels, effectiveOptions, tileMemory } from './derive.js';
import {
  $, changed, drawLater, drawWords, maxDrawnPixels, maxLaidOutText, maxShownText, plural, setText, swatch,
} from './draw.js';
import { sceneOf, spriteWordsOn } from './render-viewer.js';
import { drawFrame, frameItems, sheetLayout, spritesALine, spritesPerLine } from './sprites.js';
import { shades, shadesFor, tilesPicture } from './tiles.js';

// ---- A conversion ----

export function renderConversion(state, entry, ending) {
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
  if (form.map || form.metasprites) {
    const firstNumber = form.map ? Number(form.firstTile) + setCount : 0;
    drawLater($('distinct-tiles'), [ending.out, ending.picture], () => drawTileStrip($('distinct-tiles'),
      tiles ?? new Uint8Array(), form, (t) => {
        // In colour, a map's tiles past the first bank's numbers are the second bank's, from 0.
        const n = firstNumber + t;
        return form.map && n > 255 ? `1:${n - 256}` : String(n);
      }));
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
    const colours = form.cgb ? null : sceneOf(picture, form);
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
      // Its text laid out in a task of its own.
      drawLater($('array'), [ending.out], () => {
        $('array').value = new TextDecoder().decode(ending.out);
      });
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
  const base = Number(form.paletteBase.trim() || '0');
  setText($('palettes-text'), `${plural(palettes.length, 'palette', 'palettes')} of the 8 the Game Boy Color ` +
    `holds for ${form.metasprites ? 'sprites' : 'a background'}${base > 0 ? `, numbered from ${base}` : ''}` +
    `${form.paletteSet !== '' ? `, those of the images before it in set ${form.paletteSet} first` : ', the fewest any grouping of the tiles\' colours can make'}` +
    `${form.transparent ? '; colour 0 of each is see-through' : ''}. Each colour is written as the image has it; its ` +
    'red, green and blue on the Game Boy Color are of 0 to 31.');
  document.querySelector('#palette-table tbody').replaceChildren(...palettes.map((colours, k) => {
    const row = document.createElement('tr');
    row.append(Object.assign(document.createElement('th'), { scope: 'row', textContent: String(base + k) }));
    colours.forEach((colour, c) => {
      const cell = document.createElement('td');
      const five = [colour & 31, (colour >> 5) & 31, (colour >> 10) & 31];
      const unused = form.transparent && c === 0;
      const art = picture.paletteArt ? picture.paletteArt[4 * k + c] : null;
      const hex = art === null ? hexOf(colour) : `#${art.toString(16).padStart(6, '0')}`;
      // The hexadecimal and the channels each whole, on a line or on two.
      const values = Object.assign(document.createElement('span'), { className: 'values', textContent: `(${five.join(', ')})` });
      cell.append(swatch(rgbOf(colour)), ...(unused ? ['see-through'] : [`${hex} `, values]));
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
