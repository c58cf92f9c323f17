// The list of images and the options of the image shown (or of the next image): each row's
// file, names, options and result; each option ticked, typed or greyed, and why.
import {
  effectiveOptions, flipsUsable, misused, optionReasons, version, withoutMap,
} from './derive.js';
import { $, changed, setText } from './draw.js';

// ---- The list of images ----

// An image's options, in a few words.
function optionsSummary(options, state) {
  const o = effectiveOptions(options);
  const set = o.tileset !== null ? state.entries.find((e) => e.id === o.tileset) : null;
  const words = [
    ...(o.map ? [`map${o.firstTile.trim() !== '0' ? ` from ${o.firstTile.trim()}` : ''}${set ? ` on ${set.fileName}` : ''}`] : []),
    ...(o.tallSprites ? ['8 × 16'] : []),
    ...(o.oneBit ? ['1 bit'] : []),
    ...(o.transparent ? [o.key.trim() !== '' ? `see-through and ${o.key.trim()}` : 'see-through'] : []),
    ...(o.greys.trim() !== '' ? [`shades ${o.greys.trim()}`] : []),
    ...(o.metasprites ? [`frames ${o.frameWidth.trim()} × ${o.frameHeight.trim()}`] : []),
    ...(o.flips ? ['flips'] : []),
    ...(o.cgb ? ['colour'] : []),
    ...(o.paletteSet !== '' ? [`palettes of set ${o.paletteSet}`] : []),
    ...(o.paletteBase.trim() !== '' ? [`palettes from ${o.paletteBase.trim()}`] : []),
    ...(o.header ? ['header'] : []),
    ...(o.bank.trim() !== '' ? [`bank ${o.bank.trim()}`] : []),
  ];
  return words.length > 0 ? words.join(', ') : 'none';
}

export function renderList(state, names, endings) {
  const { entries, shownId } = state;
  $('list').hidden = entries.length === 0;
  document.body.classList.toggle('many', entries.length >= 2);
  if (entries.length === 0) {
    document.querySelector('#images tbody').replaceChildren();
    return;
  }
  const body = document.querySelector('#images tbody');
  const rows = new Map([...body.rows].map((row) => [Number(row.dataset.id), row]));
  const wanted = entries.map((entry, i) => {
    let row = rows.get(entry.id);
    if (!row) {
      row = document.createElement('tr');
      row.dataset.id = entry.id;
      const choose = Object.assign(document.createElement('button'), {
        type: 'button', className: 'link', textContent: entry.fileName, title: entry.fileName,
      });
      const name = Object.assign(document.createElement('span'), { className: 'array-name' });
      const note = Object.assign(document.createElement('span'), { className: 'clash' });
      const removing = Object.assign(document.createElement('button'), { type: 'button', className: 'remove', textContent: 'Remove' });
      removing.setAttribute('aria-label', `Remove ${entry.fileName}`);
      row.append(...['file', 'name', 'options', 'result', 'actions'].map((className) => Object.assign(document.createElement('td'), { className })));
      row.cells[0].append(choose);
      row.cells[1].append(name, note);
      row.cells[4].append(removing);
    }
    const ending = endings[i];
    const named = names[i];
    setText(row.cells[1].querySelector('.array-name'), named ? named.name : '');
    row.cells[1].querySelector('.array-name').title = named ? named.name : '';
    setText(row.cells[1].querySelector('.clash'), !named ? '' : [
      named.clashed === null ? '' : `Named ${named.name} in its file: ${named.clashed} is taken.`,
      named.mapClashed === null ? '' : `Its map named ${named.mapName}: ${named.mapClashed} is taken.`,
    ].filter(Boolean).join(' '));
    setText(row.cells[2], optionsSummary(entry.options, state));
    let result = 'Converting…';
    if (ending && ending.status === 0 && ending.picture) {
      const { width, height } = ending.picture;
      result = `${width / 8} × ${height / 8} tiles${version(entry).mend ? ', mended' : ''}`;
    } else if (ending) {
      result = ending.err.trim() || `exit status ${ending.status}`;
    }
    setText(row.cells[3], result);
    row.classList.toggle('refused', Boolean(ending) && ending.status !== 0);
    row.toggleAttribute('aria-current', entry.id === shownId);
    return row;
  });
  if (wanted.some((row, i) => body.rows[i] !== row) || body.rows.length !== wanted.length) {
    body.replaceChildren(...wanted);
  }
  // Downloads wait for every name and option to be a good one.
  $('download-all').disabled = !endings.some((e) => e && e.status === 0) || endings.some(misused);
  $('download-game-rom').disabled = $('download-all').disabled;
}

