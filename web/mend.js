// Mending a picture the tool refuses, as an artist would in an image editor. Pure functions of
// a picture: { width, height, grey }, the grey values in rows from the top, each row from the
// left. The page converts what they make with the tool's own module, as the command line
// converts the PNG it downloads (png.js).

// The grey levels of a picture, brightest first, with how many pixels hold each; from the
// counts the tool's module gives (256 of them), or counted here: of the pixels whose `alpha`
// is not 0, where it is given.
export function greyLevels(picture, alpha = null) {
  let counts = alpha ? null : picture.counts;
  if (!counts) {
    counts = new Float64Array(256);
    picture.grey.forEach((g, p) => {
      counts[g] += !alpha || alpha[p] !== 0 ? 1 : 0;
    });
  }
  const levels = [];
  for (let g = 255; g >= 0; --g) {
    if (counts[g] > 0) {
      levels.push({ grey: g, count: counts[g] });
    }
  }
  return levels;
}

// The at most four greys of the picture's own that lose least: of every choice of up to four
// of its greys, the one that makes the sum over pixels of (distance to the nearest kept grey)²
// smallest, a tie going to the brighter choice. Exact: every other grey goes to its nearest
// kept grey, so the kept greys split the greys present into runs of neighbours, each run
// keeping one of its own; the best split is found run by run (dynamic programming over the
// histogram), the best grey of a run being the one nearest its mean. Brightest first.
export function bestKept(levels, most = 4) {
  const greys = levels.map((l) => l.grey).sort((a, b) => a - b);
  const count = new Map(levels.map((l) => [l.grey, l.count]));
  const n = greys.length;
  const k = Math.min(most, n);
  // Prefix sums of count, count × grey and count × grey², for a run's cost in constant time.
  const s0 = [0];
  const s1 = [0];
  const s2 = [0];
  greys.forEach((g, i) => {
    const c = count.get(g);
    s0.push(s0[i] + c);
    s1.push(s1[i] + c * g);
    s2.push(s2[i] + c * g * g);
  });
  // The best grey of the run of greys i..j-1 (ascending), and its cost.
  const runCost = (i, j, r) => s2[j] - s2[i] - 2 * r * (s1[j] - s1[i]) + r * r * (s0[j] - s0[i]);
  const bestOfRun = (i, j) => {
    const mean = (s1[j] - s1[i]) / (s0[j] - s0[i]);
    // The greys on either side of the mean: the cost is a parabola in the grey kept.
    let lo = i;
    let hi = j - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (greys[mid] <= mean) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    let best = { grey: greys[lo], cost: runCost(i, j, greys[lo]) };
    if (lo + 1 < j) {
      const above = { grey: greys[lo + 1], cost: runCost(i, j, greys[lo + 1]) };
      if (above.cost <= best.cost) {
        best = above; // a tie goes to the brighter
      }
    }
    return best;
  };
  // A choice that is better: less lost, or as little and brighter (its kept greys compared
  // brightest first).
  const better = (a, b) => {
    if (a.cost !== b.cost) {
      return a.cost < b.cost;
    }
    const x = [...a.kept].sort((p, q) => q - p);
    const y = [...b.kept].sort((p, q) => q - p);
    for (let i = 0; i < Math.min(x.length, y.length); ++i) {
      if (x[i] !== y[i]) {
        return x[i] > y[i];
      }
    }
    return x.length > y.length;
  };
  // best[r][j]: the greys 0..j-1 in r runs.
  let best = [{ cost: 0, kept: [] }];
  for (let r = 1; r <= k; ++r) {
    const next = [];
    for (let j = r; j <= n; ++j) {
      let choice = null;
      for (let i = r - 1; i < j; ++i) {
        const before = best[i];
        if (!before) {
          continue;
        }
        const run = bestOfRun(i, j);
        const candidate = { cost: before.cost + run.cost, kept: [...before.kept, run.grey] };
        if (!choice || better(candidate, choice)) {
          choice = candidate;
        }
      }
      next[j] = choice;
    }
    best = next;
  }
  return best[n].kept.sort((a, b) => b - a);
}

