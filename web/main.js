// The page: images in (chosen, dropped or pasted, one or many, or the bundled flower, added to
// the list), the tool's array out for each under its own options, and a look at it as the Game
// Boy shows it; or the tool's message, a picture of the cause, and the mends an artist would
// make for it. This module holds the actions: each changes the one store, and render.js draws
// the page from it.
import { convert, forget, release, startWorker, write } from './convert.js';
import {
  conversionKey, conversionOf, countedLevels, effectiveOptions, endingOf, entryOf, keptOf, mostGreys, namesOf,
  optionWords, refusedForColours, tileHeight, tilesetOf, version, writeWanted,
} from './derive.js';
import { zipSync } from './fflate.js';
import { greyAt } from './chart.js';
import { count, describeGreys, greyLevels } from './mend.js';
import { fileNameFor } from './names.js';
import { render } from './render.js';
import { sheetLayout } from './sprites.js';
import { createStore, defaultOptions, initialState, withEntry } from './store.js';
import {
  fitted, panned, pictureAt, placement, splitAt, steppedZoom, zoomedAbout, zoomedBy,
} from './view.js';

const store = createStore(initialState);
const $ = (id) => document.getElementById(id);

// An entry: one image chosen, with its options, its versions (the image as it came, then each
// mend of it), `at` the one shown; `typed`, a name typed for it; `alphaAnswered`, whether it was
// told what its see-through pixels are. A version holds its source and file name, a serial
// number of its own, the mend that made it and its PNG, the greys chosen to keep, its
// conversion under the options (the tool's handle to it, the name it gives the file, the
// picture; or how the box ended it), and what the tool last wrote of that conversion under
// which names.
let ids = 0;
let serials = 0;
function newEntry(source, fileName, options) {
  return {
    id: ++ids, fileName, options, versions: [newVersion(source, fileName)], at: 0, typed: null, alphaAnswered: false,
  };
}
function newVersion(source, fileName, mend = null, png = null) {
  return { source, fileName, serial: ++serials, mend, png, kept: null, conversion: null, written: null };
}

// The entry's shown version, changed.
const withShownVersion = (s, id, change) => withEntry(s, id, (e) => ({
  versions: e.versions.map((v, i) => (i === e.at ? { ...v, ...change(v) } : v)),
}));

const shownEntry = () => entryOf(store.state, store.state.shownId);

// Converts the shown version of an entry under its options, unless it is already.
async function convertShown(id) {
  const state = store.state;
  const entry = entryOf(state, id);
  if (!entry || conversionOf(state, entry)) {
    return;
  }
  const key = conversionKey(state, entry);
  const set = tilesetOf(state, entry);
  const v = version(entry);
  // A mend keeps the arrays' names: converted under the image's own file name.
  const answer = await convert(v.source, entry.fileName, optionWords(entry.options, set && set.fileName),
    set && version(set).source);
  if (answer === null) {
    return; // forgotten meanwhile
  }
  const conversion = { key, ...answer };
  let replaced = null;
  store.update((s) => withEntry(s, id, (e) => ({
    versions: e.versions.map((x) => {
      if (x.serial !== v.serial) {
        return x;
      }
      replaced = x.conversion;
      return { ...x, conversion, written: null };
    }),
  })));
  release(replaced?.handle);
  if (!entryOf(store.state, id)) {
    release(conversion.handle);
  }
}

// Writes each entry's arrays under the names it is given, where that has not been written yet;
// a map's name is learned from the tool as it writes, and where it is taken, written again.
async function nameAll() {
  for (let round = 0; round < 4; ++round) {
    const state = store.state;
    const names = namesOf(state);
    const wanted = state.entries.map((entry, i) => {
      const c = conversionOf(state, entry);
      return c && c.handle && endingOf(state, entry, names[i]) === null
        ? { id: entry.id, c, ...writeWanted(entry, names[i]) } : null;
    }).filter(Boolean);
    if (wanted.length === 0) {
      return;
    }
    await Promise.all(wanted.map(async ({ id, c, name, mapName, header }) => {
      const written = await write(c.handle, name, mapName, header);
      if (written === null) { // gone with its worker: converted again
        store.update((s) => withShownVersion(s, id, (v) => (v.conversion === c ? { conversion: null } : {})));
        await convertShown(id);
        return;
      }
      store.update((s) => ({
        ...withEntry(s, id, (e) => ({
          versions: e.versions.map((v) => (v.conversion === c
            ? {
              ...v,
              written: {
                handle: c.handle, name, mapName, header, status: written.status, out: written.out, err: written.err, headerText: written.header,
                rom: written.rom,
                // The last arrays written of this conversion, kept in view while a name is refused.
                good: written.status === 0 ? { out: written.out, header: written.header, rom: written.rom }
                  : v.written && v.written.handle === c.handle ? v.written.good : null,
              },
            }
            : v)),
        })),
        mapNames: mapName === null && written.mapName !== '' ? { ...s.mapNames, [name]: written.mapName } : s.mapNames,
      }));
    }));
  }
}

