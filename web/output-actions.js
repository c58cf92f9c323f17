// What the page gives: the array copied, the source, header and ROM downloaded, one zip of every
// image converted, and one ROM of them all.
import { nameAll, save, shownNow, store } from './actions.js';
import { gameRom } from './convert.js';
import { $ } from './draw.js';
import { effectiveOptions, endingOf, namesOf, rawFilesOf } from './derive.js';
import { zipSync } from './fflate.js';
import { fileNameFor } from './names.js';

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

// The raw files, named from the array: NAME.2bpp (NAME.1bpp at 1 bit a pixel), NAME.tilemap,
// NAME.pal, NAME.attr.
export const rawNames = {
  tiles: (name, options) => `${name}.${effectiveOptions(options).oneBit ? '1bpp' : '2bpp'}`,
  map: (name) => `${name}.tilemap`,
  palettes: (name) => `${name}.pal`,
  attributes: (name) => `${name}.attr`,
};
for (const kind of Object.keys(rawNames)) {
  $(`download-${kind}`).addEventListener('click', () => {
    const { entry, names, ending } = shownNow();
    save(rawFilesOf(ending.picture)[kind], rawNames[kind](names.name, entry.options), 'application/octet-stream');
  });
}

// A ROM that shows the conversion on a Game Boy, as `pindrel --rom=NAME.gb` writes it.
$('download-rom').addEventListener('click', () => {
  const { names, ending } = shownNow();
  save(ending.rom, fileNameFor(names.name, ending.defaultName).replace(/\.c$/, '.gb'), 'application/octet-stream');
});

// One zip of a NAME.c for every image converted (as shown: mended, if it was), each with its
// own options and under the name it is given, its arrays named apart from every other's, its
// NAME.h where it asks for one, and its raw files; the refused are left out, and the list says
// why. A set of images sharing palettes has its palettes once: the last image's, which hold
// every one's, as palette-set-N.pal.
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
      const { paletteSet } = effectiveOptions(entry.options);
      for (const [kind, bytes] of Object.entries(rawFilesOf(ending.picture))) {
        if (bytes !== null) {
          members[kind === 'palettes' && paletteSet !== '' ? `palette-set-${paletteSet}.pal`
            : rawNames[kind](names[i].name, entry.options)] = bytes;
        }
      }
    }
  });
  save(zipSync(members, { level: 9 }), 'pindrel-tiles.zip', 'application/zip');
});

// One ROM of every image converted, in the list's order, each a screen as its own ROM shows
// it; Select shows the next. A Game Boy Color shows the colour ones in colour.
$('download-game-rom').addEventListener('click', async () => {
  await nameAll();
  const state = store.state;
  const names = namesOf(state);
  const screens = state.entries.map((entry, i) => endingOf(state, entry, names[i]))
    .filter((ending) => ending && ending.status === 0 && ending.screen && ending.screen.length > 0)
    .map((ending) => ending.screen)
    .slice(0, 255);
  const rom = screens.length > 0 ? await gameRom(screens, 'GAME') : null;
  if (rom) {
    save(rom, 'pindrel-game.gb', 'application/octet-stream');
  }
});
