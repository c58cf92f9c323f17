// The page's parts that need no browser: the mend's choice of greys, the names of many images,
// the tiles read back and drawn. Run by node:test, beside the page's own tests.
import assert from 'node:assert/strict';
import test from 'node:test';

import { bestKept, greyLevels, mendGreys, nearestKept } from '../../web/mend.js';
import { distinctNames, fileNameFor } from '../../web/names.js';
import { cellsPastLimit, coloursOfGreys, packedShades, scaleFor, sceneColours, wordsOf } from '../../web/tiles.js';
import { barHeight, chartBars, greyAt } from '../../web/chart.js';
import { conversionKey, namesOf, optionWords } from '../../web/derive.js';
import { drawFrame, spritesPerLine, undrawn } from '../../web/sprites.js';
import { colourScene, crowdedCells, rgbOf } from '../../web/colour.js';
import { mendColours } from '../../web/mend-colours.js';
import {
  fitZoom, fitted, panned, pictureAt, placement, snapZoom, splitAt, steppedZoom, zoomLabel, zoomLimits, zoomedAbout,
} from '../../web/view.js';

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

// ---- The viewer, the chart, sprite sheets and the options' words ----

test('the view: a fitted picture in whole screen pixels; a zoom keeps the point under the pointer; a pan follows it', () => {
  const picture = { width: 160, height: 144 };
  const pane = { width: 808, height: 600 };
  const side = { mode: 'side', zoom: 0, centre: null };
  // Side by side each pane is 400 wide: 2.5 rounds down to 2; split, the whole 808: 4 (600 / 144).
  assert.equal(fitZoom(side, picture, pane), 2);
  assert.equal(fitZoom({ ...side, mode: 'split' }, picture, pane), 4);
  // Larger than its pane: shrunk to the largest half, quarter... that fits (400 / 4000: 1/16).
  assert.equal(fitZoom(side, { width: 4000, height: 100 }, pane), 1 / 16);
  assert.equal(fitZoom(side, { width: 700, height: 100 }, pane), 1 / 2);
  const fitPlace = placement(side, picture, pane);
  assert.deepEqual([fitPlace.x, fitPlace.y], [200 - 160, 300 - 144]);
  for (const [factor, x, y] of [[2, 10, 20], [0.5, 300, 500], [3, 200, 300], [1000, 0, 0], [1.3, 50, 50]]) {
    const under = pictureAt(side, picture, pane, x, y);
    const view = zoomedAbout(side, picture, pane, (z) => z * factor, x, y);
    const zoom = placement(view, picture, pane).zoom;
    // Whole screen pixels a pixel: 2.6 is 3.
    assert.equal(zoom, Math.min(zoomLimits.most, Math.round(2 * factor)));
    const after = pictureAt(view, picture, pane, x, y);
    // The same point stays under the pointer, to within the rounding of the picture's corner,
    // unless it would take the picture's centre outside it.
    if (view.centre.x > 0 && view.centre.x < 160 && view.centre.y > 0 && view.centre.y < 144) {
      assert.ok(Math.abs(after.x - under.x) <= 1 / zoom && Math.abs(after.y - under.y) <= 1 / zoom, `${factor} at ${x},${y}`);
    }
  }
  const moved = panned(side, picture, pane, 30, -10);
  const p = placement(moved, picture, pane);
  assert.deepEqual([p.x - fitPlace.x, p.y - fitPlace.y], [30, -10]);
  // Never panned out of sight: the centre stays within the picture.
  assert.deepEqual(panned(side, picture, pane, -1e6, 1e6).centre, { x: 160, y: 0 });
  assert.deepEqual(fitted(moved), { ...moved, zoom: 0, centre: null });
  assert.deepEqual([splitAt({ width: 200 }, -5), splitAt({ width: 200 }, 50), splitAt({ width: 200 }, 900)], [0, 0.25, 1]);
});

