// The page's parts that need no browser: the mend's choice of greys, the names of many images,
// the tiles read back and drawn. Run by node:test, beside the page's own tests.
import assert from 'node:assert/strict';
import test from 'node:test';

import { bestKept, greyLevels, mendGreys, nearestKept } from '../../web/mend.js';
import { distinctNames, fileNameFor } from '../../web/names.js';
import { cellsPastLimit, coloursOfGreys, packedShades, scaleFor, sceneColours, wordsOf } from '../../web/tiles.js';

// Levels from pairs of [grey, pixels].
const levels = (pairs) => pairs.map(([grey, count]) => ({ grey, count }));

// What a choice of kept greys loses: the sum over pixels of (distance to the nearest)².
function loss(pairs, kept) {
  const nearest = nearestKept(kept);
  return pairs.reduce((sum, [g, n]) => sum + n * (g - nearest[g]) ** 2, 0);
}

// Every choice of up to `k` of the greys, the least loss first, ties to the brighter.
function bruteForce(pairs, k) {
  const greys = pairs.map(([g]) => g).sort((a, b) => b - a);
  let best = null;
  const choose = (from, kept) => {
    if (kept.length > 0) {
      const candidate = { kept: [...kept], loss: loss(pairs, kept) };
      const brighter = (a, b) => {
        for (let i = 0; i < Math.min(a.length, b.length); ++i) {
          if (a[i] !== b[i]) {
            return a[i] > b[i];
          }
        }
        return a.length > b.length;
      };
      if (!best || candidate.loss < best.loss || (candidate.loss === best.loss && brighter(candidate.kept, best.kept))) {
        best = candidate;
      }
    }
    if (kept.length === k) {
      return;
    }
    for (let i = from; i < greys.length; ++i) {
      choose(i + 1, [...kept, greys[i]]);
    }
  };
  choose(0, []);
  return best.kept;
}

test('the greys kept by default lose least, exactly: against every choice', () => {
  let seed = 11;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) % n);
  for (let trial = 0; trial < 300; ++trial) {
    const greys = new Set();
    const count = 5 + random(10);
    while (greys.size < count) {
      greys.add(random(256));
    }
    const pairs = [...greys].map((g) => [g, 1 + random(trial % 3 === 0 ? 3 : 50)]);
    assert.deepEqual(bestKept(levels(pairs)), bruteForce(pairs, 4), JSON.stringify(pairs));
  }
});

test('the greys kept: spread shades of an antialiased edge, not the commonest neighbours', () => {
  // A white disc on black, downscaled: most pixels 0 or 255, a few 254 and 1, and a ring of
  // greys between. The commonest four are 0, 1, 254 and 255; these lose far more.
  const pairs = [[0, 300], [1, 40], [3, 30], [255, 250], [254, 30], [252, 20]];
  for (let g = 20; g < 240; g += 10) {
    pairs.push([g, 4]);
  }
  const kept = bestKept(levels(pairs));
  assert.equal(kept.length, 4);
  assert.ok(kept[0] >= 252 && kept[3] <= 3, `${kept}`);
  assert.ok(kept[1] - kept[2] >= 50 && kept[1] < 220 && kept[2] > 30, `the middle two spread: ${kept}`);
});

test('ties: a run keeps its brighter grey, and a grey halfway goes to the brighter', () => {
  // Whole choices that lose as much: the brighter choice is kept. Five greys one pixel each,
  // any one of them let go loses 100.
  assert.deepEqual(bestKept(levels([[0, 1], [10, 1], [20, 1], [30, 1], [40, 1]])), [40, 30, 20, 10]);
  // 10 and 20, as many pixels each: either loses as much; the brighter is kept.
  assert.deepEqual(bestKept(levels([[10, 5], [20, 5], [100, 1], [150, 1], [200, 1]])), [200, 150, 100, 20]);
  const nearest = nearestKept([100, 200]);
  assert.equal(nearest[150], 200);
  assert.equal(nearest[149], 100);
  assert.equal(nearest[0], 100);
  const mended = mendGreys({ width: 3, height: 1, grey: Uint8Array.from([150, 120, 255]) }, [100, 200]);
  assert.deepEqual([...mended.grey], [200, 100, 200]);
});

