// The page's actions, on its one store: an image's entry and versions; each converted under its
// options by the tool's module (convert.js), named and written, tried in colour where it is
// refused for its greys; images added, taken off and brought back; the image shown, its name
// and options; mends made off the main thread. The modules that wire the page's controls
// (list-, viewer-, mend- and output-actions.js) call these; render.js draws the page.
import { convert, forget, release, write } from './convert.js';
import {
  conversionKey, conversionOf, effectiveOptions, endingOf, entryOf, keptOf, mostGreys, namesOf, optionWords,
  paletteSourceOf, palettesNameOf, rawPalettes, refusedForColours, tileHeight, tilesetOf, version, writeWanted,
} from './derive.js';
import { createStore, initialState, withEntry } from './store.js';
import { fitted } from './view.js';

export const store = createStore(initialState);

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
export function newVersion(source, fileName, mend = null, png = null) {
  return { source, fileName, serial: ++serials, mend, png, kept: null, conversion: null, written: null };
}

// The entry's shown version, changed.
export const withShownVersion = (s, id, change) => withEntry(s, id, (e) => ({
  versions: e.versions.map((v, i) => (i === e.at ? { ...v, ...change(v) } : v)),
}));

export const shownEntry = () => entryOf(store.state, store.state.shownId);

// Converts the shown version of an entry under its options, unless it is already, or is being:
// after the image before it in its set of shared palettes, whose palettes it is given.
const converting = new Map();
function convertShown(id) {
  const entry = entryOf(store.state, id);
  if (!entry || conversionOf(store.state, entry)) {
    return Promise.resolve();
  }
  const at = `${id}|${version(entry).serial}|${conversionKey(store.state, entry)}`;
  if (!converting.has(at)) {
    converting.set(at, convertNow(id).finally(() => converting.delete(at)));
  }
  return converting.get(at);
}
async function convertNow(id) {
  const before = paletteSourceOf(store.state, entryOf(store.state, id));
  if (before) {
    await convertShown(before.id);
  }
  const state = store.state;
  const entry = entryOf(state, id);
  if (!entry || conversionOf(state, entry)) {
    return;
  }
  const key = conversionKey(state, entry);
  const set = tilesetOf(state, entry);
  const source = paletteSourceOf(state, entry);
  const given = source && conversionOf(state, source)?.picture?.palettes;
  const v = version(entry);
  // A mend keeps the arrays' names: converted under the image's own file name. Palettes the
  // image before it could not give: none given.
  const answer = await convert(v.source, entry.fileName,
    optionWords(entry.options, set && set.fileName, given ? palettesNameOf(source) : null),
    set && version(set).source, given ? rawPalettes(given) : null);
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
export async function nameAll() {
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
                screen: written.screen,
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
export async function convertAll() {
  await Promise.all(store.state.entries.map((e) => convertShown(e.id)));
  await nameAll();
  await previewColourMend();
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

export function announceResult(id) {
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
export async function take(files) {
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
export async function remove(id) {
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
export function removeAll() {
  forget();
  for (const entry of store.state.entries) {
    entry.versions.forEach((v) => release(v.conversion?.handle));
  }
  store.update((s) => ({
    entries: [], shownId: null, ...offerUndo(s.entries.map(unconverted), s.shownId, 'The list is empty.'),
  }));
}

// The list as it was before the last removal: every entry with the options it had.
export async function undo() {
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

export function show(id) {
  store.update((s) => ({
    shownId: id, optionsFor: 'shown', copied: '', textShown: false, chartNote: '', focus: { id: 'details' }, announcement: announceResult(id), view: fitted(s.view),
  }));
  previewColourMend();
}

let typing = null;
export function rename(id, name) {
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
export async function setOptions(change) {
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
export async function mend(how, argument, description) {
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

export function toggleGrey(grey) {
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

export function save(bytes, fileName, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The entry shown, its names and its ending.
export function shownNow() {
  const state = store.state;
  const i = state.entries.findIndex((e) => e.id === state.shownId);
  if (i < 0) {
    return null;
  }
  const entry = state.entries[i];
  const names = namesOf(state)[i];
  return { entry, names, ending: endingOf(state, entry, names) };
}