test('zoom steps: whole screen pixels a pixel, halves and quarters below 1, each labelled as it is', () => {
  // [zoom, nearest step, one step up, one step down, label of the nearest]
  const table = [
    [1, 1, 2, 1 / 2, '1×'],
    [2.44, 2, 3, 2, '2×'],
    [5.44, 5, 6, 5, '5×'],
    [0.9, 1, 1, 1 / 2, '1×'],
    [0.3, 1 / 4, 1 / 2, 1 / 4, '1/4×'],
    [1 / 16, 1 / 16, 1 / 8, 1 / 16, '1/16×'],
    [64, 64, 64, 63, '64×'],
  ];
  for (const [zoom, nearest, up, down, label] of table) {
    assert.equal(snapZoom(zoom), nearest, `${zoom} snapped`);
    assert.equal(steppedZoom(zoom, 1), up, `${zoom} up`);
    assert.equal(steppedZoom(zoom, -1), down, `${zoom} down`);
    assert.equal(zoomLabel(nearest), label);
  }
  assert.equal(steppedZoom(3, 2), 5);
});

test('the chart: greys at their place on 0 to 255, heights on a log scale, the nearest grey to a point', () => {
  const bars = chartBars(levels([[0, 1], [128, 1000], [255, 10]]));
  assert.deepEqual(bars.map((b) => b.left), [0, 0.5, 255 / 256]);
  assert.equal(bars[1].height, 1);
  // A single pixel still shows; more pixels are higher, but far less than in proportion.
  assert.equal(bars[0].height, Math.max(0.06, Math.log(2) / Math.log(1001)));
  assert.ok(bars[2].height > bars[0].height && bars[2].height < 0.5);
  assert.equal(barHeight(0, 10), 0);
  const present = levels([[10, 1], [20, 1], [200, 1]]);
  for (const [across, grey] of [[0, 10], [15.5 / 256, 20], [15 / 256, 10], [20.5 / 256, 20], [1, 200], [0.5, 200]]) {
    assert.equal(greyAt(present, across), grey, `${across}`);
  }
  assert.equal(greyAt([], 0.5), null);
});

test('sprites on a line: the most that share one line of the screen, against counting line by line', () => {
  let seed = 7;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed % n;
  };
  for (let round = 0; round < 300; ++round) {
    const tall = round % 2 === 1;
    const high = tall ? 16 : 8;
    const items = Array.from({ length: 1 + random(30) }, () => ({ dy: random(41) - 20, dx: random(9), tile: 0, props: 0 }));
    let y = 0;
    const tops = items.map((item) => (y += item.dy));
    let most = 0;
    for (let line = Math.min(...tops); line <= Math.max(...tops) + high; ++line) {
      most = Math.max(most, tops.filter((t) => t <= line && line < t + high).length);
    }
    assert.equal(spritesPerLine(items, { tallSprites: tall }), most, JSON.stringify(items));
  }
});

test('a frame drawn back: the items added up from the pivot, flipped as their bits say, colour 0 not drawn', () => {
  // One tile: colour 1 at its top left pixel, colour 2 at the one right of it, colour 3 below.
  const tile = new Uint8Array(16);
  tile[0] = 0b10000000; // low plane, row 0: pixel 0 is colour 1
  tile[1] = 0b01000000; // high plane, row 0: pixel 1 is colour 2
  tile[2] = 0b10000000; tile[3] = 0b10000000; // row 1: pixel 0 is colour 3
  const layout = { width: 24, height: 16, pivotX: 4, pivotY: 2 };
  const items = [{ dy: -2, dx: -4, tile: 0, props: 0 }, { dy: 8, dx: 16, tile: 0, props: 0x60 }];
  const drawn = drawFrame(items, tile, layout, { tallSprites: false, oneBit: false });
  const at = (x, y) => drawn[y * 24 + x];
  assert.deepEqual([at(0, 0), at(1, 0), at(0, 1), at(2, 2)], [1, 2, 3, undrawn]);
  // The second at (16, 8), mirrored both ways: row 0 is its bottom, pixel 0 its right.
  assert.deepEqual([at(23, 15), at(22, 15), at(23, 14), at(16, 8)], [1, 2, 3, undrawn]);
  assert.equal(drawn.filter((c) => c !== undrawn).length, 6);
});