// Every entry's shown version converted under its options, then named.
async function convertAll() {
  await Promise.all(store.state.entries.map((e) => convertShown(e.id)));
  await nameAll();
  await previewColourMend();
  await tryColour();
}

// What a colour mend of the shown version needs: its options' room a palette, unit and the
// most palettes; null where the tool does not refuse it for its colours.
function colourMendWanted(state) {
  const i = state.entries.findIndex((e) => e.id === state.shownId);
  const entry = state.entries[i];
  const ending = entry && endingOf(state, entry, namesOf(state)[i]);
  const o = entry && effectiveOptions(entry.options);
  const picture = ending && ending.picture;
  if (!picture || !picture.colours || !o.cgb || !refusedForColours(ending) ||
    picture.width % 8 !== 0 || picture.height % tileHeight(o) !== 0) {
    return null;
  }
  return { entry, picture, options: { room: o.transparent ? 3 : 4, unitHeight: tileHeight(o), transparent: o.transparent, most: 8 } };
}

// A refused colour picture's mend, made off the main thread as soon as it is refused and shown
// beside it; "Mend the colours" then takes it.
async function previewColourMend() {
  const wanted = colourMendWanted(store.state);
  if (!wanted || version(wanted.entry).colourMend) {
    return;
  }
  const { entry, picture, options } = wanted;
  const serial = version(entry).serial;
  const { mended, png } = await mendOffThread('colours', picture, options);
  let changed = 0;
  for (let p = 0; p < mended.colours.length; ++p) {
    changed += mended.colours[p] !== picture.colours[p];
  }
  store.update((s) => withEntry(s, entry.id, (e) => ({
    versions: e.versions.map((v) => (v.serial === serial ? { ...v, colourMend: { colours: mended.colours, png, changed, options } } : v)),
  })));
}

// Grey art refused for its greys is tried in colour, once a version: where a Game Boy Color
// takes it as it is, the page offers that.
async function tryColour() {
  const state = store.state;
  const names = namesOf(state);
  const tried = state.entries.map((entry, i) => {
    const v = version(entry);
    const ending = endingOf(state, entry, names[i]);
    const picture = ending && ending.picture;
    return picture && ending.status === 1 && !entry.options.cgb && v.colourFits === undefined &&
      countedLevels(picture, entry.options).length > mostGreys(entry.options) ? { entry, v } : null;
  }).filter(Boolean);
  for (const { entry, v } of tried) {
    const set = tilesetOf(store.state, entry);
    const answer = await convert(v.source, entry.fileName, optionWords({ ...entry.options, cgb: true }, set && set.fileName),
      set && version(set).source);
    let fits = false;
    if (answer && answer.handle) {
      const written = await write(answer.handle, answer.defaultName);
      fits = written !== null && written.status === 0;
      release(answer.handle);
    }
    store.update((s) => withEntry(s, entry.id, (e) => ({
      versions: e.versions.map((x) => (x.serial === v.serial ? { ...x, colourFits: fits } : x)),
    })));
  }
}

function announceResult(id) {
  const state = store.state;
  const i = state.entries.findIndex((e) => e.id === id);
  if (i < 0) {
    return '';
  }
  const entry = state.entries[i];
  const ending = endingOf(state, entry, namesOf(state)[i]);
  if (!ending) {
    return '';
  }
  if (ending.status === 0 && ending.picture) {
    const { width, height } = ending.picture;
    return `${entry.fileName}: converted, ${width / 8} × ${height / 8} tiles.`;
  }
  return `${entry.fileName}: ${ending.err.trim() || `exit status ${ending.status}`}`;
}

// New images, added to the list with the options for the next image, each converted in turn;
// the first shown as soon as it is.
async function take(files) {
  if (files.length === 0) {
    return;
  }
  const entries = files.map((file) => newEntry(file, file.name, store.state.nextOptions));
  store.update((s) => ({
    entries: [...s.entries, ...entries],
    shownId: entries[0].id,
    optionsFor: 'shown',
    announcement: `Converting ${files.length === 1 ? files[0].name : `${files.length} images`}…`,
    copied: '',
    textShown: false,
    view: fitted(s.view),
  }));
  document.body.dataset.listed = '';
  await convertAll();
  if (!entryOf(store.state, entries[0].id)) {
    return;
  }
  const shown = store.state.shownId;
  store.update(() => ({
    announcement: entries.length === 1 ? announceResult(shown)
      : `${entries.length} images converted or refused; ${announceResult(shown)}`,
  }));
  document.body.dataset.listed = String(store.state.entries.length);
}

