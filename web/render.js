// The page drawn from the store's state (store.js): one render(state) after every change, which
// reads nothing but its argument (through derive.js) and the sizes the layout gives, and writes
// the DOM. It changes what differs from what is shown, and draws a picture again only when what
// it is drawn from has changed (each canvas keeps what it was last drawn from).
import { wordsOfColours } from './colour.js';
import {
  asksAboutAlpha, effectiveOptions, endingsOf, keptOf, misnamed, misused, namesOf, rawFilesOf, refusedForColours, seeThrough, tileHeight, version,
} from './derive.js';
import { $, changed, drawing, maxShownText, plural, setText } from './draw.js';
import { renderList, renderOptions } from './render-list.js';
import {
  renderCrowded, renderEdges, renderGreys, renderPartly, renderTilesPast, renderUnlisted,
} from './render-refusal.js';
import { renderConversion } from './render-result.js';
import { asMended, asShown, asThresholded, renderViewer } from './render-viewer.js';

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
  // While its pictures wait to be drawn, an image just converted or refused is 'drawing'.
  const waits = drawing() && ['converted', 'refused'].includes(at);
  if (changed(document.body, at, entry, ending && ending.out, waits)) {
    document.body.dataset.state = waits ? 'drawing' : at;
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
  // While the image shown converts again (an option changed), what is above its options stays
  // as it was, the pictures too: the option clicked stays under the pointer.
  const again = Boolean(entry) && !ending && $('details').endedFor === entry.id;
  $('details').endedFor = entry && (ending || again) ? entry.id : null;
  if (!again) {
    $('name-field').hidden = !named || state.optionsFor === 'next';
  }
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
  if (!again) {
    setText($('alert'), ending && ending.status !== 0 && !misused(ending) ? ending.err : '');
    $('mended').hidden = !(ending && v.mend);
  }
  if (ending && v.mend) {
    setText($('mended-text'), v.mend);
  }
  const picture = ending && ending.picture;
  // An image with see-through pixels: what are they?
  const asking = Boolean(picture) && asksAboutAlpha(entry, picture);
  if (!again) {
    $('alpha-question').hidden = !asking;
  }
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
    // The raw files the command line writes, where the conversion has them.
    const raw = rawFilesOf(picture);
    for (const [id, bytes] of Object.entries({
      'download-tiles': raw.tiles, 'download-map': raw.map, 'download-palettes': raw.palettes,
      'download-attributes': raw.attributes,
    })) {
      $(id).hidden = bytes === null;
      $(id).disabled = badName;
    }
  }
  const refused = ending && ending.status === 1 ? picture : null;
  let cause = '';
  let after = null;
  let kind = null;
  // Every part of a refusal shown or hidden here, from what each cause says of its own: none
  // of another mode's, nor of another image's.
  const parts = {
    edges: false, 'edges-picture': false, partly: false, unlisted: false, greys: false, crowded: false,
    'tiles-past': false, 'colour-mend': false, 'colour-first': false,
  };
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
    const causes = [
      renderEdges(refused, tileHeight(entry.options)), renderPartly(state, entry, refused, threshold),
      ...(colour ? [renderCrowded(entry, refused, ending)]
        : [renderUnlisted(entry, ending), renderGreys(state, entry, refused, kept)]),
      renderTilesPast(refused),
    ];
    for (const c of causes) {
      cause += c.words;
      Object.assign(parts, c.parts);
    }
    // Colour art refused in grey: offered the Game Boy Color first, above every grey mend.
    parts['colour-first'] = !colour && (refused.cgbConverts || refused.colourSeen);
    if (parts['colour-first']) {
      setText($('colour-first-text'), refused.cgbConverts
        ? 'The Game Boy Color takes this image as it is, in colour.'
        : 'This image has colour: for the Game Boy Color it needs a colour mend first (a tile of more colours ' +
          'than a palette holds, or more palettes than 8), which the page makes once it is in colour.');
    }
    const mendable = colour ? v.colourMend : null;
    parts['colour-mend'] = Boolean(colour && refused.colours && refusedForColours(ending));
    if (parts['colour-mend']) {
      setText($('colour-mend-text'), mendable
        ? `Mended, each tile keeps the ${mendable.options.room} colours of its own that show it best, and tiles share ` +
          `palettes where that loses least: ${plural(mendable.changed, 'pixel changes', 'pixels change')}, seen beside the image.`
        : 'Finding the mend that loses least…');
      $('mend-colours').disabled = !mendable || Boolean(state.busy);
    }
    if (mendable) {
      after = { from: [refused, mendable], words: () => wordsOfColours(mendable.colours), caption: 'Mended, as a Game Boy Color shows it' };
      kind = 'colours';
    } else if (parts.greys) {
      after = { from: [refused, kept.join(), entry.options.transparent], words: () => asMended(refused, kept, entry.options), caption: 'Mended, as the Game Boy shows it' };
      kind = 'greys';
    } else if (parts.partly) {
      after = { from: [refused, 'alpha', threshold], words: () => asThresholded(refused, threshold), caption: `See-through below alpha ${threshold}` };
      kind = 'partly';
    }
  }
  for (const [id, shown] of Object.entries(parts)) {
    if (!(again && id === 'colour-first')) {
      $(id).hidden = !shown;
    }
  }
  if (!again) {
    renderViewer(state, entry, refused || (converted ? picture : null), after, kind);
  }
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