test('the options as the command line\'s words: only those that mean something together, spaces gone', () => {
  const none = {
    map: false, firstTile: '0', tileset: null, tallSprites: false, oneBit: false, transparent: false, greys: '',
    metasprites: false, frameWidth: '', frameHeight: '', pivot: '', flips: false, header: false, bank: '', cgb: false,
  };
  const cases = [
    [{}, [], []],
    [{ map: true, firstTile: ' 96 ' }, [], ['--map', '--first-tile=96']],
    [{ map: true, tileset: 3 }, ['set.png'], ['--map', '--tileset=set.png']],
    // A map excludes the sprites' orders: the map wins, as the checkbox shows.
    [{ map: true, tallSprites: true, metasprites: true }, [], ['--map']],
    [{ firstTile: '5', tileset: 3 }, ['set.png'], []],
    [{ tallSprites: true, oneBit: true, transparent: true, greys: '255, 0' }, [], ['--sprites=8x16', '--1bpp', '--transparent', '--greys=255,0']],
    [{ metasprites: true, frameWidth: '32', frameHeight: '16', pivot: '4, 8', flips: true }, [], ['--metasprites=32x16', '--pivot=4,8', '--flips']],
    [{ pivot: '4,8', flips: true, header: true }, [], []],
    [{ map: true, bank: ' 255 ' }, [], ['--map', '--bank=255']],
    // Colour: no 1 bit and no greys pinned; flips with a colour map too.
    [{ cgb: true, oneBit: true, greys: '255,0' }, [], ['--cgb']],
    [{ cgb: true, map: true, flips: true }, [], ['--map', '--flips', '--cgb']],
    [{ cgb: false, map: true, flips: true }, [], ['--map']],
  ];
  for (const [change, rest, words] of cases) {
    assert.deepEqual(optionWords({ ...none, ...change }, ...rest), words, JSON.stringify(change));
  }
});

test('two sprite sheets whose tables would share a name are named apart', () => {
  const options = {
    map: false, firstTile: '0', tileset: null, tallSprites: false, oneBit: false, transparent: false,
    greys: '', metasprites: true, frameWidth: '16', frameHeight: '16', pivot: '', flips: false, bank: '',
  };
  const entry = (id, typed) => ({ id, typed, fileName: `${id}.png`, options, at: 0, versions: [{ serial: id }] });
  const state = { entries: [entry(1, 'hero_tiles'), entry(2, 'hero'), entry(3, 'hero_2_tiles')], mapNames: {} };
  for (const e of state.entries) {
    e.versions[0].conversion = { key: conversionKey(state, e), handle: e.id, defaultName: e.typed };
  }
  // hero_tiles and hero both make the tables hero_metasprite0 ...: the second is named apart,
  // and so is the third, whose tables the second's new name would have made.
  const names = namesOf(state).map((n) => n.name);
  assert.deepEqual(names, ['hero_tiles', 'hero_2', 'hero_2_tiles_2']);
  assert.equal(new Set(names.map((n) => n.replace(/_tiles$/, ''))).size, 3);
});

// ---- Colour ----

