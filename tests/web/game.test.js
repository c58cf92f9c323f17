// The page as a whole game's images pass through it, in Chromium: each image with its own
// options, the list grown and cut, the zip compiled as one program; the pictures zoomed, moved
// and split in step; the chart of greys; the limits the command line keeps; see-through pixels,
// pinned shades, a tileset from the list and sprite sheets, each the command line's answer.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const fflate = require('fflate');
const { readGreyPng } = require('./png.js');
const {
  pindrel, screenshots, scratch, commandLine, pngOf, fourGreys, openPage, choose, add,
  assertAccessible, answer, keptGreys, renameIn, previewColours, answered, samplesPng,
} = require('./support.js');

const labels = {
  map: 'Each distinct tile once, and a map of them',
  tall: '8 × 16 sprites',
  oneBit: '1 bit per pixel (two colours)',
  transparent: 'See-through: pixels of alpha 0 are colour 0',
  sheet: 'A sprite sheet: each frame a metasprite',
  flips: 'Mirrored tiles drawn flipped',
  header: 'A header too (NAME.h): the arrays\' declarations and counts',
};

const tick = (page, label, on = true) => answered(page, () => page.getByLabel(label, { exact: true }).setChecked(on));
const type = (page, label, text) => answered(page, async () => {
  await page.getByLabel(label, { exact: true }).fill(text);
  await page.getByLabel(label, { exact: true }).dispatchEvent('change');
});

// The command line's C source and header for a file (and its tileset), run in a folder of its
// own as `pindrel --output=NAME.c --header=NAME.h OPTIONS -- FILE NAME`.
function commandLineFiles(files, name, options) {
  const folder = fs.mkdtempSync(path.join(scratch, 'files-'));
  for (const file of files) {
    fs.copyFileSync(file, path.join(folder, path.basename(file)));
  }
  const run = spawnSync(pindrel, [`--output=${name}.c`, `--header=${name}.h`, ...options, '--', path.basename(files[0]), name], { cwd: folder });
  assert.equal(run.status, 0, run.stderr.toString());
  return { c: fs.readFileSync(path.join(folder, `${name}.c`), 'utf8'), h: fs.readFileSync(path.join(folder, `${name}.h`), 'utf8') };
}

// The command line's C source for a file it converts (it must).
function converted(file, name, options) {
  const run = commandLine(file, name, options);
  assert.equal(run.status, 0, run.err);
  return run.out;
}

// A 160 x 144 title screen of repeated tiles.
const titleScreen = (x, y) => {
  const tx = Math.floor(x / 8);
  const ty = Math.floor(y / 8);
  return ty < 10 ? (tx % 5 === 2 && ty % 4 === 1 && x % 8 > 2 && y % 8 < 3 ? 85 : 170)
    : ty < 14 ? (x % 8 === 0 || y % 8 === 0 ? 0 : 85) : ((x + y) % 4 === 0 ? 0 : 255);
};
// Two 32 x 32 frames side by side: a lopsided head on white, the second the first mirrored.
const walkSheet = (x, y) => {
  const fx = x < 32 ? x : 63 - x;
  const r = (fx - 13) ** 2 + (y - 15) ** 2;
  return r > 150 ? 255 : r > 110 ? 0 : (fx + 2 * y) % 7 === 0 ? 170 : 85;
};

// GBDK's declarations of a metasprite, as its header gives them.
const metaspritesHeader = `#ifndef METASPRITES_STAND_IN_H
#define METASPRITES_STAND_IN_H
#include <stdint.h>
typedef struct metasprite_t { int8_t dy, dx; uint8_t dtile; uint8_t props; } metasprite_t;
#define metasprite_end -128
#define METASPR_ITEM(dy, dx, dt, a) {(dy), (dx), (dt), (a)}
#define METASPR_TERM {metasprite_end}
#endif
`;

