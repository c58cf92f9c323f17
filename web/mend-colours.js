// Mending colour art a Game Boy Color cannot show: each tile (each 8 x 16 pair, for 8x16
// sprites) kept to the colours a palette holds, and the tiles' colours grouped into at most 8
// palettes, losing as little as can be seen. Pure functions of a picture { width, height,
// colours, alpha }: colours of 15 bits (red in bits 0-4, green 5-9, blue 10-14), rows from the
// top; alpha where some pixels are see-through.
//
// Only the picture's own colours are kept: each pixel becomes the nearest colour of its tile's
// palette, by a distance weighted as the eye weighs red, green and blue.

// The cost of showing colour a as colour b.
export function distance(a, b) {
  const dr = (a & 31) - (b & 31);
  const dg = ((a >> 5) & 31) - ((b >> 5) & 31);
  const db = ((a >> 10) & 31) - ((b >> 10) & 31);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// What showing the counted colours (a Map of colour to pixels) through `kept` costs: each pixel
// at its nearest kept colour.
export function lossOf(counts, kept) {
  let loss = 0;
  for (const [colour, pixels] of counts) {
    let best = Infinity;
    for (const k of kept) {
      best = Math.min(best, distance(colour, k));
    }
    loss += pixels * best;
  }
  return loss;
}

// Every choice of `k` of `items`, in order.
function* choices(items, k, from = 0, chosen = []) {
  if (chosen.length === k) {
    yield chosen;
    return;
  }
  for (let i = from; i <= items.length - (k - chosen.length); ++i) {
    chosen.push(items[i]);
    yield* choices(items, k, i + 1, chosen);
    chosen.pop();
  }
}

// How many choices of k of n there are.
function chooseCount(n, k) {
  let c = 1;
  for (let i = 0; i < k; ++i) {
    c = (c * (n - i)) / (i + 1);
  }
  return c;
}

// The at most `room` of the counted colours that show them all at the least loss: every choice
// tried where there are few (always, for up to 12 colours and 4 kept); else the most used
// colours, improved by swapping one kept colour for another while that loses less.
export function bestColours(counts, room) {
  const colours = [...counts.keys()].sort((a, b) => counts.get(b) - counts.get(a) || a - b);
  if (colours.length <= room) {
    return colours;
  }
  if (chooseCount(colours.length, room) <= 5000) {
    let best = null;
    let least = Infinity;
    for (const chosen of choices(colours, room)) {
      const loss = lossOf(counts, chosen);
      if (loss < least) {
        least = loss;
        best = [...chosen];
      }
    }
    return best;
  }
  let kept = colours.slice(0, room);
  let least = lossOf(counts, kept);
  for (let improved = true; improved;) {
    improved = false;
    for (let i = 0; i < room; ++i) {
      for (const colour of colours) {
        if (kept.includes(colour)) {
          continue;
        }
        const trial = kept.map((k, j) => (j === i ? colour : k));
        const loss = lossOf(counts, trial);
        if (loss < least) {
          least = loss;
          kept = trial;
          improved = true;
        }
      }
    }
  }
  return kept;
}

// The units of a picture: 8 x 8 tiles, or 8 x 16 pairs; each with its colours counted (those
// of pixels not see-through, where colour 0 is see-through).
export function unitsOf(picture, { unitHeight = 8, transparent = false } = {}) {
  const { width, height, colours, alpha } = picture;
  const units = [];
  for (let y0 = 0; y0 < height; y0 += unitHeight) {
    for (let x0 = 0; x0 < width; x0 += 8) {
      const counts = new Map();
      for (let y = y0; y < Math.min(height, y0 + unitHeight); ++y) {
        for (let x = x0; x < Math.min(width, x0 + 8); ++x) {
          const p = y * width + x;
          if (!(transparent && alpha && alpha[p] === 0)) {
            counts.set(colours[p], (counts.get(colours[p]) ?? 0) + 1);
          }
        }
      }
      units.push({ x0, y0, counts });
    }
  }
  return units;
}

function merged(a, b) {
  const counts = new Map(a);
  for (const [colour, pixels] of b) {
    counts.set(colour, (counts.get(colour) ?? 0) + pixels);
  }
  return counts;
}

// The palettes for the units: at most `most`, of at most `room` colours each, and each unit's
// palette. First every unit's colours as one palette of the `room` that lose least; then
// palettes that fit together without loss put together (largest first, into the first that
// holds them); then, while there are more than `most`, the two whose union costs least to
// show through `room` colours merged.
export function groupPalettes(units, room, most) {
  let groups = [];
  const unitGroup = new Array(units.length);
  // Each unit's colours, reduced to a palette's room: the same colours, one group.
  const byColours = new Map();
  units.forEach((unit, u) => {
    const kept = bestColours(unit.counts, room).sort((a, b) => a - b);
    const key = kept.join(',');
    if (!byColours.has(key)) {
      byColours.set(key, { colours: kept, counts: new Map(), units: [] });
    }
    const group = byColours.get(key);
    group.counts = merged(group.counts, unit.counts);
    group.units.push(u);
  });
  // Without loss: a set within another's room joins it.
  const sets = [...byColours.values()].sort((a, b) => b.colours.length - a.colours.length);
  for (const set of sets) {
    const home = groups.find((g) => new Set([...g.colours, ...set.colours]).size <= room);
    if (home) {
      home.colours = [...new Set([...home.colours, ...set.colours])];
      home.counts = merged(home.counts, set.counts);
      home.units.push(...set.units);
    } else {
      groups.push({ colours: [...set.colours], counts: set.counts, units: [...set.units] });
    }
  }
  // With loss: the cheapest pair merged, until they fit.
  const own = (g) => lossOf(g.counts, g.colours);
  const pairCost = new Map();
  const keyOf = (a, b) => (a < b ? `${a}|${b}` : `${b}|${a}`);
  let serial = 0;
  groups.forEach((g) => { g.id = serial++; g.loss = own(g); });
  const costOf = (a, b) => {
    const key = keyOf(a.id, b.id);
    if (!pairCost.has(key)) {
      // Of the two palettes' colours (8 at most), the `room` that show both groups' pixels best.
      const counts = merged(a.counts, b.counts);
      const union = [...new Set([...a.colours, ...b.colours])];
      const best = bestColoursFor(counts, union, room, union.slice(0, room));
      pairCost.set(key, { colours: best, loss: lossOf(counts, best) - a.loss - b.loss, counts });
    }
    return pairCost.get(key);
  };
  while (groups.length > most) {
    let pick = null;
    for (let i = 0; i < groups.length; ++i) {
      for (let j = i + 1; j < groups.length; ++j) {
        const cost = costOf(groups[i], groups[j]);
        if (!pick || cost.loss < pick.cost.loss) {
          pick = { i, j, cost };
        }
      }
    }
    const a = groups[pick.i];
    const b = groups[pick.j];
    const union = {
      id: serial++, colours: pick.cost.colours, counts: pick.cost.counts, units: [...a.units, ...b.units],
    };
    union.loss = own(union);
    groups = groups.filter((g) => g !== a && g !== b);
    groups.push(union);
  }
  groups.forEach((g, k) => g.units.forEach((u) => { unitGroup[u] = k; }));
  return refined(units, groups.map((g) => g.colours), unitGroup, room);
}

// The total loss of units shown through their palettes.
const totalLoss = (units, palettes, unitPalette) => units.reduce((sum, unit, u) => sum + lossOf(unit.counts, palettes[unitPalette[u]]), 0);

// Improved in turns while that loses less: each palette's colours chosen again from all its
// units' colours, then each unit moved to the palette that shows it best.
function refined(units, palettes, unitPalette, room) {
  let best = { palettes, unitPalette, loss: totalLoss(units, palettes, unitPalette) };
  for (let turn = 0; turn < 20 && best.loss > 0; ++turn) {
    const chosen = best.palettes.map((colours, k) => {
      const counts = units.reduce((all, unit, u) => (best.unitPalette[u] === k ? merged(all, unit.counts) : all), new Map());
      return counts.size === 0 ? colours : bestColours(counts, room);
    });
    const moved = units.map((unit) => {
      let pick = 0;
      chosen.forEach((colours, k) => {
        if (lossOf(unit.counts, colours) < lossOf(unit.counts, chosen[pick])) {
          pick = k;
        }
      });
      return pick;
    });
    const loss = totalLoss(units, chosen, moved);
    if (loss >= best.loss) {
      break;
    }
    best = { palettes: chosen, unitPalette: moved, loss };
  }
  return { palettes: best.palettes, unitPalette: best.unitPalette };
}

// The `room` of `candidates` that show the counted colours at the least loss (every choice of
// them where there are few, else `fallback` improved by swaps).
function bestColoursFor(counts, candidates, room, fallback) {
  if (candidates.length <= room) {
    return candidates;
  }
  if (chooseCount(candidates.length, room) > 5000) {
    return fallback;
  }
  let best = fallback;
  let least = lossOf(counts, fallback);
  for (const chosen of choices(candidates, room)) {
    const loss = lossOf(counts, chosen);
    if (loss < least) {
      least = loss;
      best = [...chosen];
    }
  }
  return best;
}

// The picture mended: each pixel (not see-through) the nearest colour of its unit's palette.
// `options`: { room (4, or 3 beside see-through colour 0), unitHeight (8, or 16), transparent,
// most (8) }. Gives the picture, the palettes and what the mend lost.
export function mendColours(picture, { room = 4, unitHeight = 8, transparent = false, most = 8 } = {}) {
  const units = unitsOf(picture, { unitHeight, transparent });
  const { palettes, unitPalette } = groupPalettes(units, room, most);
  const { width, height, colours, alpha } = picture;
  const out = Uint16Array.from(colours);
  const across = Math.ceil(width / 8);
  let loss = 0;
  const nearest = new Map();
  for (let y = 0, p = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, ++p) {
      if (transparent && alpha && alpha[p] === 0) {
        continue;
      }
      const k = unitPalette[Math.floor(y / unitHeight) * across + Math.floor(x / 8)];
      const key = k * 32768 + colours[p];
      if (!nearest.has(key)) {
        let best = palettes[k][0];
        for (const c of palettes[k]) {
          if (distance(colours[p], c) < distance(colours[p], best)) {
            best = c;
          }
        }
        nearest.set(key, best);
      }
      out[p] = nearest.get(key);
      loss += distance(colours[p], out[p]);
    }
  }
  return { picture: { ...picture, colours: out }, palettes, loss };
}