test('a colour scene drawn back: each cell\'s tile from its bank, flipped and in its palette, as a Game Boy Color draws it', () => {
  // Two tiles: tile 0 colour (x + y) % 4 at each pixel; tile 1 colour 3 in its top row, else 1.
  const tile = (colour) => {
    const bytes = [];
    for (let y = 0; y < 8; ++y) {
      let low = 0;
      let high = 0;
      for (let x = 0; x < 8; ++x) {
        const c = colour(x, y);
        low |= (c & 1) << (7 - x);
        high |= (c >> 1) << (7 - x);
      }
      bytes.push(low, high);
    }
    return bytes;
  };
  const zero = (x, y) => (x + y) % 4;
  const one = (x, y) => (y === 0 ? 3 : 1);
  // The map numbers from 10: cells (tile 0), (tile 1 flipped both ways, palette 1), (bank 1's
  // tile 0, which is the tile after the first bank's 246, palette 2, flipped left-right).
  const tiles = new Uint8Array([...tile(zero), ...tile(one), ...new Array(244 * 16).fill(0), ...tile(one)]);
  const palettes = Uint16Array.from({ length: 12 }, (_, k) => k * 1000 + 7);
  const picture = {
    width: 24, height: 8, tiles, map: Uint8Array.from([10, 11, 0]), attributes: Uint8Array.from([0x00, 0x61, 0x2a]), palettes,
  };
  const words = colourScene(picture, { map: true, firstTile: '10', tallSprites: false, transparent: false });
  const word = (colour) => { const [r, g, b] = rgbOf(colour); return ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0; };
  for (let y = 0; y < 8; ++y) {
    for (let x = 0; x < 8; ++x) {
      assert.equal(words[y * 24 + x], word(palettes[zero(x, y)]), `cell 0 at ${x},${y}`);
      assert.equal(words[y * 24 + 8 + x], word(palettes[4 + one(7 - x, 7 - y)]), `cell 1 at ${x},${y}`);
      assert.equal(words[y * 24 + 16 + x], word(palettes[8 + one(7 - x, y)]), `cell 2 at ${x},${y}`);
    }
  }
});

test('tiles of more colours than a palette holds, counted as the tool counts them', () => {
  // Three tiles across: 4 colours, 5 colours, 3 colours and see-through pixels of a fourth.
  const colours = new Uint16Array(24 * 8);
  const alpha = new Uint8Array(24 * 8).fill(255);
  for (let p = 0; p < colours.length; ++p) {
    const x = p % 24;
    colours[p] = x < 8 ? x % 4 : x < 16 ? 10 + (x % 5) : 20 + (x % 4);
    if (x >= 16 && x % 4 === 3) {
      alpha[p] = 0;
    }
  }
  const picture = { width: 24, height: 8, colours, alpha };
  assert.deepEqual([...crowdedCells(picture, 4)], [[1, 5]]);
  // Beside see-through colour 0: 3 opaque colours a tile; the see-through pixels not counted.
  assert.deepEqual([...crowdedCells(picture, 3)], [[0, 4], [1, 5]]);
});

