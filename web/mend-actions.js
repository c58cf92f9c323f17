// Mending a refused image: the chart of greys chosen by pointer and keys, the mends of greys,
// alpha, edges and colours, the mended image downloaded or let go.
import {
  announceResult, convertAll, mend, newVersion, save, setOptions, shownEntry, shownNow, store, toggleGrey, withShownVersion,
} from './actions.js';
import { $ } from './draw.js';
import { greyAt } from './chart.js';
import { countedLevels, effectiveOptions, keptOf, tileHeight, version } from './derive.js';
import { count, describeGreys, greyLevels } from './mend.js';
import { withEntry } from './store.js';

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

// Each mend acts on the image shown, and only in the mode it was offered for.
const inColour = (entry) => effectiveOptions(entry.options).cgb;

$('mend-greys').addEventListener('click', () => {
  const { entry } = shownNow();
  if (inColour(entry)) {
    return;
  }
  const v = version(entry);
  const kept = keptOf(entry, v);
  mend('greys', kept, describeGreys(countedLevels(v.conversion.picture, entry.options), kept));
});

$('mend-pinned').addEventListener('click', () => {
  const { entry } = shownNow();
  if (inColour(entry)) {
    return;
  }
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

// In colour at one click; the focus on what came of it: the result, or what is still wrong.
$('try-cgb').addEventListener('click', async () => {
  const { entry } = shownNow();
  await setOptions({ cgb: true });
  const { ending } = shownNow() ?? {};
  if (ending && shownNow().entry.id === entry.id) {
    store.update(() => ({ focus: { id: ending.status === 0 ? 'result' : 'cause' } }));
  }
});

// The colour mend shown beside the picture, taken as a new version.
$('mend-colours').addEventListener('click', async () => {
  const { entry } = shownNow();
  const v = version(entry);
  if (!inColour(entry) || !v.colourMend) {
    return;
  }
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
