// The page: images in (chosen, dropped or pasted, one or many, or the bundled flower), the
// tool's array out for each, and a look at it as the Game Boy shows it; or the tool's message,
// a picture of the cause, and the mends an artist would make for it. This module holds the
// actions: each changes the one store, and render.js draws the page from it.
import { convert, forget, startWorker } from './convert.js';
import { zipSync } from './fflate.js';
import { bestKept, cropToTiles, describeGreys, greyLevels, mendGreys, padToTiles } from './mend.js';
import { distinctNames, fileNameFor } from './names.js';
import { greyPng } from './png.js';
import { render } from './render.js';
import { createStore, initialState, optionArgs, withEntry } from './store.js';

const store = createStore(initialState);
const $ = (id) => document.getElementById(id);

// An entry: one image chosen, with its versions (the image as it came, then each mend of it,
// each with its conversion under the name the command line gives it), `at` the one shown;
// `typed`, a name typed for it; `named`, the shown version converted under the name it is
// given, where that is not the command line's; `pending`, conversions under way for it.
let ids = 0;
function newEntry(source, fileName) {
  return { id: ++ids, fileName, source, versions: [], at: 0, typed: null, named: null, pending: 1 };
}

export const version = (entry) => entry.versions[entry.at];

// The names the entries' arrays are given: the name typed, or the command line's, made
// distinct where two images would declare the same array.
export function usedNames(entries) {
  const wanted = entries.map((e) => (e.versions.length === 0 ? null : e.typed ?? version(e).ending.defaultName));
  const distinct = distinctNames(wanted.filter((name) => name !== null));
  let k = 0;
  return wanted.map((name) => (name === null ? { name: null, clashed: null } : distinct[k++]));
}

// The conversion shown for an entry: under the name it is given and the options chosen; null
// while that is made.
export function shownEnding(entry, used, options = store.state.options) {
  const v = version(entry);
  if (!v) {
    return null;
  }
  const args = optionArgs(options).join(' ');
  if (used.name === v.ending.defaultName && entry.typed === null && args === '') {
    return v.ending;
  }
  const { named } = entry;
  return named && named.name === used.name && named.at === entry.at && named.args === args ? named.ending : null;
}

const entryOf = (id) => store.state.entries.find((e) => e.id === id);

// Converts each entry's shown version under the name it is given, where that is not the
// command line's and has not been made yet.
async function nameAll() {
  const { entries } = store.state;
  const used = usedNames(entries);
  await Promise.all(entries.map(async (entry, i) => {
    if (entry.versions.length === 0 || shownEnding(entry, used[i]) !== null) {
      return;
    }
    const { name } = used[i];
    const { at } = entry;
    const v = version(entry);
    const options = optionArgs(store.state.options);
    store.update((s) => withEntry(s, entry.id, (e) => ({ pending: e.pending + 1 })));
    const ending = await convert(v.source, v.fileName, name, options);
    store.update((s) => withEntry(s, entry.id, (e) => ({
      pending: e.pending - 1,
      named: ending && e.at === at ? { name, at, args: options.join(' '), ending } : e.named,
    })));
  }));
}

function announceResult(entry) {
  const i = store.state.entries.indexOf(entry);
  const ending = shownEnding(entry, usedNames(store.state.entries)[i]);
  if (!ending) {
    return '';
  }
  if (ending.status === 0 && ending.picture) {
    const { width, height } = ending.picture;
    return `${entry.fileName}: converted, ${width / 8} × ${height / 8} tiles.`;
  }
  return `${entry.fileName}: ${ending.err.trim() || `exit status ${ending.status}`}`;
}

// New images: each converted in turn, the first shown as soon as it is.
async function take(files) {
  if (files.length === 0) {
    return;
  }
  forget();
  const entries = files.map((file) => newEntry(file, file.name));
  store.update(() => ({
    entries,
    shownId: entries[0].id,
    announcement: `Converting ${files.length === 1 ? files[0].name : `${files.length} images`}…`,
    copied: '',
  }));
  document.body.dataset.listed = '';
  await Promise.all(entries.map(async (entry) => {
    const ending = await convert(entry.source, entry.fileName);
    if (ending === null || !entryOf(entry.id)) {
      return; // other images came meanwhile
    }
    store.update((s) => withEntry(s, entry.id, (e) => ({
      pending: e.pending - 1,
      versions: [{ ending, source: e.source, fileName: e.fileName, mend: null, png: null, kept: null }],
    })));
  }));
  if (!entryOf(entries[0].id)) {
    return;
  }
  await nameAll();
  const shown = entryOf(store.state.shownId);
  store.update(() => ({
    announcement: entries.length === 1 ? announceResult(shown)
      : `${entries.length} images converted or refused; ${announceResult(shown)}`,
  }));
  document.body.dataset.listed = String(entries.length);
}