// ---- The options of the image shown ----

export function renderOptions(state, entry, ending) {
  // With no image shown, or when asked, the options the next one takes.
  const forNext = !entry || state.optionsFor === 'next';
  const o = forNext ? state.nextOptions : entry.options;
  // The next image's options say plainly that they are not the shown image's.
  const nextWords = entry ? `Options for the next image added (not ${entry.fileName})` : 'Options for the next image';
  setText($('options-legend'), forNext ? nextWords : `Options for ${entry.fileName}`);
  setText($('options-summary'), `${forNext ? nextWords : 'Options'}: ${optionsSummary(o, state)}`);
  $('options-part').classList.toggle('for-next', forNext && Boolean(entry));
  // Options the tool refuses are never folded away.
  if (!forNext && ending && misused(ending) && ending.ofOptions) {
    $('options-part').open = true;
  }
  $('next-part').hidden = !(forNext && entry);
  if (entry) {
    setText($('next-from-shown'), `Take those of ${entry.fileName}`);
  }
  $('next-options').setAttribute('aria-pressed', String(forNext && Boolean(entry)));
  setText($('next-summary'), `The next image added takes: ${optionsSummary(state.nextOptions, state)}.`);
  const check = (id, on, enabled = true) => {
    $(id).checked = on;
    $(id).disabled = !enabled;
  };
  const field = (id, value, enabled = true) => {
    if (document.activeElement !== $(id) && $(id).value !== value) {
      $(id).value = value;
    }
    $(id).disabled = !enabled;
  };
  // Each option not in effect says why beside it; a group's own fields show with it alone.
  const others = state.entries.filter((e) => forNext || e.id !== entry.id).length;
  const reasons = optionReasons(o, others);
  const why = (id, reason) => {
    setText($(`why-${id}`), reason);
    $(`why-${id}`).hidden = reason === '';
  };
  for (const [id, reason] of Object.entries({
    tileset: reasons.tileset, tall: reasons.tall, metasprites: reasons.metasprites, flips: reasons.flips,
    'one-bit': reasons.oneBit, greys: reasons.greys, key: reasons.key, palettes: reasons.palettes,
  })) {
    why(id, reason);
  }
  check('option-map', o.map);
  field('option-first-tile', o.firstTile, o.map);
  check('option-tall', o.tallSprites, withoutMap(o));
  check('option-one-bit', o.oneBit, !o.cgb);
  check('option-transparent', o.transparent);
  field('option-key', o.key, o.transparent);
  field('option-greys', o.greys, !o.cgb);
  $('greys-preset').disabled = o.cgb;
  check('option-metasprites', o.metasprites, withoutMap(o));
  const sheet = o.metasprites && withoutMap(o);
  const dragged = (!forNext && state.sheetDrag) || o;
  field('option-frame-width', dragged.frameWidth, sheet);
  field('option-frame-height', dragged.frameHeight, sheet);
  field('option-pivot', dragged.pivot, sheet);
  check('option-flips', o.flips, flipsUsable(o));
  check('option-cgb', o.cgb);
  if ($('option-palette-set').value !== o.paletteSet) {
    $('option-palette-set').value = o.paletteSet;
  }
  $('option-palette-set').disabled = !o.cgb;
  field('option-palette-base', o.paletteBase, o.cgb);
  check('option-header', o.header);
  field('option-bank', o.bank);
  for (const id of ['option-first-tile', 'option-tileset']) {
    $(id).closest('label').hidden = !o.map;
  }
  for (const id of ['option-frame-width', 'option-frame-height', 'option-pivot']) {
    $(id).closest('label').hidden = !sheet;
  }
  // A screen's tileset: another image of the list.
  const select = $('option-tileset');
  const choices = [['', 'none'], ...state.entries.filter((e) => forNext || e.id !== entry.id).map((e) => [String(e.id), e.fileName])];
  if (changed(select, choices.map((c) => c.join('\u0000')).join('\u0001'))) {
    select.replaceChildren(...choices.map(([value, label]) => Object.assign(document.createElement('option'), { value, textContent: label })));
  }
  select.value = o.tileset === null ? '' : String(o.tileset);
  select.disabled = !o.map || choices.length === 1;
  // Options the tool does not take are told here, in its words.
  const bad = !forNext && Boolean(ending && misused(ending) && ending.ofOptions);
  setText($('options-problem'), bad ? `${ending.err.trim()} The arrays wait for options it takes.` : '');
  $('options').classList.toggle('refused', bad);
}