// How long Undo stays offered after images are taken off the list.
const undoFor = 20000;
let undoTimer = null;
// The list as it was, for Undo: the entries taken off converted again when brought back.
function offerUndo(entries, shownId, said) {
  clearTimeout(undoTimer);
  undoTimer = setTimeout(() => store.update(() => ({ undo: null })), undoFor);
  return { undo: { entries, shownId, said }, announcement: `${said} Undo brings ${entries.length === 1 ? 'it' : 'them'} back.`, focus: { id: 'undo' } };
}
const unconverted = (entry) => ({ ...entry, versions: entry.versions.map((v) => ({ ...v, conversion: null, written: null })) });

// An image taken off the list: its conversions released; the screens that used it as their
// tileset are without one, and said so.
async function remove(id) {
  const state = store.state;
  const i = state.entries.findIndex((e) => e.id === id);
  if (i < 0) {
    return;
  }
  const gone = state.entries[i];
  if (state.entries.length === 1) {
    forget();
  }
  gone.versions.forEach((v) => release(v.conversion?.handle));
  const screens = state.entries.filter((e) => e.id !== id && e.options.tileset === id);
  const rest = state.entries.filter((e) => e.id !== id).map((e) => (e.options.tileset === id
    ? { ...e, options: { ...e.options, tileset: null } } : e));
  const next = rest[Math.min(i, rest.length - 1)] ?? null;
  const said = `${gone.fileName} taken off the list.` + (screens.length === 0 ? ''
    : ` ${screens.map((e) => e.fileName).join(', ')} ${screens.length === 1 ? 'numbers its map' : 'number their maps'} without its tiles now.`);
  const before = state.entries.map((e) => (e.id === id ? unconverted(e) : e));
  store.update((s) => ({
    entries: rest,
    shownId: s.shownId === id ? next && next.id : s.shownId,
    ...offerUndo(before, s.shownId, said),
  }));
  await convertAll();
}

// The list emptied.
function removeAll() {
  forget();
  for (const entry of store.state.entries) {
    entry.versions.forEach((v) => release(v.conversion?.handle));
  }
  store.update((s) => ({
    entries: [], shownId: null, ...offerUndo(s.entries.map(unconverted), s.shownId, 'The list is empty.'),
  }));
}

// The list as it was before the last removal: every entry with the options it had.
async function undo() {
  const { undo: was } = store.state;
  if (!was) {
    return;
  }
  clearTimeout(undoTimer);
  // Images listed since stay, after those brought back.
  const kept = new Map(store.state.entries.map((e) => [e.id, e]));
  const back = new Set(was.entries.map((e) => e.id));
  store.update((s) => ({
    entries: [...was.entries.map((e) => (kept.has(e.id) ? { ...kept.get(e.id), options: e.options } : e)),
      ...s.entries.filter((e) => !back.has(e.id))],
    shownId: was.shownId,
    undo: null,
    announcement: 'Brought back.',
    focus: { id: 'images' },
  }));
  document.body.dataset.listed = String(store.state.entries.length);
  await convertAll();
}

function show(id) {
  store.update((s) => ({
    shownId: id, optionsFor: 'shown', copied: '', textShown: false, chartNote: '', focus: { id: 'details' }, announcement: announceResult(id), view: fitted(s.view),
  }));
  previewColourMend();
}

let typing = null;
function rename(id, name) {
  clearTimeout(typing);
  store.update((s) => withEntry(s, id, (e) => {
    const c = conversionOf(s, e);
    return { typed: c && name === c.defaultName ? null : name };
  }));
  typing = setTimeout(async () => {
    await nameAll();
    if (id === store.state.shownId) {
      store.update(() => ({ announcement: announceResult(id) }));
    }
  }, 150);
}

// The options the fieldset shows changed: the next image's, or the shown image's, which is
// converted again with them (the next image's stay as they are).
async function setOptions(change) {
  const entry = store.state.optionsFor === 'next' ? null : shownEntry();
  if (!entry) {
    store.update((s) => ({ nextOptions: { ...s.nextOptions, ...change } }));
    return;
  }
  const options = { ...entry.options, ...change };
  store.update((s) => ({ ...withEntry(s, entry.id, () => ({ options })), chartNote: '' }));
  await convertAll();
  if (store.state.shownId === entry.id) {
    store.update(() => ({ announcement: announceResult(entry.id) }));
  }
}

// ---- Mends, made off the page's main thread (mending.js) ----