function show(id) {
  const entry = entryOf(id);
  store.update(() => ({ shownId: id, copied: '', focus: { id: 'details' }, announcement: announceResult(entry) }));
}

let typing = null;
function rename(id, name) {
  clearTimeout(typing);
  store.update((s) => withEntry(s, id, (e) => {
    const v = version(e);
    return { typed: v && name === v.ending.defaultName ? null : name };
  }));
  typing = setTimeout(async () => {
    await nameAll();
    const entry = entryOf(id);
    if (entry && id === store.state.shownId) {
      store.update(() => ({ announcement: announceResult(entry) }));
    }
  }, 150);
}

// A mend of the shown version: `picture` converted as the command line converts its PNG, as a
// new version, shown, with the next thing to do in focus.
async function mend(picture, description) {
  const entry = entryOf(store.state.shownId);
  const png = greyPng(picture);
  const fileName = entry.fileName.replace(/\.[^.]*$/, '') + '.png';
  store.update((s) => withEntry(s, entry.id, (e) => ({ pending: e.pending + 1 })));
  const ending = await convert(png, fileName);
  if (ending === null || !entryOf(entry.id)) {
    return;
  }
  store.update((s) => withEntry(s, entry.id, (e) => ({
    pending: e.pending - 1,
    versions: [...e.versions.slice(0, e.at + 1), { ending, source: png, fileName, mend: description, png, kept: null }],
    at: e.at + 1,
    named: null,
  })));
  await nameAll();
  const mended = entryOf(entry.id);
  store.update(() => ({ focus: { id: 'download-image' }, announcement: `${description} ${announceResult(mended)}` }));
}

// The most greys a conversion takes: four, or two at 1 bit a pixel.
const mostGreys = () => (store.state.options.oneBit ? 2 : 4);

// The greys kept of a refused picture: those chosen, or at first those that lose least.
export function keptOf(v) {
  const most = mostGreys();
  return v.kept && v.kept.length <= most ? v.kept : bestKept(greyLevels(v.ending.picture), most);
}

