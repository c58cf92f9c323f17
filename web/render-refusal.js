// A refusal's causes, each drawn where it can be and said in words: edges past the last whole
// tile, partly see-through pixels, greys not pinned, too many greys (the chart to choose from),
// tiles of too many colours, and tiles past a map's numbers. Each says in what words it is told,
// and which of its parts are shown (a part's id, true or false); render.js shows and hides every
// part in one place.
import { chartBars } from './chart.js';
import { crowdedCells, wordsOfColours } from './colour.js';
import { countedLevels, effectiveOptions, mostGreys, seeThrough } from './derive.js';
import { $, changed, drawLater, drawWords, keptWith, plural, room, setText } from './draw.js';
import { cellsPastLimit, packedFaded, packedMark, scaleFor } from './tiles.js';

// ---- A refusal's causes, both where there are two ----

export function renderEdges(picture, tall) {
  const { width, height } = picture;
  const edges = width % 8 !== 0 || height % tall !== 0;
  const parts = { edges, 'edges-picture': edges };
  if (!edges) {
    return { words: '', parts };
  }
  const wholeWidth = width - (width % 8);
  const wholeHeight = height - (height % tall);
  $('crop').disabled = wholeWidth === 0 || wholeHeight === 0;
  $('crop').title = $('crop').disabled ? 'Smaller than a tile: nothing would be left.' : '';
  const scale = scaleFor(width, room(), 1);
  drawLater($('cause-picture'), [picture, scale, tall], () => {
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        words[p] = x >= wholeWidth || y >= wholeHeight ? packedMark : packedFaded[picture.grey[p]];
      }
    }
    drawWords($('cause-picture'), width, height, scale, words);
  });
  const side = (size, what, unit) => {
    const beyond = size % unit;
    return beyond === 0 ? '' : `The ${what} is ${size} pixels: ${beyond} beyond the last whole ` +
      `${unit === 16 ? '8 × 16 sprite' : 'tile'}. Remove ${beyond}, or add ${unit - beyond} to make ` +
      `${size - beyond + unit}. `;
  };
  return {
    words: side(width, 'width', 8) + side(height, 'height', tall) +
      'The marked pixels are those beyond the last whole tile. ',
    parts,
  };
}

export function renderGreys(state, entry, picture, kept) {
  const options = entry.options;
  const levels = countedLevels(picture, options);
  const most = mostGreys(options);
  const pinned = options.greys.replace(/\s+/g, '') !== '';
  const many = levels.length > most && !pinned;
  const parts = { greys: many };
  if (!many) {
    return { words: '', parts };
  }
  const histogram = $('histogram');
  const active = levels.some((l) => l.grey === state.activeGrey) ? state.activeGrey : levels.at(-1).grey;
  if (changed(histogram, picture, kept.join(), active, options.transparent)) {
    histogram.replaceChildren(...chartBars([...levels].reverse()).map(({ grey, count: pixels, left, width, height }) => {
      const option = document.createElement('div');
      const keep = kept.includes(grey);
      option.id = `grey-${grey}`;
      option.setAttribute('role', 'option');
      option.setAttribute('aria-selected', String(keep));
      option.setAttribute('aria-label', `grey ${grey}: ${plural(pixels, 'pixel', 'pixels')}, ${keep ? 'kept' : 'mended away'}`);
      option.dataset.grey = grey;
      option.className = keep ? 'bar kept' : 'bar';
      option.classList.toggle('active', grey === active);
      option.style.left = `${(left * 100).toFixed(3)}%`;
      option.style.width = `${(width * 100).toFixed(3)}%`;
      const fill = document.createElement('span');
      fill.className = 'fill';
      fill.style.height = `${(height * 100).toFixed(1)}%`;
      fill.style.background = `rgb(${grey},${grey},${grey})`;
      option.append(fill);
      return option;
    }));
    histogram.setAttribute('aria-activedescendant', `grey-${active}`);
  }
  // The bar under the pointer, or at the keyboard's place, says its grey and count.
  const tipGrey = state.hoverGrey ?? (document.activeElement === histogram ? active : null);
  const tip = $('chart-tip');
  const level = levels.find((l) => l.grey === tipGrey);
  tip.hidden = !level;
  if (level) {
    setText(tip, `Grey ${level.grey}: ${plural(level.count, 'pixel', 'pixels')}${kept.includes(level.grey) ? ', kept' : ''}`);
    // Beside its bar, towards the middle, so that it never reaches past the chart.
    const at = (level.grey / 256) * 100;
    tip.style.left = level.grey < 128 ? `${at.toFixed(2)}%` : 'auto';
    tip.style.right = level.grey < 128 ? 'auto' : `${(100 - at - 100 / 256).toFixed(2)}%`;
  }
  setText($('chart-note'), state.chartNote);
  $('chart-note').classList.toggle('refusal', state.chartRefused);
  const moved = levels.filter((l) => !kept.includes(l.grey)).reduce((sum, l) => sum + l.count, 0);
  setText($('kept-text'), `Kept: ${[...kept].sort((a, b) => b - a).join(', ') || 'none'}. ` +
    `${plural(moved, 'pixel moves', 'pixels move')} to the nearest of them.`);
  $('mend-greys').disabled = kept.length === 0 || Boolean(state.busy);
  const fit = ['no', 'one', 'two', 'three', 'four'][most];
  return {
    words: `The image has ${plural(levels.length, options.transparent ? 'opaque grey' : 'grey', options.transparent ? 'opaque greys' : 'greys')}; ` +
      `at most ${most} fit${options.oneBit ? ' at 1 bit per pixel' : ''}${options.transparent ? ' beside see-through colour 0' : ''}. ` +
      `The ${fit} that change the picture least are kept at first; choose others below, and see the ` +
      'result beside the image. ',
    parts,
  };
}