// For each grey value, the kept grey nearest to it, a tie going to the brighter.
export function nearestKept(kept) {
  const nearest = new Uint8Array(256);
  for (let g = 0; g < 256; ++g) {
    let best = -1;
    for (const k of kept) {
      const closer = best < 0 || Math.abs(k - g) < Math.abs(best - g);
      const tieBrighter = best >= 0 && Math.abs(k - g) === Math.abs(best - g) && k > best;
      if (closer || tieBrighter) {
        best = k;
      }
    }
    nearest[g] = best;
  }
  return nearest;
}

// Every pixel of a grey not in `kept` moved to the nearest kept grey; the alpha, where the
// picture has one, as it was.
export function mendGreys(picture, kept) {
  const nearest = nearestKept(kept);
  const grey = new Uint8Array(picture.grey.length);
  for (let p = 0; p < grey.length; ++p) {
    grey[p] = nearest[picture.grey[p]];
  }
  return { width: picture.width, height: picture.height, grey, alpha: picture.alpha ?? null };
}

// Every pixel see-through or opaque: see-through where its alpha is below `threshold`.
export function mendAlpha(picture, threshold) {
  const alpha = picture.alpha.map((a) => (a < threshold ? 0 : 255));
  return {
    width: picture.width, height: picture.height, grey: picture.grey.slice(), alpha, ...(picture.colours ? { colours: picture.colours.slice() } : {}),
  };
}

// What a mend of the greys did, in words: the greys kept, and where the others went.
export function describeGreys(levels, kept) {
  const nearest = nearestKept(kept);
  const moved = levels.filter((l) => !kept.includes(l.grey));
  const pixels = moved.reduce((sum, l) => sum + l.count, 0);
  const listed = moved.slice(0, 8).map((l) => `grey ${l.grey} to ${nearest[l.grey]} (${count(l.count, 'pixel', 'pixels')})`);
  const more = moved.length > listed.length ? `, and ${count(moved.length - listed.length, 'more grey', 'more greys')}` : '';
  return `Mended the greys: kept ${[...kept].sort((a, b) => b - a).join(', ')}; moved ` +
    `${count(pixels, 'pixel', 'pixels')}: ${listed.join(', ')}${more}.`;
}

export function count(n, one, many) {
  return `${n.toLocaleString('en')} ${n === 1 ? one : many}`;
}

// The picture cut or grown to `width` x `height`, from its top left corner; pixels added are
// of the grey `fill` (in colour, the colour of its first pixel of that grey), and see-through
// where the picture has an alpha.
function reframe(picture, width, height, fill) {
  const grey = new Uint8Array(width * height).fill(fill);
  const alpha = picture.alpha ? new Uint8Array(width * height) : null;
  const colours = picture.colours ? new Uint16Array(width * height).fill(picture.colours[Math.max(0, picture.grey.indexOf(fill))]) : null;
  const across = Math.min(width, picture.width);
  for (let y = 0; y < Math.min(height, picture.height); ++y) {
    const row = [y * picture.width, y * picture.width + across];
    grey.set(picture.grey.subarray(...row), y * width);
    alpha?.set(picture.alpha.subarray(...row), y * width);
    colours?.set(picture.colours.subarray(...row), y * width);
  }
  return { width, height, grey, alpha, ...(colours ? { colours } : {}) };
}

// Without the columns at the right and the rows at the bottom beyond the last whole tile (of
// 8 x `tall`); null for a picture narrower or lower than a tile, which would keep nothing.
export function cropToTiles(picture, tall = 8) {
  const width = picture.width - (picture.width % 8);
  const height = picture.height - (picture.height % tall);
  return width > 0 && height > 0 ? reframe(picture, width, height, 0) : null;
}

// With columns at the right and rows at the bottom up to the next whole tile (of 8 x `tall`),
// in the brightest grey the picture holds.
export function padToTiles(picture, tall = 8) {
  const up = (side, unit) => Math.ceil(side / unit) * unit;
  let brightest = 0;
  for (const g of picture.grey) {
    brightest = Math.max(brightest, g);
  }
  return reframe(picture, up(picture.width, 8), up(picture.height, tall), brightest);
}