function toggleGrey(grey) {
  const entry = entryOf(store.state.shownId);
  const v = version(entry);
  const kept = keptOf(v);
  let next;
  let said;
  if (kept.includes(grey)) {
    next = kept.filter((g) => g !== grey);
    said = `Grey ${grey} mended away.`;
  } else if (kept.length < mostGreys()) {
    next = [...kept, grey].sort((a, b) => b - a);
    said = `Grey ${grey} kept.`;
  } else {
    next = kept;
    said = `${mostGreys() === 4 ? 'Four' : 'Two'} greys are kept already (${kept.join(', ')}): let one go first.`;
  }
  store.update((s) => ({
    ...withEntry(s, entry.id, (e) => ({ versions: e.versions.map((x, i) => (i === e.at ? { ...x, kept: next } : x)) })),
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

function shownNow() {
  const { entries, shownId } = store.state;
  const i = entries.findIndex((e) => e.id === shownId);
  return i < 0 ? null : { entry: entries[i], used: usedNames(entries)[i] };
}

// ---- Wiring ----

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

$('name').addEventListener('input', () => {
  if (store.state.shownId !== null) {
    rename(store.state.shownId, $('name').value);
  }
});

$('images').addEventListener('click', (event) => {
  const row = event.target.closest('tr[data-id]');
  if (row && event.target.closest('button')) {
    show(Number(row.dataset.id));
  }
});
$('images').addEventListener('input', (event) => {
  const row = event.target.closest('tr[data-id]');
  if (row && event.target.matches('input')) {
    rename(Number(row.dataset.id), event.target.value);
  }
});

$('grid').addEventListener('change', () => store.update(() => ({ grid: $('grid').checked })));

$('histogram').addEventListener('click', (event) => {
  const option = event.target.closest('[role="option"]');
  if (option) {
    toggleGrey(Number(option.dataset.grey));
  }
});
$('histogram').addEventListener('keydown', (event) => {
  const options = [...$('histogram').querySelectorAll('[role="option"]')];
  const active = options.findIndex((o) => o.id === $('histogram').getAttribute('aria-activedescendant'));
  const moves = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, Home: -Infinity, End: Infinity };
  if (event.key in moves) {
    event.preventDefault();
    const to = Math.max(0, Math.min(options.length - 1, (active < 0 ? 0 : active) + moves[event.key]));
    store.update(() => ({ activeGrey: Number(options[to].dataset.grey) }));
  } else if ((event.key === ' ' || event.key === 'Enter') && active >= 0) {
    event.preventDefault();
    toggleGrey(Number(options[active].dataset.grey));
  }
});

$('mend-greys').addEventListener('click', () => {
  const { entry } = shownNow();
  const v = version(entry);
  const kept = keptOf(v);
  mend(mendGreys(v.ending.picture, kept), describeGreys(greyLevels(v.ending.picture), kept));
});

// Whole tiles: 8 x 8, or 8 x 16 for 8x16 sprites.
const tileHeight = () => (store.state.options.tallSprites && !store.state.options.map ? 16 : 8);

$('crop').addEventListener('click', () => {
  const { picture } = version(shownNow().entry).ending;
  const cropped = cropToTiles(picture, tileHeight());
  mend(cropped, `Cropped to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${cropped.width} × ${cropped.height}, dropping ${picture.width - cropped.width} columns at ` +
    `the right and ${picture.height - cropped.height} rows at the bottom.`);
});

$('pad').addEventListener('click', () => {
  const { picture } = version(shownNow().entry).ending;
  const padded = padToTiles(picture, tileHeight());
  mend(padded, `Padded to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${padded.width} × ${padded.height}, adding ${padded.width - picture.width} columns at the ` +
    `right and ${padded.height - picture.height} rows at the bottom in grey ` +
    `${greyLevels(picture)[0].grey}, the brightest.`);
});

$('original').addEventListener('click', async () => {
  const { entry } = shownNow();
  store.update((s) => ({ ...withEntry(s, entry.id, () => ({ at: 0, named: null })), focus: { id: 'details' } }));
  await nameAll();
  store.update(() => ({ announcement: `Back to the original. ${announceResult(entryOf(entry.id))}` }));
});

$('download-image').addEventListener('click', () => {
  const v = version(shownNow().entry);
  save(v.png, v.fileName, 'image/png');
});

// The clipboard, where the page may reach it (a page served over https, or from this
// computer); else the text selected for a copy by hand, or by the browser's own command.
$('copy').addEventListener('click', async () => {
  let said = 'Copied.';
  try {
    await navigator.clipboard.writeText($('array').value);
  } catch {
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

// Saved as NAME.c, the array's name; for an empty one, the name the command line gives the file.
$('download').addEventListener('click', () => {
  const { entry, used } = shownNow();
  const ending = shownEnding(entry, used);
  save(ending.out, fileNameFor(used.name, ending.defaultName), 'text/x-c');
});

// One zip of a NAME.c for every image converted (as shown: mended, if it was), each under the
// name it is given, made distinct where two would clash; the refused are left out, and the
// list says why.
$('download-all').addEventListener('click', async () => {
  await nameAll();
  const { entries } = store.state;
  const used = usedNames(entries);
  const members = {};
  entries.forEach((entry, i) => {
    const ending = shownEnding(entry, used[i]);
    if (ending && ending.status === 0) {
      members[fileNameFor(used[i].name, ending.defaultName)] = ending.out;
    }
  });
  save(zipSync(members, { level: 9 }), 'pindrel-tiles.zip', 'application/zip');
});

// The options: every image converted again with them.
function setOptions(change) {
  store.update((s) => ({ options: { ...s.options, ...change } }));
  nameAll().then(() => {
    const entry = entryOf(store.state.shownId);
    if (entry) {
      store.update(() => ({ announcement: announceResult(entry) }));
    }
  });
}
$('option-map').addEventListener('change', () => setOptions({ map: $('option-map').checked }));
$('option-first-tile').addEventListener('change', () => {
  const n = Math.max(0, Math.min(255, Math.floor(Number($('option-first-tile').value) || 0)));
  setOptions({ firstTile: n });
});
$('option-tall').addEventListener('change', () => setOptions({ tallSprites: $('option-tall').checked }));
$('option-one-bit').addEventListener('change', () => setOptions({ oneBit: $('option-one-bit').checked }));

$('compare').addEventListener('click', () => store.update((s) => ({ showOriginal: !s.showOriginal })));
window.addEventListener('resize', () => store.update(() => ({})));

startWorker();
const helpers = { usedNames, shownEnding, version, keptOf, tileHeight };
store.subscribe((state) => render(state, helpers));
render(store.state, helpers);