let mender = null;
let mends = 0;
function mendOffThread(how, picture, argument) {
  mender ??= new Worker('mending.js', { type: 'module' });
  const id = ++mends;
  return new Promise((resolve) => {
    const listen = ({ data }) => {
      if (data.id === id) {
        mender.removeEventListener('message', listen);
        resolve(data);
      }
    };
    mender.addEventListener('message', listen);
    const { width, height, grey, alpha, colours } = picture;
    mender.postMessage({ id, how, picture: { width, height, grey, alpha: alpha ?? null, colours: colours ?? null }, argument });
  });
}

// A mend of the shown version, described: made off the main thread, the page busy meanwhile;
// converted as the command line converts its PNG, as a new version, shown, with the next thing
// to do in focus.
async function mend(how, argument, description) {
  const id = store.state.shownId;
  const entry = entryOf(store.state, id);
  store.update(() => ({ busy: 'Mending…', announcement: 'Mending…' }));
  const { png } = await mendOffThread(how, version(entry).conversion.picture, argument);
  const fileName = `${entry.fileName.replace(/\.[^.]*$/, '')}-mended.png`;
  store.update((s) => ({
    ...withEntry(s, id, (e) => ({
      versions: [...e.versions.slice(0, e.at + 1), newVersion(png, fileName, description, png)],
      at: e.at + 1,
    })),
    busy: '',
    chartNote: '',
  }));
  await convertAll();
  store.update(() => ({ focus: { id: 'download-image' }, announcement: `${description} ${announceResult(id)}` }));
}

function toggleGrey(grey) {
  const entry = shownEntry();
  const kept = keptOf(entry, version(entry));
  const most = mostGreys(entry.options);
  let next = kept;
  let said;
  if (kept.includes(grey)) {
    next = kept.filter((g) => g !== grey);
    said = `Grey ${grey} mended away.`;
  } else if (kept.length < most) {
    next = [...kept, grey].sort((a, b) => b - a);
    said = `Grey ${grey} kept.`;
  } else {
    said = `Grey ${grey} is not kept: ${['no', 'one grey is', 'two greys are', 'three greys are', 'four greys are'][most]} ` +
      `kept already (${kept.join(', ')}), the most that fit. Let one go first.`;
  }
  store.update((s) => ({
    ...withShownVersion(s, entry.id, () => ({ kept: next })), activeGrey: grey, chartNote: said, chartRefused: next === kept,
    announcement: said,
  }));
}

