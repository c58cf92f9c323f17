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

// The counted colours (a Map of colour to pixels) as two lists, colours and pixels, for the sums
// made most often.
export function listOf(counts) {
  return { colours: Int32Array.from(counts.keys()), pixels: Float64Array.from(counts.values()) };
}

// What showing counted colours (as listOf gives them) through `kept` costs: each pixel at its
// nearest kept colour.
export function listLoss(list, kept) {
  const { colours, pixels } = list;
  let loss = 0;
  for (let c = 0; c < colours.length; ++c) {
    let best = Infinity;
    for (let i = 0; i < kept.length; ++i) {
      const d = distance(colours[c], kept[i]);
      if (d < best) {
        best = d;
      }
    }
    loss += pixels[c] * best;
  }
  return loss;
}
export const lossOf = (counts, kept) => listLoss(listOf(counts), kept);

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
// tried where there are few (up to 12 colours, for 4 kept); else a weighted k-medoids: the most
// used colour, then each time the colour worst shown by those chosen, improved in turns (each
// colour to its nearest kept one, each kept one moved to the member of its cluster that shows
// the cluster best, among its most used) until nothing moves.
export function bestColours(counts, room) {
  const colours = [...counts.keys()].sort((a, b) => counts.get(b) - counts.get(a) || a - b);
  const n = colours.length;
  if (n <= room) {
    return colours;
  }
  const weight = Float64Array.from(colours, (c) => counts.get(c));
  // Distances between the colours, kept where there are not too many to keep.
  const table = n <= 128 ? new Float64Array(n * n) : null;
  if (table) {
    for (let i = 0; i < n; ++i) {
      for (let j = 0; j < n; ++j) {
        table[i * n + j] = distance(colours[i], colours[j]);
      }
    }
  }
  const apart = table ? (i, j) => table[i * n + j] : (i, j) => distance(colours[i], colours[j]);
  const kept = chooseCount(n, room) <= 500 ? everyChoice(n, room, weight, apart) : medoids(n, room, weight, apart);
  return Array.from(kept, (i) => colours[i]);
}

// Of every choice of `room` of n colours (by index), the one that loses least.
function everyChoice(n, room, weight, apart) {
  const at = new Int32Array(room);
  const best = new Int32Array(room);
  let least = Infinity;
  const visit = (depth, from) => {
    if (depth === room) {
      let loss = 0;
      for (let c = 0; c < n && loss < least; ++c) {
        let near = Infinity;
        for (let k = 0; k < room; ++k) {
          near = Math.min(near, apart(c, at[k]));
        }
        loss += weight[c] * near;
      }
      if (loss < least) {
        least = loss;
        best.set(at);
      }
      return;
    }
    for (let i = from; i <= n - (room - depth); ++i) {
      at[depth] = i;
      visit(depth + 1, i + 1);
    }
  };
  visit(0, 0);
  return best;
}

// A weighted k-medoids of n colours (by index, the most used first).
function medoids(n, room, weight, apart) {
  const nearestTo = new Float64Array(n).fill(Infinity);
  const kept = new Int32Array(room);
  for (let k = 0; k < room; ++k) {
    let pick = 0;
    let most = -1;
    for (let i = 0; i < n; ++i) {
      const score = k === 0 ? weight[i] : weight[i] * nearestTo[i];
      if (score > most) {
        most = score;
        pick = i;
      }
    }
    kept[k] = pick;
    for (let i = 0; i < n; ++i) {
      nearestTo[i] = Math.min(nearestTo[i], apart(i, pick));
    }
  }
  const cluster = new Int32Array(n);
  for (let turn = 0; turn < 10; ++turn) {
    for (let i = 0; i < n; ++i) {
      let best = 0;
      for (let k = 1; k < room; ++k) {
        if (apart(i, kept[k]) < apart(i, kept[best])) {
          best = k;
        }
      }
      cluster[i] = best;
    }
    let moved = false;
    for (let k = 0; k < room; ++k) {
      // Candidates: the one kept now, and the cluster's 8 most used (the colours are in order
      // of use).
      let best = kept[k];
      let least = Infinity;
      let tried = 0;
      for (let m = -1; m < n && tried < 8; ++m) {
        const candidate = m < 0 ? kept[k] : m;
        if (m >= 0 && (cluster[m] !== k || m === kept[k])) {
          continue;
        }
        tried += m >= 0 ? 1 : 0;
        let cost = 0;
        for (let i = 0; i < n; ++i) {
          if (cluster[i] === k) {
            cost += weight[i] * apart(i, candidate);
          }
        }
        if (cost < least) {
          least = cost;
          best = candidate;
        }
      }
      if (best !== kept[k]) {
        kept[k] = best;
        moved = true;
      }
    }
    if (!moved) {
      break;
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
      units.push({ x0, y0, counts, list: listOf(counts) });
    }
  }
  return units;
}

// `b`'s counts added into `a`, which is returned.
function addInto(a, b) {
  for (const [colour, pixels] of b) {
    a.set(colour, (a.get(colour) ?? 0) + pixels);
  }
  return a;
}
const merged = (a, b) => addInto(new Map(a), b);

