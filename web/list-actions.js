// Images in (chosen, dropped or pasted, one or many, or the bundled flower) and the list: an
// image shown or taken off, Undo, the array's name, the options of the image shown and of the
// next image, and the answer to what see-through pixels are.
import {
  convertAll, nameAll, remove, removeAll, rename, setOptions, show, shownEntry, store, take, undo,
} from './actions.js';
import { $ } from './draw.js';
import { defaultOptions, withEntry } from './store.js';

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
// A field typed in converts again once typing stops for 300 ms, or at once on Enter (or when it
// is left); what it holds then is what the tool is given.
const typing = new Map();
const typed = (id, option) => {
  const now = () => {
    clearTimeout(typing.get(id));
    typing.delete(id);
    const value = $(id).value;
    const entry = store.state.optionsFor === 'next' ? null : shownEntry();
    const options = entry ? entry.options : store.state.nextOptions;
    if (options[option] !== value) {
      setOptions({ [option]: value });
    }
  };
  $(id).addEventListener('input', () => {
    clearTimeout(typing.get(id));
    typing.set(id, setTimeout(now, 300));
  });
  $(id).addEventListener('change', now);
  $(id).addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      now();
    }
  });
};
typed('option-first-tile', 'firstTile');
typed('option-greys', 'greys');
typed('option-frame-width', 'frameWidth');
typed('option-frame-height', 'frameHeight');
typed('option-pivot', 'pivot');
typed('option-bank', 'bank');
typed('option-key', 'key');
typed('option-palette-base', 'paletteBase');
$('option-palette-set').addEventListener('change', () => setOptions({ paletteSet: $('option-palette-set').value }));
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

// Every image listed, and every image added after, in colour.
$('all-cgb').addEventListener('click', async () => {
  store.update((s) => ({
    entries: s.entries.map((e) => ({ ...e, options: { ...e.options, cgb: true } })),
    nextOptions: { ...s.nextOptions, cgb: true },
    announcement: 'Every image, and every one added, for the Game Boy Color.',
  }));
  await convertAll();
});

// An image's see-through pixels: colour 0, or the greys they hide.
const answerAlpha = (transparent) => {
  const entry = shownEntry();
  store.update((s) => withEntry(s, entry.id, () => ({ alphaAnswered: true })));
  setOptions({ transparent });
};
$('alpha-colour-0').addEventListener('click', () => answerAlpha(true));
$('alpha-hidden').addEventListener('click', () => answerAlpha(false));