function save(bytes, fileName, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The entry shown, its names and its ending.
function shownNow() {
  const state = store.state;
  const i = state.entries.findIndex((e) => e.id === state.shownId);
  if (i < 0) {
    return null;
  }
  const entry = state.entries[i];
  const names = namesOf(state)[i];
  return { entry, names, ending: endingOf(state, entry, names) };
}

// ---- Wiring: images in ----

$('image').addEventListener('change', () => {
  take([...$('image').files]);
  $('image').value = ''; // the same file chosen again is read again
});

$('try-flower').addEventListener('click', async () => {
  const bytes = new Uint8Array(await (await fetch('flower.png')).arrayBuffer());
  take([new File([bytes], 'flower.png', { type: 'image/png' })]);
});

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

// ---- The list, the name and the options ----

$('images').addEventListener('click', (event) => {
  const row = event.target.closest('tr[data-id]');
  const button = event.target.closest('button');
  if (row && button) {
    if (button.classList.contains('remove')) {
      remove(Number(row.dataset.id));
    } else {
      show(Number(row.dataset.id));
    }
  }
});

$('remove-all').addEventListener('click', removeAll);
$('undo').addEventListener('click', undo);

$('name').addEventListener('input', () => {
  if (store.state.shownId !== null) {
    rename(store.state.shownId, $('name').value);
  }
});

const checkbox = (id, option) => $(id).addEventListener('change', () => setOptions({ [option]: $(id).checked }));
checkbox('option-map', 'map');
checkbox('option-tall', 'tallSprites');
checkbox('option-one-bit', 'oneBit');
checkbox('option-transparent', 'transparent');
checkbox('option-metasprites', 'metasprites');
checkbox('option-flips', 'flips');
checkbox('option-cgb', 'cgb');
const typed = (id, option) => $(id).addEventListener('change', () => setOptions({ [option]: $(id).value }));
typed('option-first-tile', 'firstTile');
typed('option-greys', 'greys');
typed('option-frame-width', 'frameWidth');
typed('option-frame-height', 'frameHeight');
typed('option-pivot', 'pivot');
typed('option-bank', 'bank');
$('option-tileset').addEventListener('change', () => {
  setOptions({ tileset: $('option-tileset').value === '' ? null : Number($('option-tileset').value) });
});
$('greys-preset').addEventListener('click', () => setOptions({ greys: '255,170,85,0' }));
$('option-header').addEventListener('change', async () => {
  const entry = store.state.optionsFor === 'next' ? null : shownEntry();
  const header = $('option-header').checked;
  store.update((s) => (entry
    ? withEntry(s, entry.id, (e) => ({ options: { ...e.options, header } }))
    : { nextOptions: { ...s.nextOptions, header } }));
  await nameAll();
});

// The options for the next image: shown in the fieldset on request, taken from the image shown
// or set back to none.
$('next-options').addEventListener('click', () => store.update((s) => ({
  optionsFor: s.optionsFor === 'next' ? 'shown' : 'next', focus: { id: 'option-map' },
})));
$('next-from-shown').addEventListener('click', () => {
  const entry = shownEntry();
  store.update(() => ({ nextOptions: { ...entry.options }, announcement: `The next image takes the options of ${entry.fileName}.` }));
});
$('next-none').addEventListener('click', () => store.update(() => ({
  nextOptions: defaultOptions, announcement: 'The next image takes no options.',
})));

// An image's see-through pixels: colour 0, or the greys they hide.
const answerAlpha = (transparent) => {
  const entry = shownEntry();
  store.update((s) => withEntry(s, entry.id, () => ({ alphaAnswered: true })));
  setOptions({ transparent });
};
$('alpha-colour-0').addEventListener('click', () => answerAlpha(true));
$('alpha-hidden').addEventListener('click', () => answerAlpha(false));

// ---- The pictures: zoom, pan and split, both in step ----

const setView = (change) => store.update((s) => ({ view: { ...s.view, ...change } }));
// The picture shown and the viewer's size.
function viewed() {
  const { ending } = shownNow() ?? {};
  const viewer = $('viewer');
  return ending && ending.picture
    ? { picture: ending.picture, pane: { width: viewer.clientWidth, height: viewer.clientHeight } } : null;
}
// A point of the viewer in its pane's pixels: side by side, the pane it is in.
function inPane(event) {
  const box = $('viewer').getBoundingClientRect();
  const x = event.clientX - box.left;
  const half = (box.width + 8) / 2;
  return { x: store.state.view.mode === 'side' && x >= half ? x - half : x, y: event.clientY - box.top };
}

$('view-side').addEventListener('click', () => setView({ mode: 'side' }));
$('view-split').addEventListener('click', () => setView({ mode: 'split' }));
$('zoom-fit').addEventListener('click', () => store.update((s) => ({ view: fitted(s.view) })));
const zoomKeys = (steps) => {
  const seen = viewed();
  if (seen) {
    store.update((s) => ({ view: zoomedBy(s.view, seen.picture, seen.pane, steps) }));
  }
};
$('zoom-in').addEventListener('click', () => zoomKeys(1));
$('zoom-out').addEventListener('click', () => zoomKeys(-1));
$('grid').addEventListener('change', () => setView({ grid: $('grid').checked }));
$('numbers').addEventListener('change', () => setView({ numbers: $('numbers').checked }));
$('show-attributes').addEventListener('change', () => setView({ attributes: $('show-attributes').checked }));
$('device-cgb').addEventListener('click', () => setView({ device: 'cgb' }));
$('device-dmg').addEventListener('click', () => setView({ device: 'dmg' }));

// The wheel zooms the pictures with Ctrl or ⌘ held (a touchpad's pinch comes so too), or once
// the viewer has the focus; else it scrolls the page, as a wheel does. A step each notch: the
// small deltas of a touchpad gather until they make one.
let wheeled = 0;
$('viewer').addEventListener('wheel', (event) => {
  const seen = viewed();
  if (!seen || !(event.ctrlKey || event.metaKey || document.activeElement === $('viewer'))) {
    return;
  }
  event.preventDefault();
  const notch = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? 100 : 3;
  wheeled += event.deltaY;
  const steps = Math.trunc(wheeled / notch);
  if (steps === 0) {
    return;
  }
  wheeled -= steps * notch;
  const { x, y } = inPane(event);
  store.update((s) => ({ view: zoomedAbout(s.view, seen.picture, seen.pane, (zoom) => steppedZoom(zoom, -steps), x, y) }));
}, { passive: false });

$('viewer').addEventListener('keydown', (event) => {
  const seen = viewed();
  if (!seen) {
    return;
  }
  const moves = { ArrowLeft: [32, 0], ArrowRight: [-32, 0], ArrowUp: [0, 32], ArrowDown: [0, -32] };
  if (event.key === '+' || event.key === '=') {
    zoomKeys(1);
  } else if (event.key === '-') {
    zoomKeys(-1);
  } else if (event.key === '0') {
    store.update((s) => ({ view: fitted(s.view) }));
  } else if (event.key in moves) {
    const [dx, dy] = moves[event.key];
    store.update((s) => ({ view: panned(s.view, seen.picture, seen.pane, dx, dy) }));
  } else {
    return;
  }
  event.preventDefault();
});

// Pointers on the pictures: one drags (the picture; on a sprite sheet, a frame's pivot or the
// frame's edge), two pinch.
const pointers = new Map();
let drag = null;
const sheetOptions = () => {
  const entry = shownEntry();
  return entry && entry.options.metasprites && !entry.options.map ? entry.options : null;
};
// What a pointer takes hold of on a sprite sheet: the pivot of the frame under it, or the first
// frame's right or bottom edge; within 6 screen pixels.
function heldOnSheet(seen, at) {
  const options = sheetOptions();
  if (!options) {
    return null;
  }
  const layout = sheetLayout(options);
  if (!(layout.width > 0 && layout.height > 0)) {
    return null;
  }
  const { zoom } = placement(store.state.view, seen.picture, seen.pane);
  const point = pictureAt(store.state.view, seen.picture, seen.pane, at.x, at.y);
  const near = 9 / zoom; // the ring's size, and a little more
  const left = Math.floor(point.x / layout.width) * layout.width;
  const top = Math.floor(point.y / layout.height) * layout.height;
  if (Math.abs(point.x - left - layout.pivotX) <= near && Math.abs(point.y - top - layout.pivotY) <= near) {
    return { what: 'pivot', left, top };
  }
  const rightEdge = Math.abs(point.x - layout.width) <= near && point.y <= layout.height + near;
  const bottomEdge = Math.abs(point.y - layout.height) <= near && point.x <= layout.width + near;
  return rightEdge || bottomEdge ? { what: 'frame', right: rightEdge, bottom: bottomEdge } : null;
}

$('viewer').addEventListener('pointerdown', (event) => {
  if (event.target.id === 'split-handle') {
    return;
  }
  const seen = viewed();
  if (!seen) {
    return;
  }
  $('viewer').setPointerCapture(event.pointerId);
  pointers.set(event.pointerId, inPane(event));
  if (pointers.size === 1) {
    const held = heldOnSheet(seen, inPane(event));
    drag = held ? { ...held, options: sheetOptions() } : { what: 'pan' };
  } else {
    const [a, b] = [...pointers.values()];
    drag = { what: 'pinch', distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), zoom: placement(store.state.view, seen.picture, seen.pane).zoom };
  }
});
$('viewer').addEventListener('pointermove', (event) => {
  if (!pointers.has(event.pointerId) || !drag) {
    return;
  }
  const seen = viewed();
  const before = pointers.get(event.pointerId);
  const now = inPane(event);
  const others = [...pointers].filter(([id]) => id !== event.pointerId).map(([, at]) => at);
  pointers.set(event.pointerId, now);
  if (!seen) {
    return;
  }
  if (drag.what === 'pinch' && others.length === 1) {
    // The zoom the fingers' spread asks since they met, to its nearest step.
    const [other] = others;
    const spread = Math.hypot(now.x - other.x, now.y - other.y) / drag.distance;
    store.update((s) => ({ view: zoomedAbout(s.view, seen.picture, seen.pane, () => drag.zoom * spread, (now.x + other.x) / 2, (now.y + other.y) / 2) }));
  } else if (drag.what === 'pan') {
    store.update((s) => ({ view: panned(s.view, seen.picture, seen.pane, now.x - before.x, now.y - before.y) }));
  } else if (drag.what === 'pivot' || drag.what === 'frame') {
    const point = pictureAt(store.state.view, seen.picture, seen.pane, now.x, now.y);
    const layout = sheetLayout(drag.options);
    if (drag.what === 'pivot') {
      const x = Math.min(layout.width, Math.max(0, Math.round(point.x - drag.left)));
      const y = Math.min(layout.height, Math.max(0, Math.round(point.y - drag.top)));
      drag.change = { pivot: `${x},${y}` };
    } else {
      const tall = drag.options.tallSprites ? 16 : 8;
      const snap = (v, unit, whole) => Math.min(whole, Math.max(unit, Math.round(v / unit) * unit));
      drag.change = {
        ...(drag.right ? { frameWidth: String(snap(point.x, 8, seen.picture.width)) } : {}),
        ...(drag.bottom ? { frameHeight: String(snap(point.y, tall, seen.picture.height)) } : {}),
      };
    }
    store.update(() => ({ sheetDrag: { ...drag.options, ...drag.change } }));
  }
});
const letGo = (event) => {
  pointers.delete(event.pointerId);
  if (pointers.size > 0) {
    return;
  }
  const ended = drag;
  drag = null;
  if (ended && ended.change) {
    store.update(() => ({ sheetDrag: null }));
    setOptions(ended.change);
  }
};
$('viewer').addEventListener('pointerup', letGo);
$('viewer').addEventListener('pointercancel', letGo);