test('a game\'s images, each with its own options: listed, removed, zipped and compiled together by SDCC', async () => {
  const { page, context, errors } = await openPage();
  const title = pngOf('title.png', 160, 144, titleScreen);
  const hero = pngOf('hero.png', 16, 32, fourGreys);
  const font = pngOf('font.png', 64, 8, (x, y) => ((x * 3 + y * 5) % 7 < 3 ? 0 : 255));
  const walk = pngOf('walk.png', 64, 32, walkSheet);
  const legend = () => page.locator('#options-legend').textContent();
  const ticked = (label) => page.getByLabel(label, { exact: true }).isChecked();

  // The title screen through its map, with a header.
  await choose(page, title);
  await tick(page, labels.map);
  await tick(page, labels.header);
  // The options for the next image are a set of their own: a header for every image to come.
  await page.getByRole('button', { name: 'Options for the next image' }).click();
  assert.equal(await legend(), 'Options for the next image added (not title.png)');
  assert.ok(!(await ticked(labels.map)) && !(await ticked(labels.header)), 'the next image\'s options: none yet');
  await page.getByLabel(labels.header, { exact: true }).check();
  assert.equal(await page.locator('#next-summary').textContent(), 'The next image added takes: header.');
  // Each image added takes them, and none of the last image's own.
  await add(page, hero);
  assert.equal(await legend(), 'Options for hero.png');
  assert.ok(!(await ticked(labels.map)) && await ticked(labels.header), 'the next image\'s options taken');
  await tick(page, labels.tall);
  await add(page, font);
  assert.ok(!(await ticked(labels.tall)) && await ticked(labels.header), 'not the last image\'s 8 × 16');
  await tick(page, labels.oneBit);
  await add(page, walk);
  assert.ok(!(await ticked(labels.oneBit)), 'not the last image\'s 1 bit');
  // An option an image cannot use says why beside it.
  await tick(page, labels.map);
  assert.ok(await page.getByLabel(labels.sheet, { exact: true }).isDisabled());
  assert.equal(await page.locator('#why-metasprites').textContent(), 'Not with a map: a sheet\'s frames are sprites.');
  await tick(page, labels.map, false);
  assert.ok(await page.locator('#why-metasprites').isHidden());
  await tick(page, labels.sheet);
  await type(page, 'Frame width', '32');
  await type(page, 'Frame height', '32');
  await tick(page, labels.flips);
  const options = {
    title: ['--map'], hero: ['--sprites=8x16'], font: ['--1bpp'], walk: ['--metasprites=32x32', '--flips'],
  };
  assert.equal((await answer(page)).text, converted(walk, undefined, options.walk));

  // Ticking 8 x 16 for the hero left the title screen's answer as it was: each row its own.
  const list = page.getByRole('table', { name: 'Images' });
  const rows = list.locator('tbody tr');
  assert.deepEqual(await rows.locator('td:nth-child(3)').allTextContents(),
    ['map, header', '8 × 16, header', '1 bit, header', 'frames 32 × 32, flips, header']);
  await page.getByRole('button', { name: 'title.png', exact: true }).click();
  await page.waitForFunction(() => document.getElementById('shown-name').textContent === 'title.png');
  assert.equal((await answer(page)).text, converted(title, undefined, options.title));
  assert.ok(await ticked(labels.map) && !(await ticked(labels.tall)));
  await assertAccessible(page, 'options per image');
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.screenshot({ path: path.join(screenshots, 'options-per-image.png'), fullPage: true });

  // A name edited stays when the list grows and when a row is removed.
  await renameIn(page, 'font.png', 'font');
  await add(page, pngOf('extra.png', 8, 8, fourGreys));
  assert.equal(await rows.count(), 5);
  await list.getByRole('button', { name: 'Remove extra.png' }).click();
  await page.waitForFunction(() => document.querySelectorAll('#images tbody tr').length === 4);
  assert.deepEqual(await rows.locator('td:first-child').allTextContents(), ['title.png', 'hero.png', 'font.png', 'walk.png']);
  await page.getByRole('button', { name: 'font.png', exact: true }).click();
  await page.waitForFunction(() => document.getElementById('shown-name').textContent === 'font.png');
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), 'font');
  // One place edits a name: the list shows it.
  assert.equal(await page.evaluate(() => [...document.querySelectorAll('input')].filter((i) => i.value === 'font').length), 1);

  // Download all: each image with its own options, as the command line writes them.
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  // (The raw files beside them: the tiles, and a map's.)
  const members = Object.fromEntries(Object.entries(zip).filter(([name]) => /\.[ch]$/.test(name))
    .map(([name, bytes]) => [name, Buffer.from(bytes).toString('utf8')]));
  assert.deepEqual(Object.keys(zip).filter((name) => !/\.[ch]$/.test(name)).sort(),
    ['font.1bpp', 'hero_tiles.2bpp', 'title_tiles.2bpp', 'title_tiles.tilemap', 'walk_tiles.2bpp']);
  const expected = {
    title_tiles: commandLineFiles([title], 'title_tiles', options.title),
    hero_tiles: commandLineFiles([hero], 'hero_tiles', options.hero),
    font: commandLineFiles([font], 'font', options.font),
    walk_tiles: commandLineFiles([walk], 'walk_tiles', options.walk),
  };
  assert.deepEqual(Object.keys(members).sort(), Object.keys(expected).flatMap((n) => [`${n}.c`, `${n}.h`]).sort());
  for (const [name, { c, h }] of Object.entries(expected)) {
    assert.equal(members[`${name}.c`], c, name);
    assert.equal(members[`${name}.h`], h, name);
  }

  // The zip as a GBDK program uses it: every source and a file of the headers alone compile
  // with no warning and link.
  const folder = fs.mkdtempSync(path.join(scratch, 'game-'));
  fs.mkdirSync(path.join(folder, 'gb'));
  fs.writeFileSync(path.join(folder, 'gb', 'metasprites.h'), metaspritesHeader);
  for (const [name, text] of Object.entries(members)) {
    fs.writeFileSync(path.join(folder, name), text);
  }
  fs.writeFileSync(path.join(folder, 'main.c'), `${Object.keys(expected).map((n) => `#include "${n}.h"\n`).join('')}
const unsigned char counts[] = {TITLE_TILES_COUNT, TITLE_MAP_WIDTH, TITLE_MAP_HEIGHT, TITLE_MAP_FIRST_TILE,
    HERO_TILES_COUNT, FONT_COUNT, WALK_TILES_COUNT, WALK_METASPRITES_COUNT};
const void *const used[] = {title_tiles, title_map, hero_tiles, font, walk_tiles, walk_metasprites};
void main(void) {}
`);
  const sources = ['main', ...Object.keys(expected)];
  for (const name of sources) {
    const run = spawnSync('sdcc', ['-msm83', '-I.', '-c', `${name}.c`, '-o', `${name}.rel`], { cwd: folder });
    assert.equal(run.status, 0, `${name}.c: ${run.stderr}`);
    assert.equal(run.stderr.toString(), '', `${name}.c warned`);
  }
  const link = spawnSync('sdcc', ['-msm83', ...sources.map((n) => `${n}.rel`), '-o', 'game.ihx'], { cwd: folder });
  assert.equal(link.status, 0, link.stderr.toString());

  // The game's ROM: an index of the four screens in the list's order, each the data of the ROM
  // the command line makes of that image (which pads it after), a valid header over them.
  const [romDownload] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download game ROM' }).click()]);
  assert.equal(romDownload.suggestedFilename(), 'pindrel-game.gb');
  const game = fs.readFileSync(await romDownload.path());
  const data = game.subarray(0x4000);
  assert.equal(data.subarray(0, 6).toString('latin1'), 'PNDG\x01\x04');
  const starts = [0, 1, 2, 3].map((k) => data.readUIntLE(6 + 3 * k, 3));
  const files = [[title, 'title_tiles', options.title], [hero, 'hero_tiles', options.hero], [font, 'font', options.font],
    [walk, 'walk_tiles', options.walk]];
  files.forEach(([file, name, opts], k) => {
    const romFile = path.join(scratch, `${name}.gb`);
    const run = spawnSync(pindrel, [`--rom=${romFile}`, ...opts, '--', file, name]);
    assert.equal(run.status, 0, run.stderr.toString());
    const own = fs.readFileSync(romFile).subarray(0x4000);
    const screen = data.subarray(starts[k], k < 3 ? starts[k + 1] : Math.min(data.length, starts[k] + own.length));
    assert.ok(screen.length > 32 && own.subarray(0, screen.length).equals(screen), `${name}'s screen`);
  });
  assert.equal(game[0x14D], [...game.subarray(0x134, 0x14D)].reduce((sum, b) => (sum - b - 1) & 0xFF, 0), 'the header\'s checksum');

  // Remove all: the list is empty and the next image is the first of a new one; for a while,
  // Undo brings the list back, each image with its options and name.
  await page.getByRole('button', { name: 'Remove all' }).click();
  await page.waitForFunction(() => document.getElementById('list').hidden);
  assert.equal(await legend(), 'Options for the next image');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'undo');
  await page.getByRole('button', { name: 'Undo' }).click();
  await page.waitForFunction(() => document.querySelectorAll('#images tbody tr').length === 4 &&
    !document.querySelector('#images tbody tr td.result').textContent.startsWith('Converting'));
  assert.deepEqual(await rows.locator('td:nth-child(3)').allTextContents(),
    ['map, header', '8 × 16, header', '1 bit, header', 'frames 32 × 32, flips, header']);
  assert.equal(await rows.locator('td:nth-child(2) .array-name').nth(2).textContent(), 'font');
  await page.getByRole('button', { name: 'Remove all' }).click();
  await page.waitForFunction(() => document.getElementById('list').hidden);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the pictures zoomed, moved and split in step, by pointer and keys; the tile memory marked', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1600, height: 1000 });
  // 400 tiles, each different: 16 past the video memory's 384.
  const big = pngOf('big.png', 160, 160, (x, y) => [255, 170, 85, 0][((x >> 3) + 20 * (y >> 3)) >> (((x & 7) + (y & 7)) % 9) & 3]);
  await choose(page, big);
  const transforms = () => page.evaluate(() => ['before', 'after'].map((id) => document.getElementById(id).style.transform));
  const noSidewaysScroll = () => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
  assert.ok(await noSidewaysScroll());
  // Side by side at a 1600-pixel window: both shown at once.
  for (const id of ['before', 'after']) {
    assert.ok(await page.locator(`#${id}`).isVisible(), id);
  }
  const fit = await transforms();
  assert.equal(fit[0], fit[1]);
  const zoom = () => page.locator('#zoom-level').textContent();
  const fitZoom = await zoom();
  await page.getByRole('button', { name: 'Zoom in' }).click();
  let now = await transforms();
  assert.notEqual(now[0], fit[0]);
  assert.equal(now[0], now[1], 'zoomed in step');
  // Keys on the pictures: + zooms, arrows move both, 0 fits again.
  await page.locator('#viewer').focus();
  const zoomed = await zoom();
  await page.keyboard.press('+');
  assert.notEqual(await zoom(), zoomed);
  const before = await transforms();
  await page.keyboard.press('ArrowLeft');
  now = await transforms();
  assert.notEqual(now[0], before[0]);
  assert.equal(now[0], now[1], 'moved in step');
  // A drag moves both pictures by the pointer's move.
  const box = await page.locator('#viewer').boundingBox();
  await page.mouse.move(box.x + box.width / 4, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 4 + 40, box.y + box.height / 2 + 20, { steps: 4 });
  await page.mouse.up();
  const dragged = await transforms();
  assert.notEqual(dragged[0], now[0]);
  assert.equal(dragged[0], dragged[1]);
  await page.locator('#viewer').focus();
  await page.keyboard.press('0');
  assert.equal(await zoom(), fitZoom);
  assert.deepEqual(await transforms(), fit);

  // Split: one picture over the other, the handle a slider moved by keys.
  await page.getByRole('button', { name: 'Split' }).click();
  const handle = page.getByRole('slider', { name: 'Split between the two pictures' });
  assert.equal(await handle.getAttribute('aria-valuenow'), '50');
  await handle.focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await handle.getAttribute('aria-valuenow'), '55');
  assert.equal(await page.locator('#pane-after').evaluate((e) => e.style.clipPath), 'inset(0px 0px 0px 55%)');
  const handleBox = await handle.boundingBox();
  await page.mouse.move(handleBox.x + handleBox.width / 2, handleBox.y + handleBox.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.25, handleBox.y + handleBox.height / 2, { steps: 3 });
  await page.mouse.up();
  assert.equal(await handle.getAttribute('aria-valuenow'), '25');
  await page.getByRole('button', { name: 'Zoom in' }).click();
  await page.getByRole('button', { name: 'Zoom in' }).click();
  await page.locator('#grid').check();
  await assertAccessible(page, 'split and zoomed');
  await page.screenshot({ path: path.join(screenshots, 'split-zoomed.png') });

  // The tile memory: 384 tiles in all, the cells past it marked over the pictures.
  assert.equal(await page.locator('#memory').textContent(), 'The Game Boy\'s video memory holds 384 tiles, 256 of them ' +
    'for a background: 16 of these 400 do not fit; their cells are marked. A map (each distinct tile once) may need fewer.');
  await page.getByRole('button', { name: 'Side by side' }).click();
  await page.locator('#viewer').focus();
  await page.keyboard.press('0');
  await page.locator('#grid').uncheck();
  // The overlay over tile 390 (row 19, column 10) is drawn on at its edge, and not over tile
  // 210; the point taken `inCell` pixels into the cell.
  const overlayAt = (tx, ty, inCell = 4) => page.evaluate(([x, y, d]) => {
    const before = document.getElementById('before').getBoundingClientRect();
    const overlay = document.getElementById('overlay');
    const o = overlay.getBoundingClientRect();
    const scale = overlay.width / o.width;
    const px = Math.round((before.left - o.left + (x * 8 + d) * before.width / 160) * scale);
    const py = Math.round((before.top - o.top + (y * 8 + d) * before.height / 160) * scale);
    const data = overlay.getContext('2d').getImageData(px - 1, py - 1, 3, 3).data;
    return data.some((v, i) => i % 4 === 3 && v > 0);
  }, [tx, ty, inCell]);
  assert.equal(await overlayAt(10, 19, 0.2), true, 'a cell past the memory is outlined');
  assert.equal(await overlayAt(10, 19), false, 'its colours left to be seen, not tinted over');
  assert.equal(await overlayAt(10, 10, 0.2), false, 'a cell within it is not');
  // Tile numbers, when asked and large enough to read, over every cell.
  await page.locator('#numbers').check();
  await page.locator('#viewer').focus();
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  assert.equal(await overlayAt(10, 10, 1), true, 'a tile\'s number drawn');
  await page.locator('#numbers').uncheck();
  assert.equal(await overlayAt(10, 10, 1), false, 'and taken away');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the chart of greys: 165 greys on one scale that fits its pane, said by pointer and by keyboard', async () => {
  const { page, context, errors } = await openPage();
  // 165 greys: 0 to 164, grey 7 a single pixel.
  const many = pngOf('many.png', 168, 16, (x, y) => (x === 7 ? (y === 0 ? 7 : 8) : Math.min(164, x)));
  await choose(page, many);
  const histogram = page.locator('#histogram');
  assert.equal(await histogram.locator('[role="option"]').count(), 165);
  assert.ok(await histogram.evaluate((h) => h.scrollWidth <= h.clientWidth), 'no sideways scroll in the chart');
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'nor in the page');
  assert.equal(await page.locator('#grey-7').getAttribute('aria-label'), `grey 7: 1 pixel, ${(await keptGreys(page)).includes(7) ? 'kept' : 'mended away'}`);
  // A pointer over a bar says its grey and count.
  const bar = await page.locator('#grey-120').boundingBox();
  await page.locator('#grey-120').hover({ position: { x: bar.width / 2, y: bar.height - 2 } });
  await page.waitForFunction(() => !document.getElementById('chart-tip').hidden);
  assert.equal(await page.locator('#chart-tip').textContent(), `Grey 120: 16 pixels${(await keptGreys(page)).includes(120) ? ', kept' : ''}`);
  // A click keeps the grey and moves the keyboard's place to it: Space then lets it go.
  const kept = await keptGreys(page);
  assert.equal(kept.length, 4);
  await page.locator(`#grey-${kept[0]}`).click();
  assert.deepEqual(await keptGreys(page), kept.slice(1));
  assert.equal(await histogram.getAttribute('aria-activedescendant'), `grey-${kept[0]}`);
  await page.keyboard.press(' ');
  assert.deepEqual(await keptGreys(page), kept);
  // A confirmation in the page's own colour, not the alert's.
  const note = page.locator('#chart-note');
  assert.match(await note.textContent(), /^Grey \d+ kept\.$/);
  assert.ok(!(await note.evaluate((e) => e.classList.contains('refusal'))));
  // Page Up and Page Down move by 17 greys (a tenth of 165), Home and End to either end.
  const active = async () => Number((await histogram.getAttribute('aria-activedescendant')).slice(5));
  const at = await active();
  const order = await histogram.locator('[role="option"]').evaluateAll((o) => o.map((e) => Number(e.dataset.grey)));
  await page.keyboard.press('PageUp');
  assert.equal(await active(), order[Math.min(order.length - 1, order.indexOf(at) + 17)]);
  await page.keyboard.press('PageDown');
  await page.keyboard.press('PageDown');
  assert.equal(await active(), order[Math.max(0, order.indexOf(at) - 17)]);
  await page.keyboard.press('End');
  assert.equal(await active(), order.at(-1));
  await page.keyboard.press('Home');
  assert.equal(await active(), order[0]);
  // A fifth grey is not kept, and the page says why where it is seen, in the alert's colour.
  const other = [100, 101, 102].find((g) => !kept.includes(g));
  await page.locator(`#grey-${other}`).click();
  assert.deepEqual(await keptGreys(page), kept);
  assert.ok(await note.isVisible());
  assert.equal(await note.textContent(), `Grey ${other} is not kept: four greys are kept already (${kept.join(', ')}), the most that fit. Let one go first.`);
  assert.ok(await note.evaluate((e) => e.classList.contains('refusal')));
  await assertAccessible(page, 'the chart of 165 greys');
  await page.locator('#greys').screenshot({ path: path.join(screenshots, 'chart-165-greys.png') });
  assert.deepEqual(errors, []);
  await context.close();
});

