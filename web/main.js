// The page: images in (chosen, dropped or pasted, one or many, or the bundled flower), the
// tool's array out for each, and a look at it as the Game Boy shows it; or the tool's message,
// a picture of the cause, and the mends an artist would make for it. This module holds the
// actions: each changes the one store, and render.js draws the page from it.
import { convert, forget, release, startWorker, write } from './convert.js';
import {
  conversionOf, endingOf, entryOf, keptOf, mostGreys, namesOf, optionWords, tileHeight, version,
  writeWanted,
} from './derive.js';
import { zipSync } from './fflate.js';
import { cropToTiles, describeGreys, greyLevels, mendGreys, padToTiles } from './mend.js';
import { fileNameFor } from './names.js';
import { greyPng } from './png.js';
import { render } from './render.js';
import { createStore, initialState, withEntry } from './store.js';

const store = createStore(initialState);
const $ = (id) => document.getElementById(id);

// An entry: one image chosen, with its versions (the image as it came, then each mend of it),
// `at` the one shown; `typed`, a name typed for it. A version holds its source and file name,
// the mend that made it and its PNG, the greys chosen to keep, its conversion under the options
// chosen (the tool's handle to it, the name it gives the file, the picture; or how the box ended
// it), and what the tool last wrote of that conversion under which names.
let ids = 0;
function newEntry(source, fileName) {
  return { id: ++ids, fileName, versions: [newVersion(source, fileName)], at: 0, typed: null };
}
function newVersion(source, fileName, mend = null, png = null) {
  return { source, fileName, mend, png, kept: null, conversion: null, written: null };
}

// The entry's shown version, changed.
const withShownVersion = (s, id, change) => withEntry(s, id, (e) => ({
  versions: e.versions.map((v, i) => (i === e.at ? { ...v, ...change(v) } : v)),
}));

// Converts the shown version of an entry under the options chosen, unless it is already.
async function convertShown(id) {
  const entry = entryOf(store.state, id);
  if (!entry || conversionOf(store.state, entry)) {
    return;
  }
  const words = optionWords(store.state.options);
  const v = version(entry);
  const answer = await convert(v.source, v.fileName, words);
  if (answer === null) {
    return; // other images came meanwhile
  }
  const conversion = { key: words.join(' '), ...answer };
  let replaced = null;
  store.update((s) => withEntry(s, id, (e) => ({
    versions: e.versions.map((x) => {
      if (x.source !== v.source) {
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
        ? { id: entry.id, c, ...writeWanted(state, names[i]) } : null;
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
              },
            }
            : v)),
        })),
        mapNames: mapName === null && written.mapName !== '' ? { ...s.mapNames, [name]: written.mapName } : s.mapNames,
      }));
    }));
  }
}