// The split's handle: dragged, or moved by the arrow keys.
$('split-handle').addEventListener('pointerdown', (event) => {
  $('split-handle').setPointerCapture(event.pointerId);
});
$('split-handle').addEventListener('pointermove', (event) => {
  if ($('split-handle').hasPointerCapture(event.pointerId)) {
    const box = $('viewer').getBoundingClientRect();
    setView({ split: splitAt({ width: box.width }, event.clientX - box.left) });
  }
});
$('split-handle').addEventListener('keydown', (event) => {
  const steps = { ArrowLeft: -0.05, ArrowRight: 0.05, ArrowDown: -0.05, ArrowUp: 0.05, Home: -1, End: 1 };
  if (event.key in steps) {
    event.preventDefault();
    event.stopPropagation();
    setView({ split: Math.min(1, Math.max(0, store.state.view.split + steps[event.key])) });
  }
});

// ---- A sprite sheet's frames, drawn back in turn ----

let ticking = null;
function animate() {
  clearInterval(ticking);
  const { rate, paused } = store.state.animation;
  if (!paused) {
    ticking = setInterval(() => store.update((s) => ({ animation: { ...s.animation, tick: (s.animation.tick ?? 0) + 1 } })), 1000 / rate);
  }
}
$('rate').addEventListener('input', () => {
  store.update((s) => ({ animation: { ...s.animation, rate: Number($('rate').value) } }));
  animate();
});
$('pause').addEventListener('click', () => {
  store.update((s) => ({ animation: { ...s.animation, paused: !s.animation.paused } }));
  animate();
});

