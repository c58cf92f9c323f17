// The page drawn from the store's state (store.js): one render(state) after every change, which
// reads nothing but its argument (through derive.js) and writes the DOM. It changes what differs
// from what is shown, and draws a picture again only when what it is drawn from has changed
// (each canvas keeps what it was last drawn from).
import {
  effectiveOptions, endingsOf, keptOf, misnamed, mostGreys, namesOf, tallSpritesAllowed,
  tileHeight, version,
} from './derive.js';
import { count, greyLevels, nearestKept } from './mend.js';
import {
  cellsPastLimit, coloursOfGreys, packedFaded, packedGreys, packedMark, packedShades, sceneColours,
  scaleFor, shades, tilesPicture, wordsOf,
} from './tiles.js';

const $ = (id) => document.getElementById(id);
// The most array text the page shows, and the largest picture it draws; beyond, it says so.
const maxShownText = 16 * 2 ** 20;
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

// Draws pixels given as 32-bit RGBA words, each as a square of scale x scale.
function drawWords(canvas, width, height, scale, words) {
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

function drawGrid(width, height, scale, shown) {
  const canvas = $('grid-lines');
  canvas.width = width * scale;
  canvas.height = height * scale;
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!shown) {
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

function renderList(state, names, endings) {
  const { entries, shownId } = state;
  $('list').hidden = entries.length < 2;
  document.body.classList.toggle('many', entries.length >= 2);
  if (entries.length < 2) {
    return;
  }
  const body = document.querySelector('#images tbody');
  const rows = new Map([...body.rows].map((row) => [Number(row.dataset.id), row]));
  const wanted = entries.map((entry, i) => {
    let row = rows.get(entry.id);
    if (!row) {
      row = document.createElement('tr');
      row.dataset.id = entry.id;
      const choose = document.createElement('button');
      choose.type = 'button';
      choose.className = 'link';
      choose.textContent = entry.fileName;
      const name = document.createElement('input');
      name.type = 'text';
      name.spellcheck = false;
      name.autocomplete = 'off';
      name.setAttribute('aria-label', `Array name for ${entry.fileName}`);
      const note = document.createElement('span');
      note.className = 'clash';
      const result = document.createElement('td');
      row.append(Object.assign(document.createElement('td'), { className: 'file' }),
        Object.assign(document.createElement('td'), { className: 'name' }), result);
      row.cells[0].append(choose);
      row.cells[1].append(name, note);
    }
    const ending = endings[i];
    const named = names[i];
    const name = row.cells[1].querySelector('input');
    const wantedName = named ? entry.typed ?? version(entry).conversion.defaultName : '';
    if (document.activeElement !== name && name.value !== wantedName) {
      name.value = wantedName;
    }
    name.disabled = !named;
    name.setAttribute('aria-invalid', String(misnamed(ending)));
    setText(row.cells[1].querySelector('.clash'), !named ? '' : [
      named.clashed === null ? '' : `Named ${named.name} in its file: ${named.clashed} is taken.`,
      named.mapClashed === null ? '' : `Its map named ${named.mapName}: ${named.mapClashed} is taken.`,
    ].filter(Boolean).join(' '));
    let result = 'Converting…';
    if (ending && ending.status === 0 && ending.picture) {
      const { width, height } = ending.picture;
      result = `${width / 8} × ${height / 8} tiles${version(entry).mend ? ', mended' : ''}`;
    } else if (ending) {
      result = ending.err.trim() || `exit status ${ending.status}`;
    }
    setText(row.cells[2], result);
    row.classList.toggle('refused', Boolean(ending) && ending.status !== 0);
    row.toggleAttribute('aria-current', entry.id === shownId);
    return row;
  });
  if (wanted.some((row, i) => body.rows[i] !== row) || body.rows.length !== wanted.length) {
    body.replaceChildren(...wanted);
  }
  // Downloads wait for every name to be a good one.
  $('download-all').disabled = !endings.some((e) => e && e.status === 0) || endings.some(misnamed);
}

// ---- A conversion ----

function renderConversion(state, ending) {
  const { picture } = ending;
  const { width, height, tiles } = picture;
  const form = effectiveOptions(state.options);
  const fits = width * height <= maxDrawnPixels;
  $('preview').hidden = !fits;
  $('grid-lines').hidden = !fits;
  // What the Game Boy shows: the scene drawn from the tiles as the array holds them.
  const colours = fits || form.map ? sceneColours(picture, form) : null;
  if (fits) {
    const scale = scaleFor(width, room(), 1);
    if (changed($('preview'), ending, scale)) {
      drawWords($('preview'), width, height, scale, wordsOf(colours, packedShades));
    }
    if (changed($('grid-lines'), ending, scale, state.grid)) {
      drawGrid(width, height, scale, state.grid);
    }
  }
  $('grid').checked = state.grid;
  $('distinct').hidden = !form.map;
  if (form.map && changed($('distinct-tiles'), ending)) {
    const strip = tilesPicture(tiles, form.oneBit);
    drawWords($('distinct-tiles'), strip.width, strip.height, 4, wordsOf(strip.colours, packedShades));
    setText($('distinct-text'), `${count(picture.distinct, 'distinct tile', 'distinct tiles')} of ` +
      `${((width / 8) * (height / 8)).toLocaleString('en')}, numbered from ${form.firstTile}; the ` +
      'scene above is drawn from them through the map, as the Game Boy draws it.');
  }
  if (changed($('legend'), ending)) {
    const size = form.oneBit ? 8 : 16;
    const tileCount = tiles.length / size;
    $('facts').textContent = `${width} × ${height} pixels: ${width / 8} × ${height / 8} tiles, ` +
      `${count(tileCount, form.map ? 'distinct tile' : 'tile', form.map ? 'distinct tiles' : 'tiles')}, ` +
      `${count(tiles.length, 'byte', 'bytes')}` +
      (form.map ? `, and a map of ${count(picture.map.length, 'byte', 'bytes')}` : '') + '.' +
      (fits ? '' : ' Too many pixels to draw here.');
    const levels = greyLevels(picture);
    const first = (grey) => picture.grey.indexOf(grey);
    document.querySelector('#legend tbody').replaceChildren(...levels.map(({ grey, count: pixels }) => {
      const row = document.createElement('tr');
      // A level's colour, as the scene shows its first pixel.
      const colour = colours ? colours[first(grey)] : levels.findIndex((l) => l.grey === grey);
      for (const [mark, words] of [[swatch([grey, grey, grey]), `${grey}`], [swatch(shades[colour]), `${colour}`], [null, `${pixels}`]]) {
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
      $('array').hidden = false;
      $('copy').disabled = false;
    } else {
      $('array').value = '';
      $('array').hidden = true;
      $('copy').disabled = true;
      $('facts').textContent += ` The array is ${(ending.out.length / 2 ** 20).toFixed(0)} MiB of text, ` +
        'too much to show here: Download saves it.';
    }
  }
  $('header-part').hidden = !ending.header;
  if ($('header-text').value !== (ending.header ?? '')) {
    $('header-text').value = ending.header ?? '';
  }
  setText($('copied'), state.copied);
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

function renderGreys(state, picture, kept) {
  const levels = greyLevels(picture);
  const most = mostGreys(state.options);
  const many = levels.length > most;
  $('greys').hidden = !many;
  if (!many) {
    return '';
  }
  const { width, height } = picture;
  // Side by side, each at least 8 times its size, where there is room for both; else one at a
  // time, with a switch between them, each at least 8 times its size where it fits the window.
  const wide = across();
  const sideBySide = width * 8 * 2 + 32 <= wide;
  const scale = sideBySide ? scaleFor(width, wide / 2 - 16, 8)
    : Math.max(1, Math.min(16, Math.floor(wide / width)));
  const showOriginal = !sideBySide && state.showOriginal;
  $('compare').hidden = sideBySide;
  $('compare').setAttribute('aria-pressed', String(showOriginal));
  $('original-figure').hidden = !sideBySide && !showOriginal;
  $('mended-figure').hidden = !sideBySide && showOriginal;
  if (changed($('original-picture'), picture, scale)) {
    drawWords($('original-picture'), width, height, scale, wordsOf(picture.grey, packedGreys));
  }
  if (changed($('mended-picture'), picture, scale, kept.join())) {
    // Each grey through its nearest kept grey to that grey's colour number: one pass.
    const nearest = nearestKept(kept);
    const colours = coloursOfGreys(kept);
    const table = Array.from({ length: 256 }, (_, g) => packedShades[colours[nearest[g]]]);
    drawWords($('mended-picture'), width, height, scale, wordsOf(picture.grey, table));
  }
  const histogram = $('histogram');
  const largest = Math.max(...levels.map((l) => l.count));
  if (changed(histogram, picture, kept.join(), state.activeGrey)) {
    const ascending = [...levels].reverse();
    const active = ascending.some((l) => l.grey === state.activeGrey) ? state.activeGrey : ascending[0].grey;
    histogram.replaceChildren(...ascending.map(({ grey, count: pixels }) => {
      const option = document.createElement('div');
      const keep = kept.includes(grey);
      option.id = `grey-${grey}`;
      option.setAttribute('role', 'option');
      option.setAttribute('aria-selected', String(keep));
      option.setAttribute('aria-label', `grey ${grey}: ${count(pixels, 'pixel', 'pixels')}, ${keep ? 'kept' : 'mended away'}`);
      option.dataset.grey = grey;
      option.className = keep ? 'bar kept' : 'bar';
      const bar = document.createElement('span');
      bar.className = 'fill';
      bar.style.height = `${Math.max(6, Math.round(100 * Math.sqrt(pixels / largest)))}%`;
      bar.style.background = `rgb(${grey},${grey},${grey})`;
      option.append(bar);
      option.classList.toggle('active', grey === active);
      return option;
    }));
    histogram.setAttribute('aria-activedescendant', `grey-${active}`);
    if (document.activeElement === histogram) {
      $(`grey-${active}`).scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }
  const moved = levels.filter((l) => !kept.includes(l.grey)).reduce((sum, l) => sum + l.count, 0);
  setText($('kept-text'), `Kept: ${[...kept].sort((a, b) => b - a).join(', ') || 'none'}. ` +
    `${count(moved, 'pixel moves', 'pixels move')} to the nearest of them.`);
  $('mend-greys').disabled = kept.length === 0;
  const fit = most === 4 ? 'four' : 'two';
  return `The image has ${levels.length} greys; at most ${most} fit${most === 2 ? ' at 1 bit per pixel' : ''}. ` +
    `The ${fit} that change the picture least are kept at first; choose others below, and see the ` +
    'result beside the image. ';
}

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
    const across = width / 8;
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        const cell = Math.floor(y / 8) * across + Math.floor(x / 8);
        words[p] = past.has(cell) ? packedMark : packedFaded[picture.grey[p]];
      }
    }
    drawWords($('tiles-past-picture'), width, height, scale, words);
  }
  return `The image has ${picture.distinct.toLocaleString('en')} distinct tiles; the map's ` +
    `numbers hold ${picture.limit}. The marked tiles are those past them, in order of appearance. `;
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

  document.body.dataset.state = !entry ? 'ready' : !ending ? 'converting'
    : badName ? 'misnamed' : ending.status === 0 ? 'converted' : 'refused';
  document.body.classList.toggle('first-visit', entries.length === 0);
  setText($('file-name'), entries.length === 0 ? ''
    : entries.length === 1 ? `Image: ${entries[0].fileName}` : `${entries.length} images`);

  renderList(state, names, endings);
  $('option-map').checked = state.options.map;
  $('option-first-tile').disabled = !state.options.map;
  $('option-tall').checked = state.options.tallSprites;
  $('option-tall').disabled = !tallSpritesAllowed(state.options);
  $('option-one-bit').checked = state.options.oneBit;
  $('option-header').checked = state.options.header;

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
  setText($('alert'), ending && ending.status !== 0 && !badName ? ending.err : '');
  $('mended').hidden = !(ending && v.mend);
  if (ending && v.mend) {
    setText($('mended-text'), v.mend);
  }
  const converted = Boolean(ending && ending.status === 0 && ending.picture);
  $('result').hidden = !converted;
  if (converted) {
    renderConversion(state, ending);
  }
  const refusedPicture = ending && ending.status === 1 ? ending.picture : null;
  let cause = '';
  if (refusedPicture) {
    cause = renderEdges(refusedPicture, tileHeight(state.options)) +
      renderGreys(state, refusedPicture, keptOf(state, v)) + renderTilesPast(refusedPicture);
  }
  $('cause').hidden = cause === '';
  setText($('cause-text'), cause.trim());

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