// The colour mend's loss, against the best any choice of palettes of the picture's own colours
// can do: every grouping of the tiles into palettes, each palette the best of its tiles' colours.
test('the colour mend: what it makes fits a Game Boy Color, and loses what the best grouping loses, or near it', () => {
  const weigh = (a, b) => {
    const d = (shift) => ((a >> shift) & 31) - ((b >> shift) & 31);
    return 3 * d(0) ** 2 + 4 * d(5) ** 2 + 2 * d(10) ** 2;
  };
  const lossOf = (counts, kept) => [...counts].reduce((sum, [c, n]) => sum + n * Math.min(...kept.map((k) => weigh(c, k))), 0);
  function optimum(tiles, room, most) {
    let best = Infinity;
    for (let a = 0; a < most ** tiles.length; ++a) {
      const groups = Array.from({ length: most }, () => new Map());
      tiles.forEach((counts, t) => {
        const g = groups[Math.floor(a / most ** t) % most];
        counts.forEach((n, c) => g.set(c, (g.get(c) ?? 0) + n));
      });
      let loss = 0;
      for (const g of groups) {
        const colours = [...g.keys()];
        let least = colours.length === 0 ? 0 : Infinity;
        for (let m = 1; m < 1 << colours.length; ++m) {
          const kept = colours.filter((_, i) => m & (1 << i));
          if (kept.length <= room) {
            least = Math.min(least, lossOf(g, kept));
          }
        }
        loss += least;
      }
      best = Math.min(best, loss);
    }
    return best;
  }
  let seed = 11;
  const random = (n) => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
  const ratios = [];
  for (let round = 0; round < 200; ++round) {
    const count = 2 + random(5);
    const room = 2 + random(3);
    const most = 1 + random(3);
    const pool = Array.from({ length: 3 + random(5) }, () => random(32768));
    const width = 8 * count;
    const colours = new Uint16Array(width * 8);
    for (let t = 0; t < count; ++t) {
      const own = pool.filter(() => random(2));
      own.push(pool[t % pool.length]);
      for (let p = 0; p < 64; ++p) {
        colours[(p >> 3) * width + 8 * t + (p & 7)] = own[random(2) ? 0 : random(own.length)];
      }
    }
    const tiles = Array.from({ length: count }, (_, t) => {
      const counts = new Map();
      for (let p = 0; p < 64; ++p) {
        const c = colours[(p >> 3) * width + 8 * t + (p & 7)];
        counts.set(c, (counts.get(c) ?? 0) + 1);
      }
      return counts;
    });
    const { picture } = mendColours({ width, height: 8, colours, alpha: null }, { room, most });
    // It fits: each tile of at most `room` colours, all within at most `most` palettes.
    const sets = tiles.map((_, t) => new Set(Array.from({ length: 64 }, (_, p) => picture.colours[(p >> 3) * width + 8 * t + (p & 7)])));
    assert.ok(sets.every((set) => set.size <= room));
    const lost = [...colours].reduce((sum, c, p) => sum + weigh(c, picture.colours[p]), 0);
    const best = optimum(tiles, room, most);
    assert.ok(lost >= best, `never below the best: ${lost} < ${best}`);
    ratios.push(best === 0 ? (lost === 0 ? 1 : Infinity) : lost / best);
  }
  // Measured on these 200: the best itself in 194, 1.013 times it on average, 3.4 at worst (a
  // greedy grouping, improved in turns; not a search of every grouping).
  const mean = ratios.reduce((a, b) => a + b, 0) / ratios.length;
  assert.ok(mean <= 1.05, `on average ${mean} times the best`);
  assert.ok(Math.max(...ratios) <= 4, `at worst ${Math.max(...ratios)} times the best`);
  assert.ok(ratios.filter((r) => r === 1).length >= 0.9 * ratios.length, 'the best itself in 9 of 10');
});

test('the colour mend of a picture of many tiles, each of its own colours: at most 8 palettes, every tile within one', () => {
  // 20 x 18 tiles, each of about 40 colours of its own: far more groups than are merged pair by
  // pair, so that they are seeded.
  const width = 160;
  const height = 144;
  const colours = new Uint16Array(width * height);
  for (let p = 0; p < colours.length; ++p) {
    const x = p % width;
    const y = Math.floor(p / width);
    const r = Math.min(31, Math.round(16 + 15 * Math.sin(x / 17) + ((x * 7 + y * 3) % 5) - 2));
    const g = Math.min(31, Math.max(0, Math.round(16 + 12 * Math.cos(y / 13) + ((x * y) % 3) - 1)));
    colours[p] = r | (g << 5) | ((Math.round((x + y) / 10) % 32) << 10);
  }
  for (const [room, tall] of [[4, false], [3, true]]) {
    const unitHeight = tall ? 16 : 8;
    const { picture, palettes } = mendColours({ width, height, colours, alpha: null }, { room, most: 8, unitHeight });
    assert.ok(palettes.length <= 8 && palettes.every((p) => p.length <= room));
    for (let y0 = 0; y0 < height; y0 += unitHeight) {
      for (let x0 = 0; x0 < width; x0 += 8) {
        const own = new Set();
        for (let y = y0; y < Math.min(height, y0 + unitHeight); ++y) {
          for (let x = x0; x < x0 + 8; ++x) {
            own.add(picture.colours[y * width + x]);
          }
        }
        assert.ok(palettes.some((p) => [...own].every((c) => p.includes(c))), `the tile at ${x0},${y0} within a palette`);
      }
    }
  }
});