// The palettes for the units: at most `most`, of at most `room` colours each, and each unit's
// palette. First every unit's colours as one palette of the `room` that lose least; then
// palettes that fit together without loss put together (largest first, into the first that
// holds them). Then, while there are more than `most`: where they are few, the two whose union
// costs least to show through `room` colours merged; where they are many, `most` of them
// chosen far apart (the heaviest first, then each time the one the chosen show worst), every
// unit to the one that shows it best. Last, improved in turns.
export function groupPalettes(units, room, most) {
  let groups = [];
  const byColours = new Map();
  units.forEach((unit, u) => {
    const kept = bestColours(unit.counts, room).sort((a, b) => a - b);
    const key = kept.join(',');
    if (!byColours.has(key)) {
      byColours.set(key, { colours: kept, units: [] });
    }
    byColours.get(key).units.push(u);
  });
  const sets = [...byColours.values()].sort((a, b) => b.colours.length - a.colours.length);
  for (const set of sets) {
    const home = groups.find((g) => g.colours.length + set.colours.filter((c) => !g.colours.includes(c)).length <= room);
    if (home) {
      home.colours = [...new Set([...home.colours, ...set.colours])];
      home.units.push(...set.units);
    } else {
      groups.push({ colours: [...set.colours], units: [...set.units] });
    }
  }
  const countsOf = (group) => group.units.reduce((all, u) => addInto(all, units[u].counts), new Map());
  if (groups.length > most && groups.length <= fewGroups) {
    groups = mergedGroups(groups.map((g) => ({ ...g, counts: countsOf(g) })), room, most);
  } else if (groups.length > most) {
    groups = seededGroups(groups.map((g) => ({ ...g, counts: countsOf(g) })), most);
  }
  const unitPalette = new Array(units.length);
  groups.forEach((g, k) => g.units.forEach((u) => { unitPalette[u] = k; }));
  return refined(units, groups.map((g) => g.colours), unitPalette, room);
}

// Up to this many groups, merged pair by pair; beyond, seeded.
const fewGroups = 24;

// The cheapest pair merged, until there are `most`.
function mergedGroups(start, room, most) {
  let groups = start;
  let serial = 0;
  groups.forEach((g) => {
    g.id = serial++;
    g.loss = lossOf(g.counts, g.colours);
  });
  const pairCost = new Map();
  const costOf = (a, b) => {
    const key = a.id < b.id ? `${a.id}|${b.id}` : `${b.id}|${a.id}`;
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
    const union = { id: serial++, colours: pick.cost.colours, counts: pick.cost.counts, units: [...a.units, ...b.units] };
    union.loss = lossOf(union.counts, union.colours);
    groups = groups.filter((g) => g !== a && g !== b);
    groups.push(union);
  }
  return groups;
}

// `most` groups' palettes chosen far apart, and every group's units given to the palette that
// shows the group best.
function seededGroups(groups, most) {
  for (const g of groups) {
    g.list = listOf(g.counts);
    g.weight = g.list.pixels.reduce((a, b) => a + b, 0);
  }
  const chosen = [groups.reduce((a, b) => (b.weight > a.weight ? b : a))];
  const worst = new Map(groups.map((g) => [g, listLoss(g.list, chosen[0].colours)]));
  while (chosen.length < most) {
    let pick = null;
    for (const g of groups) {
      if (!chosen.includes(g) && (!pick || worst.get(g) > worst.get(pick))) {
        pick = g;
      }
    }
    chosen.push(pick);
    for (const g of groups) {
      worst.set(g, Math.min(worst.get(g), listLoss(g.list, pick.colours)));
    }
  }
  const seeded = chosen.map((g) => ({ colours: g.colours, units: [] }));
  for (const g of groups) {
    let best = 0;
    let least = Infinity;
    seeded.forEach((s, k) => {
      const loss = listLoss(g.list, s.colours);
      if (loss < least) {
        least = loss;
        best = k;
      }
    });
    seeded[best].units.push(...g.units);
  }
  return seeded.filter((s) => s.units.length > 0);
}

// The total loss of units shown through their palettes.
const totalLoss = (units, palettes, unitPalette) => units.reduce((sum, unit, u) => sum + listLoss(unit.list, palettes[unitPalette[u]]), 0);

// Improved in turns while that loses less: each palette's colours chosen again from all its
// units' colours, then each unit moved to the palette that shows it best.
function refined(units, palettes, unitPalette, room) {
  let best = { palettes, unitPalette, loss: totalLoss(units, palettes, unitPalette) };
  for (let turn = 0; turn < 8 && best.loss > 0; ++turn) {
    const chosen = best.palettes.map((colours, k) => {
      const counts = units.reduce((all, unit, u) => (best.unitPalette[u] === k ? addInto(all, unit.counts) : all), new Map());
      return counts.size === 0 ? colours : bestColours(counts, room);
    });
    let loss = 0;
    const moved = units.map((unit) => {
      let pick = 0;
      let least = Infinity;
      chosen.forEach((colours, k) => {
        const cost = listLoss(unit.list, colours);
        if (cost < least) {
          least = cost;
          pick = k;
        }
      });
      loss += least;
      return pick;
    });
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
  const list = listOf(counts);
  let best = fallback;
  let least = listLoss(list, fallback);
  for (const chosen of choices(candidates, room)) {
    const loss = listLoss(list, chosen);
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