// ---- The chart of greys ----

$('histogram').addEventListener('click', (event) => {
  const entry = shownEntry();
  const box = $('histogram').getBoundingClientRect();
  const grey = greyAt(countedLevels(version(entry).conversion.picture, entry.options), (event.clientX - box.left) / box.width);
  if (grey !== null) {
    toggleGrey(grey);
  }
});
$('histogram').addEventListener('keydown', (event) => {
  const options = [...$('histogram').querySelectorAll('[role="option"]')];
  const active = options.findIndex((o) => o.id === $('histogram').getAttribute('aria-activedescendant'));
  // A tenth of the greys a page, at least 8.
  const page = Math.max(8, Math.round(options.length / 10));
  const moves = {
    ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: page, PageDown: -page, Home: -Infinity, End: Infinity,
  };
  if (event.key in moves) {
    event.preventDefault();
    const to = Math.max(0, Math.min(options.length - 1, (active < 0 ? 0 : active) + moves[event.key]));
    store.update(() => ({ activeGrey: Number(options[to].dataset.grey) }));
  } else if ((event.key === ' ' || event.key === 'Enter') && active >= 0) {
    event.preventDefault();
    toggleGrey(Number(options[active].dataset.grey));
  }
});
$('histogram').addEventListener('pointermove', (event) => {
  const entry = shownEntry();
  const box = $('histogram').getBoundingClientRect();
  const grey = greyAt(countedLevels(version(entry).conversion.picture, entry.options), (event.clientX - box.left) / box.width);
  if (grey !== store.state.hoverGrey) {
    store.update(() => ({ hoverGrey: grey }));
  }
});
$('histogram').addEventListener('pointerleave', () => store.update(() => ({ hoverGrey: null })));

// ---- Mends ----

$('mend-greys').addEventListener('click', () => {
  const { entry } = shownNow();
  const v = version(entry);
  const kept = keptOf(entry, v);
  mend('greys', kept, describeGreys(countedLevels(v.conversion.picture, entry.options), kept));
});

$('mend-pinned').addEventListener('click', () => {
  const { entry } = shownNow();
  const { picture } = version(entry).conversion;
  const pinned = entry.options.greys.split(',').map(Number);
  mend('greys', pinned, describeGreys(greyLevels(picture), pinned));
});

$('threshold').addEventListener('input', () => {
  const { entry } = shownNow();
  store.update((s) => withShownVersion(s, entry.id, () => ({ threshold: Number($('threshold').value) })));
});
$('mend-alpha').addEventListener('click', () => {
  const { entry } = shownNow();
  const threshold = version(entry).threshold ?? 128;
  mend('alpha', threshold, `Made each pixel see-through or opaque: see-through below alpha ${threshold}, opaque from it.`);
});

$('crop').addEventListener('click', () => {
  const { entry } = shownNow();
  const { picture } = version(entry).conversion;
  const tall = tileHeight(entry.options);
  const width = picture.width - (picture.width % 8);
  const height = picture.height - (picture.height % tall);
  mend('crop', tall, `Cropped to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${width} × ${height}, dropping ${count(picture.width - width, 'column', 'columns')} at the right and ` +
    `${count(picture.height - height, 'row', 'rows')} at the bottom.`);
});