// The shown versions converted under the options, then named.
async function convertAll() {
  await Promise.all(store.state.entries.map((e) => convertShown(e.id)));
  await nameAll();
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

// New images: each converted in turn, the first shown as soon as it is.
async function take(files) {
  if (files.length === 0) {
    return;
  }
  forget();
  for (const entry of store.state.entries) {
    entry.versions.forEach((v) => release(v.conversion?.handle));
  }
  const entries = files.map((file) => newEntry(file, file.name));
  store.update(() => ({
    entries,
    shownId: entries[0].id,
    announcement: `Converting ${files.length === 1 ? files[0].name : `${files.length} images`}…`,
    copied: '',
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
  document.body.dataset.listed = String(entries.length);
}

function show(id) {
  store.update(() => ({ shownId: id, copied: '', focus: { id: 'details' }, announcement: announceResult(id) }));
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

// A mend of the shown version: `picture` converted as the command line converts its PNG, as a
// new version, shown, with the next thing to do in focus.
async function mend(picture, description) {
  const id = store.state.shownId;
  const entry = entryOf(store.state, id);
  const png = greyPng(picture);
  const fileName = entry.fileName.replace(/\.[^.]*$/, '') + '.png';
  store.update((s) => withEntry(s, id, (e) => ({
    versions: [...e.versions.slice(0, e.at + 1), newVersion(png, fileName, description, png)],
    at: e.at + 1,
  })));
  await convertShown(id);
  await nameAll();
  store.update(() => ({ focus: { id: 'download-image' }, announcement: `${description} ${announceResult(id)}` }));
}

function toggleGrey(grey) {
  const state = store.state;
  const entry = entryOf(state, state.shownId);
  const kept = keptOf(state, version(entry));
  const most = mostGreys(state.options);
  let next;
  let said;
  if (kept.includes(grey)) {
    next = kept.filter((g) => g !== grey);
    said = `Grey ${grey} mended away.`;
  } else if (kept.length < most) {
    next = [...kept, grey].sort((a, b) => b - a);
    said = `Grey ${grey} kept.`;
  } else {
    next = kept;
    said = `${most === 4 ? 'Four' : 'Two'} greys are kept already (${kept.join(', ')}): let one go first.`;
  }
  store.update((s) => ({ ...withShownVersion(s, entry.id, () => ({ kept: next })), announcement: said }));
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
  const v = version(shownNow().entry);
  const kept = keptOf(store.state, v);
  const { picture } = v.conversion;
  mend(mendGreys(picture, kept), describeGreys(greyLevels(picture), kept));
});

$('crop').addEventListener('click', () => {
  const { picture } = version(shownNow().entry).conversion;
  const cropped = cropToTiles(picture, tileHeight(store.state.options));
  mend(cropped, `Cropped to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${cropped.width} × ${cropped.height}, dropping ${picture.width - cropped.width} columns at ` +
    `the right and ${picture.height - cropped.height} rows at the bottom.`);
});

$('pad').addEventListener('click', () => {
  const { picture } = version(shownNow().entry).conversion;
  const padded = padToTiles(picture, tileHeight(store.state.options));
  mend(padded, `Padded to whole tiles: ${picture.width} × ${picture.height} pixels to ` +
    `${padded.width} × ${padded.height}, adding ${padded.width - picture.width} columns at the ` +
    `right and ${padded.height - picture.height} rows at the bottom in grey ` +
    `${greyLevels(picture)[0].grey}, the brightest.`);
});

$('original').addEventListener('click', async () => {
  const { id } = shownNow().entry;
  store.update((s) => ({ ...withEntry(s, id, () => ({ at: 0 })), focus: { id: 'details' } }));
  await convertShown(id);
  await nameAll();
  store.update(() => ({ announcement: `Back to the original. ${announceResult(id)}` }));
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

// Saved as NAME.c, the array's name, and its header as NAME.h where one is asked for.
$('download').addEventListener('click', () => {
  const { names, ending } = shownNow();
  save(ending.out, fileNameFor(names.name, ending.defaultName), 'text/x-c');
  if (ending.header) {
    save(ending.header, `${names.name}.h`, 'text/x-c');
  }
});

// One zip of a NAME.c for every image converted (as shown: mended, if it was), each under the
// name it is given, its arrays named apart from every other's; the refused are left out, and
// the list says why.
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

// The options: every image converted again with them.
async function setOptions(change) {
  store.update((s) => ({ options: { ...s.options, ...change } }));
  await convertAll();
  const { shownId } = store.state;
  if (shownId !== null) {
    store.update(() => ({ announcement: announceResult(shownId) }));
  }
}
$('option-map').addEventListener('change', () => setOptions({ map: $('option-map').checked }));
$('option-first-tile').addEventListener('change', () => {
  const n = Math.max(0, Math.min(255, Math.floor(Number($('option-first-tile').value) || 0)));
  setOptions({ firstTile: n });
});
$('option-tall').addEventListener('change', () => setOptions({ tallSprites: $('option-tall').checked }));
$('option-one-bit').addEventListener('change', () => setOptions({ oneBit: $('option-one-bit').checked }));
$('option-header').addEventListener('change', async () => {
  store.update((s) => ({ options: { ...s.options, header: $('option-header').checked } }));
  await nameAll();
});

$('compare').addEventListener('click', () => store.update((s) => ({ showOriginal: !s.showOriginal })));
window.addEventListener('resize', () => store.update(() => ({})));

startWorker();
store.subscribe(render);
render(store.state);