// In colour, tiles of more colours than a palette holds: marked, and counted.
export function renderCrowded(entry, picture, ending) {
  const options = effectiveOptions(entry.options);
  const tall = options.tallSprites ? 16 : 8;
  const fits = picture.colours && picture.width % 8 === 0 && picture.height % tall === 0;
  const holds = options.transparent ? 3 : 4;
  const crowded = fits && options.cgb ? crowdedCellsOf(picture, holds, options.tallSprites) : new Map();
  const parts = { crowded: crowded.size > 0 };
  if (crowded.size === 0) {
    return {
      words: options.cgb && /palettes/.test(ending.err)
        ? 'Every tile fits a palette, but the tiles\' colours do not fit 8 palettes together: fewer colours, ' +
          'or colours that more tiles share, need fewer palettes. '
        : '',
      parts,
    };
  }
  const { width, height } = picture;
  const scale = scaleFor(width, room(), 1);
  drawLater($('crowded-picture'), [picture, scale, holds, tall], () => {
    const across = width / 8;
    const faded = wordsOfColours(picture.colours);
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        words[p] = crowded.has(Math.floor(y / 8) * across + Math.floor(x / 8)) && ((x + y) & 2) ? packedMark : faded[p];
      }
    }
    drawWords($('crowded-picture'), width, height, scale, words);
  });
  const most = Math.max(...crowded.values());
  return {
    words: `${plural(crowded.size, 'tile has', 'tiles have')} more than the ${holds} colours a palette holds` +
      `${holds === 3 ? ' beside see-through colour 0' : ''} (up to ${most}); they are marked. `,
    parts,
  };
}
const crowdedOf = new WeakMap();
const crowdedCellsOf = (picture, room, tall) => keptWith(crowdedOf, picture, `${room}|${tall}`, () => crowdedCells(picture, room, tall));

// A map that needs more numbers than it has: the tiles past them marked.
export function renderTilesPast(picture) {
  const over = picture.distinct > picture.limit && picture.limit > 0;
  const parts = { 'tiles-past': over };
  if (!over) {
    return { words: '', parts };
  }
  const { width, height } = picture;
  const scale = scaleFor(width, room(), 1);
  drawLater($('tiles-past-picture'), [picture, scale], () => {
    const past = cellsPastLimit(picture, picture.limit);
    const cellsAcross = width / 8;
    const words = new Uint32Array(width * height);
    for (let y = 0, p = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x, ++p) {
        const cell = Math.floor(y / 8) * cellsAcross + Math.floor(x / 8);
        words[p] = past.has(cell) ? packedMark : packedFaded[picture.grey[p]];
      }
    }
    drawWords($('tiles-past-picture'), width, height, scale, words);
  });
  return {
    words: `The image has ${picture.distinct.toLocaleString('en')} distinct tiles; the map's ` +
      `numbers hold ${picture.limit}. The marked tiles are those past them, in order of appearance. `,
    parts,
  };
}

// Partly see-through pixels, with see-through colour 0: made see-through or opaque at a
// threshold chosen, seen beside the picture.
export function renderPartly(state, entry, picture, threshold) {
  const partly = entry.options.transparent && seeThrough(picture).partly > 0;
  const parts = { partly };
  if (!partly) {
    return { words: '', parts };
  }
  if ($('threshold').value !== String(threshold)) {
    $('threshold').value = String(threshold);
  }
  setText($('threshold-value'), `${threshold}`);
  $('mend-alpha').disabled = Boolean(state.busy);
  return {
    words: `${plural(seeThrough(picture).partly, 'pixel is', 'pixels are')} partly see-through: a sprite's ` +
      `pixel is drawn or not. Choose the alpha below which a pixel becomes see-through, and see it beside the image. `,
    parts,
  };
}

// Greys not among those pinned: moved to the nearest pinned one.
export function renderUnlisted(entry, ending) {
  const pinned = entry.options.greys.replace(/\s+/g, '');
  const unlisted = pinned !== '' && /which --greys does not list/.test(ending.err);
  return {
    words: unlisted ? 'Every grey must be one of those pinned; the others can move to the nearest pinned grey. ' : '',
    parts: { unlisted },
  };
}

// While the image shown converts again, the room it took stays taken, so that nothing moves
// and the page keeps its place: the height it last had converted, less what it has now.
// Before anything is hidden, the whole room is taken at once, so that no scroll is cut short
// while the page is laid out in between.