$('pad').addEventListener('click', () => {
  const { entry } = shownNow();
  const { picture } = version(entry).conversion;
  const tall = tileHeight(entry.options);
  const width = Math.ceil(picture.width / 8) * 8;
  const height = Math.ceil(picture.height / tall) * tall;
  mend('pad', tall, `Padded to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${width} × ${height}, adding ${count(width - picture.width, 'column', 'columns')} at the right and ` +
    `${count(height - picture.height, 'row', 'rows')} at the bottom in grey ${greyLevels(picture)[0].grey}, the ` +
    `brightest${picture.alpha ? ', see-through' : ''}.`);
});

$('original').addEventListener('click', async () => {
  const { id } = shownNow().entry;
  store.update((s) => ({ ...withEntry(s, id, () => ({ at: 0 })), focus: { id: 'details' } }));
  await convertAll();
  store.update(() => ({ announcement: `Back to the original. ${announceResult(id)}` }));
});

$('try-cgb').addEventListener('click', () => setOptions({ cgb: true }));

// The colour mend shown beside the picture, taken as a new version.
$('mend-colours').addEventListener('click', async () => {
  const { entry } = shownNow();
  const v = version(entry);
  const { png, changed, options } = v.colourMend;
  const description = `Mended the colours: each tile of at most ${options.room} colours${options.room === 3 ? ' beside see-through colour 0' : ''}, ` +
    `all in at most ${options.most} palettes; ${count(changed, 'pixel', 'pixels')} moved to the nearest colour of ${changed === 1 ? 'its' : 'their'} tile's palette.`;
  const fileName = `${entry.fileName.replace(/\.[^.]*$/, '')}-mended.png`;
  store.update((s) => withEntry(s, entry.id, (e) => ({
    versions: [...e.versions.slice(0, e.at + 1), newVersion(png, fileName, description, png)],
    at: e.at + 1,
  })));
  await convertAll();
  store.update(() => ({ focus: { id: 'download-image' }, announcement: `${description} ${announceResult(entry.id)}` }));
});

$('download-image').addEventListener('click', () => {
  const v = version(shownNow().entry);
  save(v.png, v.fileName, 'image/png');
});

// ---- The arrays out ----

// The clipboard, where the page may reach it (a page served over https, or from this
// computer); else the text selected for a copy by hand, or by the browser's own command.
$('copy').addEventListener('click', async () => {
  let said = 'Copied.';
  try {
    await navigator.clipboard.writeText($('array').value);
  } catch {
    store.update(() => ({ textShown: true }));
    $('array').focus();
    $('array').select();
    if (!document.execCommand('copy')) {
      said = 'This page cannot reach the clipboard here (it is served over plain http): the ' +
        'array is selected, to copy by hand.';
    }
  }
  store.update(() => ({ copied: said }));
  setTimeout(() => store.update((s) => (s.copied === said ? { copied: '' } : {})), said === 'Copied.' ? 2000 : 8000);
});

$('show-text').addEventListener('click', () => store.update(() => ({ textShown: true, focus: { id: 'array' } })));

// Saved as NAME.c, the array's name, and its header as NAME.h where one is asked for.
$('download').addEventListener('click', () => {
  const { names, ending } = shownNow();
  save(ending.out, fileNameFor(names.name, ending.defaultName), 'text/x-c');
  if (ending.header) {
    save(ending.header, `${names.name}.h`, 'text/x-c');
  }
});

// A ROM that shows the conversion on a Game Boy, as `pindrel --rom=NAME.gb` writes it.
$('download-rom').addEventListener('click', () => {
  const { names, ending } = shownNow();
  save(ending.rom, fileNameFor(names.name, ending.defaultName).replace(/\.c$/, '.gb'), 'application/octet-stream');
});

// One zip of a NAME.c for every image converted (as shown: mended, if it was), each with its
// own options and under the name it is given, its arrays named apart from every other's, and
// its NAME.h where it asks for one; the refused are left out, and the list says why.
$('download-all').addEventListener('click', async () => {
  await nameAll();
  const state = store.state;
  const names = namesOf(state);
  const members = {};
  state.entries.forEach((entry, i) => {
    const ending = endingOf(state, entry, names[i]);
    if (ending && ending.status === 0) {
      members[fileNameFor(names[i].name, ending.defaultName)] = ending.out;
      if (ending.header) {
        members[`${names[i].name}.h`] = new TextEncoder().encode(ending.header);
      }
    }
  });
  save(zipSync(members, { level: 9 }), 'pindrel-tiles.zip', 'application/zip');
});

window.addEventListener('resize', () => store.update(() => ({})));

// On a phone the options start folded: the picture and the answer come first.
if (window.matchMedia('(max-width: 40rem)').matches) {
  $('options-part').open = false;
}

startWorker();
store.subscribe(render);
render(store.state);
animate();