test('limits the command line keeps: a first tile past 255 or below 0 refused with its message; counts said as words', async () => {
  const { page, context, errors } = await openPage();
  const scene = pngOf('scene.png', 1024, 1024, (x, y) => [255, 170, 85, 0][((x >> 3) + (y >> 3)) % 4]);
  await choose(page, scene);
  assert.match(await page.locator('#facts').textContent(), /^1,024 × 1,024 pixels: 128 × 128 tiles, 16,384 tiles, 262,144 bytes\./);
  await tick(page, labels.map);
  for (const first of ['300', '-5']) {
    await type(page, 'First tile number', first);
    const cli = commandLine(scene, undefined, ['--map', `--first-tile=${first}`]);
    assert.equal(cli.status, 2, first);
    assert.equal((await page.evaluate(() => document.body.dataset.state)), 'misused', first);
    assert.equal(await page.locator('#options-problem').textContent(), `${cli.err.trim()} The arrays wait for options it takes.`);
    assert.equal(await page.getByLabel('C array', { exact: true }).isVisible(), false, 'no array for options it does not take');
  }
  await assertAccessible(page, 'a first tile refused');
  await type(page, 'First tile number', '250');
  assert.equal((await answer(page)).text, converted(scene, undefined, ['--map', '--first-tile=250']));
  assert.match(await page.locator('#memory').textContent(), /^A background's tile numbers run from 0 to 255: these 4 tiles take numbers 250 to 253\.$/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('see-through pixels: asked about, colour 0 when answered, partly see-through ones mended; pinned shades', async () => {
  const { page, context, errors } = await openPage();
  // A 16 x 16 sprite on a see-through background: a black outline round a grey body.
  const spritePixel = (x, y) => {
    const r = (x - 7.5) ** 2 + (y - 7.5) ** 2;
    return r > 49 ? [0, 0] : r > 30 ? [0, 255] : [170, 255];
  };
  const sprite = samplesPng('sprite.png', 16, 16, spritePixel);
  let outside = 0;
  for (let i = 0; i < 256; ++i) {
    outside += spritePixel(i % 16, i >> 4)[1] === 0;
  }
  await choose(page, sprite);
  const question = page.locator('#alpha-question');
  assert.ok(await question.isVisible());
  assert.equal(await page.locator('#alpha-question-text').textContent(), `sprite.png has ${outside} see-through pixels (alpha 0). ` +
    'Are they colour 0, which a Game Boy sprite does not draw, or the grey each one hides? Until told, ' +
    'they are their greys, as the command line takes them without --transparent.');
  assert.equal((await answer(page)).text, converted(sprite));
  await assertAccessible(page, 'the question of alpha');
  await page.screenshot({ path: path.join(screenshots, 'alpha-question.png'), fullPage: true });
  await answered(page, () => page.getByRole('button', { name: 'Colour 0: see-through, as a sprite draws it' }).click());
  assert.ok(!(await question.isVisible()));
  assert.ok(await page.getByLabel(labels.transparent).isChecked());
  assert.equal((await answer(page)).text, converted(sprite, undefined, ['--transparent']));
  // Colour 0 is not drawn: the checkerboard behind shows through.
  const alphaAt = (x, y) => page.evaluate(([px, py]) => {
    const canvas = document.getElementById('after');
    return canvas.getContext('2d').getImageData(px * canvas.width / 16, py * canvas.height / 16, 1, 1).data[3];
  }, [x, y]);
  assert.equal(await alphaAt(0, 0), 0);
  assert.equal(await alphaAt(8, 8), 255);

  // Partly see-through edges: refused as the command line refuses them; a threshold mends them.
  const soft = samplesPng('soft.png', 16, 8, (x) => [0, x < 4 ? 0 : x < 8 ? 100 : 255]);
  await add(page, soft);
  // A new image is asked again, its partly see-through pixels counted too.
  assert.equal(await page.locator('#alpha-question-text').textContent(), 'soft.png has 32 see-through pixels (alpha 0) ' +
    'and 32 partly see-through pixels. Are they colour 0, which a Game Boy sprite does not draw (a partly see-through ' +
    'one is then made see-through or opaque), or the grey each one hides? Until told, they are their greys, as the ' +
    'command line takes them without --transparent.');
  await answered(page, () => page.getByRole('button', { name: 'Colour 0: see-through, as a sprite draws it' }).click());
  const refusal = commandLine(soft, undefined, ['--transparent']);
  assert.equal(refusal.status, 1);
  assert.equal((await answer(page)).alert, refusal.err);
  assert.ok(await page.locator('#partly').isVisible());
  await page.locator('#threshold').fill('101');
  await page.locator('#threshold').dispatchEvent('input');
  await answered(page, () => page.getByRole('button', { name: 'Make each pixel see-through or opaque' }).click());
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download the mended image' }).click()]);
  assert.equal(download.suggestedFilename(), 'soft-mended.png');
  const mended = path.join(scratch, 'soft-mended.png');
  fs.copyFileSync(await download.path(), mended);
  assert.equal((await answer(page)).text, converted(mended, 'soft_tiles', ['--transparent']), 'a mend keeps the array\'s name');

  // Shades pinned: the Game Boy's four, and a grey outside them refused, then mended to them.
  await choose(page, pngOf('four.png', 16, 8, fourGreys));
  assert.ok(!(await page.getByLabel(labels.transparent, { exact: true }).isChecked()), 'a new image\'s own options');
  await answered(page, () => page.getByRole('button', { name: 'The Game Boy\'s four: 255, 170, 85, 0' }).click());
  assert.equal(await page.getByLabel('Shades pinned, greys of colour 0 up').inputValue(), '255,170,85,0');
  const four = path.join(scratch, 'four.png');
  assert.equal((await answer(page)).text, converted(four, undefined, ['--greys=255,170,85,0']));
  // The next image takes these shades too, when asked: the options for the next image taken
  // from the image shown.
  const odd = pngOf('odd.png', 8, 8, (x) => [255, 170, 85, 0, 100][x % 5]);
  await page.getByRole('button', { name: 'Options for the next image' }).click();
  await page.getByRole('button', { name: 'Take those of four.png' }).click();
  assert.equal(await page.locator('#next-summary').textContent(), 'The next image added takes: shades 255,170,85,0.');
  await add(page, odd);
  const unlisted = commandLine(odd, undefined, ['--greys=255,170,85,0']);
  assert.equal(unlisted.status, 1);
  assert.equal((await answer(page)).alert, unlisted.err);
  await answered(page, () => page.getByRole('button', { name: 'Move every other grey to the nearest pinned one' }).click());
  assert.equal((await answer(page)).state, 'converted');
  assert.deepEqual(errors, []);
  await context.close();
});

test('screens sharing a tileset from the list, as the command line gives them', async () => {
  const { page, context, errors } = await openPage();
  const walls = pngOf('walls.png', 16, 8, fourGreys);
  const room = pngOf('room.png', 32, 16, (x, y) => (x < 16 && y < 8 ? fourGreys(x, y) : (x + y) % 3 ? 255 : 0));
  await choose(page, walls);
  await add(page, room);
  await tick(page, labels.map);
  const select = page.getByLabel('Tileset, numbered first');
  assert.deepEqual(await select.locator('option').allTextContents(), ['none', 'walls.png']);
  await answered(page, () => select.selectOption({ label: 'walls.png' }));
  const cli = spawnSync(pindrel, ['--map', '--tileset=walls.png', '--', 'room.png'], { cwd: scratch });
  assert.equal(cli.status, 0, cli.stderr.toString());
  assert.equal((await answer(page)).text, cli.stdout.toString());
  assert.match(await page.locator('#memory').textContent(), /^A background's tile numbers run from 0 to 255: these 2 tiles of the tileset and /);
  // The tileset taken off the list: the screen stands alone again.
  await page.getByRole('button', { name: 'Remove walls.png' }).click();
  await page.waitForFunction(() => document.querySelectorAll('#images tbody tr').length === 1);
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, converted(room, undefined, ['--map']));
  // Said, with the screen it changes; Undo brings the tileset back, and the screen on it.
  assert.equal(await page.locator('#undo-text').textContent(),
    'walls.png taken off the list. room.png numbers its map without its tiles now.');
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByRole('button', { name: 'Undo' }).click();
  await page.waitForFunction(() => document.querySelectorAll('#images tbody tr').length === 2 &&
    document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, cli.stdout.toString());
  assert.deepEqual(errors, []);
  await context.close();
});

test('a sprite sheet: the tables the command line writes, each frame drawn back in turn, the pivot dragged', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1400, height: 1000 });
  const walk = pngOf('walk.png', 64, 32, walkSheet);
  await choose(page, walk);
  await tick(page, labels.sheet);
  await type(page, 'Frame width', '32');
  await type(page, 'Frame height', '32');
  assert.equal((await answer(page)).text, converted(walk, undefined, ['--metasprites=32x32']));
  assert.ok(await page.locator('#animation').isVisible());
  // Drawn back from the tables, each frame is the sheet: its colours where they are not 0 (white
  // here), nothing drawn where they are.
  const sheetColours = [];
  for (let y = 0; y < 32; ++y) {
    for (let x = 0; x < 64; ++x) {
      sheetColours.push({ 255: -1, 170: 1, 85: 2, 0: 3 }[walkSheet(x, y)]);
    }
  }
  assert.deepEqual((await previewColours(page, 64, 32)).colours, sheetColours);
  await page.getByRole('button', { name: 'Pause' }).click();
  const shown = await page.locator('#animation').getAttribute('aria-label');
  const k = Number(/^Frame (\d+) of 2/.exec(shown)[1]);
  const frame = await page.evaluate(() => {
    const canvas = document.getElementById('animation');
    const scale = canvas.width / 32;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from({ length: 32 * 32 }, (_, p) => data[(((p >> 5) * scale) * canvas.width + (p & 31) * scale) * 4 + 3]);
  });
  assert.deepEqual(frame, Array.from({ length: 32 * 32 }, (_, p) => (walkSheet(32 * k + (p & 31), p >> 5) === 255 ? 0 : 255)),
    'the animation\'s frame drawn where the sheet is not colour 0');
  assert.equal(await page.locator('#frames tbody tr').count(), 2);
  assert.match(await page.locator('#sheet-lines').textContent(), /^No frame has more than 10 sprites on one line/);
  // The pivot is a handle the page says can be dragged.
  assert.match(await page.locator('#sheet-hint').textContent(), /^Drag a frame's pivot \(the ringed cross\)/);
  await type(page, 'Pivot X,Y', '4,28');
  assert.equal((await answer(page)).text, converted(walk, undefined, ['--metasprites=32x32', '--pivot=4,28']));
  // The pivot dragged from (4, 28) to (16, 16) of the first frame.
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  const at = async (x, y) => {
    const box = await page.locator('#before').boundingBox();
    return [box.x + (x + 0.5) * box.width / 64, box.y + (y + 0.5) * box.height / 32];
  };
  await page.mouse.move(...(await at(4, 28)));
  await page.mouse.down();
  await page.mouse.move(...(await at(16, 16)), { steps: 5 });
  await answered(page, () => page.mouse.up());
  const pivot = await page.getByLabel('Pivot X,Y').inputValue();
  assert.match(pivot, /^1[67],1[67]$/);
  assert.equal((await answer(page)).text, converted(walk, undefined, ['--metasprites=32x32', `--pivot=${pivot}`]));
  await assertAccessible(page, 'a sprite sheet');
  await page.screenshot({ path: path.join(screenshots, 'sprite-sheet.png'), fullPage: true });
  // Frames of 12 sprites on a line: more than the Game Boy draws, flagged.
  const wide = pngOf('wide.png', 96, 16, (x, y) => ((x + y) % 3 === 0 ? 0 : 255));
  await add(page, wide);
  await tick(page, labels.sheet);
  await type(page, 'Frame width', '96');
  await type(page, 'Frame height', '8');
  assert.equal(await page.getByLabel('Pivot X,Y', { exact: true }).inputValue(), '', 'not the last sheet\'s pivot');
  assert.equal((await answer(page)).text, converted(wide, undefined, ['--metasprites=96x8']));
  assert.match(await page.locator('#sheet-lines').textContent(), /^2 frames have more than the 10 sprites the Game Boy draws on one line of the screen: 0, 1\./);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a large mend keeps the page busy, not blocked, and downloads as NAME-mended.png', async () => {
  const { page, context, errors } = await openPage();
  const noise = pngOf('score.png', 2048, 2048, (x, y) => ((x * 7919 + y * 104729) ^ (x * y)) & 255);
  await choose(page, noise);
  await page.evaluate(() => {
    window.seenBusy = false;
    new MutationObserver(() => { window.seenBusy ||= !document.getElementById('busy').hidden; })
      .observe(document.getElementById('busy'), { attributes: true });
  });
  await answered(page, () => page.getByRole('button', { name: 'Mend the greys' }).click());
  assert.ok(await page.evaluate(() => window.seenBusy), 'the page said it was busy');
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download the mended image' }).click()]);
  assert.equal(download.suggestedFilename(), 'score-mended.png');
  const { width, height } = readGreyPng(fs.readFileSync(await download.path()));
  assert.deepEqual([width, height], [2048, 2048]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('on a phone: the options, the pictures and the list in one column, nothing off the side', async () => {
  const { page, context, errors } = await openPage('site', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  await choose(page, pngOf('title.png', 160, 144, titleScreen));
  // The options are folded to a line, and open on a tap.
  assert.ok(!(await page.getByLabel(labels.map, { exact: true }).isVisible()));
  assert.equal(await page.locator('#options-summary').textContent(), 'Options: none');
  await page.locator('#options-summary').click();
  await tick(page, labels.map);
  await add(page, pngOf('hero.png', 16, 32, fourGreys));
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  // Each row's Remove whole on the screen.
  for (const box of await page.locator('#images button.remove').evaluateAll((buttons) => buttons.map((b) => {
    const r = b.getBoundingClientRect();
    return { right: r.right, width: r.width, inside: b.scrollWidth <= b.clientWidth };
  }))) {
    assert.ok(box.right <= 360 && box.inside, JSON.stringify(box));
  }
  await assertAccessible(page, 'on a phone');
  await page.screenshot({ path: path.join(screenshots, 'phone.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await context.close();
});

test('a long array\'s text laid out only when asked for; Copy and Download give it whole meanwhile', async () => {
  const { page, context, errors } = await openPage();
  const scene = pngOf('long.png', 512, 512, fourGreys);
  await choose(page, scene);
  const expected = converted(scene);
  assert.ok(expected.length > 256 * 1024);
  assert.ok(!(await page.getByLabel('C array', { exact: true }).isVisible()));
  assert.equal(await page.getByLabel('C array', { exact: true }).inputValue(), expected);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), expected);
  await assertAccessible(page, 'a long array');
  await page.getByRole('button', { name: 'Show the array\'s text' }).click();
  assert.ok(await page.getByLabel('C array', { exact: true }).isVisible());
  assert.ok(!(await page.getByRole('button', { name: 'Show the array\'s text' }).isVisible()));
  // A short one is shown at once.
  await choose(page, pngOf('short.png', 160, 144, fourGreys));
  assert.ok(await page.getByLabel('C array', { exact: true }).isVisible());
  assert.deepEqual(errors, []);
  await context.close();
});