test('the greys of a picture, brightest first, from the module\'s counts or counted', () => {
  const picture = { width: 4, height: 1, grey: Uint8Array.from([5, 9, 5, 200]) };
  const expected = [{ grey: 200, count: 1 }, { grey: 9, count: 1 }, { grey: 5, count: 2 }];
  assert.deepEqual(greyLevels(picture), expected);
  const counts = new Float64Array(256);
  counts[5] = 2;
  counts[9] = 1;
  counts[200] = 1;
  assert.deepEqual(greyLevels({ ...picture, counts }), expected);
});

test('names of many images made distinct in the order listed, the clash said', () => {
  assert.deepEqual(distinctNames(['hero_tiles', 'hero_tiles', 'map_tiles', 'hero_tiles', 'hero_tiles_2']), [
    { name: 'hero_tiles', clashed: null },
    { name: 'hero_tiles_2', clashed: 'hero_tiles' },
    { name: 'map_tiles', clashed: null },
    { name: 'hero_tiles_3', clashed: 'hero_tiles' },
    { name: 'hero_tiles_2_2', clashed: 'hero_tiles_2' },
  ]);
  assert.equal(fileNameFor('my tiles', 'x_tiles'), 'my tiles.c');
  assert.equal(fileNameFor('a/b', 'x_tiles'), 'a_b.c');
  assert.equal(fileNameFor('', 'x_tiles'), 'x_tiles.c');
});

test('the tiles read back: colour numbers from the bytes, in each form the options make', () => {
  // Two tiles across: the left all colour 1 (low bits), the right rows of 0, 1, 2, 3, 0, 1, 2, 3.
  const left = new Uint8Array(16);
  const right = new Uint8Array(16);
  for (let row = 0; row < 8; ++row) {
    left[2 * row] = 0xFF;
    right[2 * row] = 0x55;
    right[2 * row + 1] = 0x33;
  }
  const tiles = Uint8Array.from([...left, ...right]);
  const form = { map: false, firstTile: 0, tallSprites: false, oneBit: false };
  const colours = sceneColours({ width: 16, height: 8, tiles }, form);
  assert.deepEqual([...colours.subarray(0, 16)], [1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 3, 0, 1, 2, 3]);
  assert.deepEqual([...colours.subarray(112, 128)], [...colours.subarray(0, 16)]);
  assert.deepEqual([...wordsOf(colours.subarray(8, 12), packedShades)], packedShades);
  // 8x16 sprites give the left column's upper and lower tiles, then the right column's: here
  // left, right, then right, left. Drawn back in place: the left column left over right.
  const tall = sceneColours({ width: 16, height: 16, tiles: Uint8Array.from([...left, ...right, ...right, ...left]) },
    { ...form, tallSprites: true });
  const at = (x, y) => tall[y * 16 + x];
  assert.deepEqual([at(0, 0), at(0, 8), at(1, 8), at(8, 0), at(9, 0), at(8, 8)], [1, 0, 1, 0, 1, 1]);
  // A map from 96: cells through their numbers; 1 bit a pixel, a byte a row.
  const mapped = sceneColours({ width: 16, height: 8, tiles: Uint8Array.from([...right.filter((_, i) => i % 2 === 0)]), map: [96, 96] },
    { ...form, map: true, firstTile: 96, oneBit: true });
  assert.deepEqual([...mapped.subarray(0, 16)], [0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1]);
});

test('the tiles past a map\'s numbers: distinct tiles beyond the first ones, where they stand', () => {
  // Cells of kinds a b a c b d: the distinct in order a, b, c, d; from the third on, c and d.
  const kinds = [10, 20, 10, 30, 20, 40];
  const grey = new Uint8Array(48 * 8);
  for (let y = 0; y < 8; ++y) {
    for (let x = 0; x < 48; ++x) {
      grey[y * 48 + x] = kinds[Math.floor(x / 8)] + (x % 8 === y ? 1 : 0);
    }
  }
  assert.deepEqual([...cellsPastLimit({ width: 48, height: 8, grey }, 2)], [3, 5]);
});

test('the colour of each grey as the tool ranks a picture of these greys; the scale drawn', () => {
  const colours = coloursOfGreys([40, 200, 90]);
  assert.deepEqual([colours[200], colours[90], colours[40]], [0, 1, 2]);
  assert.equal(scaleFor(24, 600, 8), 16); // room for more
  assert.equal(scaleFor(160, 600, 8), 8); // at least 8
  assert.equal(scaleFor(1000, 600, 8), 4); // no wider than 4096
  assert.equal(scaleFor(160, 600), 3);
});
