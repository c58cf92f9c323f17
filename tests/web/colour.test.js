// The page in colour, in Chromium: colour art offered to the Game Boy Color, converted as the
// command line converts it with --cgb, its palettes shown and each pixel drawn through them as
// a Game Boy Color and a Game Boy show the same bytes; a sprite sheet in colour; a picture a
// Game Boy Color cannot show, its tiles marked and mended; and the page staying out of the way:
// the list at a laptop's width, the wheel, a page that keeps its place, partial alpha drawn.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const fflate = require('fflate');
const {
  screenshots, scratch, commandLine, pngOf, fourGreys, openPage, choose, add, assertAccessible, answer, canvasPixels, answered, samplesPng,
} = require('./support.js');

const cgbLabel = 'Game Boy Color: colours through palettes';

// A colour as a Game Boy Color shows it: each 8 bits cut to 5, widened again.
const onScreen = (rgb) => rgb.slice(0, 3).map((v) => ((v >> 3) << 3) | (v >> 5));

// A 160 x 144 screen in colour: a sky with clouds, a sun, hills and soil, each tile of at most
// three colours, eight colours in all.
const sky = {
  light: [96, 160, 248], pale: [136, 192, 248], cloud: [248, 248, 248], red: [248, 64, 32], yellow: [248, 224, 64],
  grass: [32, 160, 64], dark: [16, 96, 32], soil: [120, 72, 32],
};
const screenPixel = (x, y) => {
  const tx = x >> 3;
  const ty = y >> 3;
  if (ty < 8) {
    if (tx >= 14 && tx < 17 && ty >= 2 && ty < 5) {
      const r = (x - 124) ** 2 + (y - 28) ** 2;
      return r < 60 ? sky.yellow : r < 130 ? sky.red : sky.light;
    }
    return (x + 2 * y) % 11 === 0 ? sky.cloud : (x * y) % 7 === 0 ? sky.pale : sky.light;
  }
  if (ty < 14) {
    return y > 64 + 20 * Math.sin(x / 20) + 8 * (ty - 8) ? ((x + y) % 5 === 0 ? sky.dark : sky.grass) : sky.light;
  }
  return (x + y) % 3 === 0 ? sky.soil : (x % 4 === 0 ? sky.dark : sky.grass);
};

test('a colour screen: offered to the Game Boy Color, converted as --cgb does, its palettes shown, drawn as both Game Boys show it', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1366, height: 900 });
  const file = samplesPng('sky.png', 160, 144, screenPixel);
  const started = Date.now();
  await choose(page, file);
  // More greys than four: refused in grey; the page finds that a Game Boy Color takes it.
  assert.equal((await answer(page)).state, 'refused');
  await page.waitForSelector('#try-cgb', { state: 'visible' });
  await answered(page, () => page.getByRole('button', { name: 'Convert it for the Game Boy Color' }).click());
  const shownIn = Date.now() - started;
  const cli = commandLine(file, undefined, ['--cgb']);
  assert.equal(cli.status, 0, cli.err);
  assert.equal((await answer(page)).text, cli.out);
  assert.ok(await page.getByLabel(cgbLabel).isChecked());
  // The palettes: as many rows as the source's palettes, each colour's swatch and value.
  const palettes = [...cli.out.matchAll(/RGB8\((\d+), (\d+), (\d+)\)/g)].map((m) => m.slice(1).map(Number));
  const rows = page.locator('#palette-table tbody tr');
  assert.equal(await rows.count(), palettes.length / 4);
  const hex = ([r, g, b]) => `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
  const cells = await rows.locator('td').allTextContents();
  assert.deepEqual(cells.map((text) => text.split(' ')[0]), palettes.map(hex));
  // Drawn as a Game Boy Color shows it: every pixel its colour, as the screen shows colours.
  const points = [[0, 0], [124, 28], [118, 28], [80, 100], [3, 130], [159, 143], [33, 11]];
  const drawn = await canvasPixels(page, 'after', points);
  assert.deepEqual(drawn.map((rgba) => rgba.slice(0, 3)), points.map(([x, y]) => onScreen(screenPixel(x, y))));
  // As a Game Boy shows the same bytes: the colour numbers in its four shades.
  await page.getByRole('button', { name: 'Game Boy', exact: true }).click();
  const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];
  const grey = await canvasPixels(page, 'after', points);
  assert.ok(grey.every((rgba) => shades.some((s) => s.every((v, i) => v === rgba[i]))), 'in the four shades');
  await page.getByRole('button', { name: 'Game Boy Color', exact: true }).click();
  await assertAccessible(page, 'a colour screen');
  await page.screenshot({ path: path.join(screenshots, 'colour-screen.png'), fullPage: true });
  // With a map: each cell's palette, bank and flips over the pictures, on request.
  await answered(page, () => page.getByLabel('Each distinct tile once, and a map of them').check());
  assert.equal((await answer(page)).text, commandLine(file, undefined, ['--map', '--cgb']).out);
  // The distinct tiles apart, each numbered below it: between two tiles, nothing drawn.
  const strip = await page.evaluate(() => {
    const canvas = document.getElementById('distinct-tiles');
    const ratio = canvas.width / parseFloat(canvas.style.width);
    const alphaAt = (x, y) => canvas.getContext('2d').getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data[3];
    return { inTile: alphaAt(10, 10), between: alphaAt(35, 10) };
  });
  assert.deepEqual([strip.inTile, strip.between], [255, 0]);
  await page.getByLabel('Palettes, banks and flips').check();
  assert.match(await page.locator('#numbers-hint').textContent(), /^Numbers show over the cells from 3×/);
  await page.locator('#viewer').focus();
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  assert.equal(await page.locator('#numbers-hint').textContent(), '');
  await assertAccessible(page, 'palettes over the cells');
  assert.deepEqual(errors, []);
  console.log(`a colour screen shown ${shownIn} ms after it was chosen (a conversion in grey, one in colour)`);
  await context.close();
});

test('a colour sprite sheet and a colour screen: converted and zipped with their palettes, each as the command line writes it', async () => {
  const { page, context, errors } = await openPage();
  // Two 16 x 16 frames: a red and yellow ball on see-through, and a blue one.
  const ball = (x, y) => {
    const frame = x >> 4;
    const r = ((x & 15) - 7.5) ** 2 + (y - 7.5) ** 2;
    const [outer, inner] = frame === 0 ? [[200, 40, 40], [248, 224, 64]] : [[40, 40, 200], [120, 200, 248]];
    return r > 49 ? [0, 0, 0, 0] : r > 20 ? [...outer, 255] : [...inner, 255];
  };
  const sheet = samplesPng('balls.png', 32, 16, ball);
  const screen = samplesPng('sky.png', 160, 144, screenPixel);
  await choose(page, sheet);
  await page.getByRole('button', { name: 'Colour 0: see-through, as a sprite draws it' }).click();
  await page.getByLabel('A sprite sheet: each frame a metasprite').check();
  await answered(page, () => page.getByLabel(cgbLabel).check());
  const sheetWords = ['--transparent', '--metasprites=16x16', '--cgb'];
  assert.equal((await answer(page)).text, commandLine(sheet, undefined, sheetWords).out);
  // Each frame drawn back in its palette's colours.
  const [outerRed, innerBlue] = await canvasPixels(page, 'after', [[7, 1], [23, 8]]);
  assert.deepEqual(outerRed.slice(0, 3), onScreen([200, 40, 40]));
  assert.deepEqual(innerBlue.slice(0, 3), onScreen([120, 200, 248]));
  await page.getByLabel('A header too (NAME.h): the arrays\' declarations and counts').check();
  await add(page, screen);
  await answered(page, () => page.getByLabel(cgbLabel).check());
  await page.getByLabel('A header too (NAME.h): the arrays\' declarations and counts').check();
  await page.waitForFunction(() => document.body.dataset.state === 'converted' && !document.getElementById('header-part').hidden);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  const text = (name) => Buffer.from(zip[name]).toString('utf8');
  assert.equal(text('balls_tiles.c'), commandLine(sheet, undefined, sheetWords).out);
  assert.equal(text('sky_tiles.c'), commandLine(screen, undefined, ['--cgb']).out);
  assert.match(text('sky_tiles.c'), /const palette_color_t sky_palettes\[\d+\] = \{/);
  assert.match(text('balls_tiles.h'), /#define BALLS_PALETTES_COUNT 2/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('colour a Game Boy Color cannot show: the crowded tiles marked, and mended with the least loss', async () => {
  const { page, context, errors } = await openPage();
  // Each 8 x 8 tile of one of 12 hues and white, one tile of 6 colours: a tile of more than 4,
  // and more palettes than 8.
  const hues = Array.from({ length: 12 }, (_, k) => [40 + 16 * k, 200 - 12 * k, (k * 97) % 256]);
  const crowded = (x, y) => {
    const tile = (x >> 3) + 4 * (y >> 3);
    if (tile === 5) {
      return hues[(x + y) % 6];
    }
    return (x + y) % 3 === 0 ? [248, 248, 248] : (x * y) % 5 === 0 ? hues[(tile + 1) % 12] : hues[tile % 12];
  };
  const file = samplesPng('crowded.png', 32, 32, crowded);
  await choose(page, file);
  await answered(page, () => page.getByLabel(cgbLabel).check());
  const cli = commandLine(file, undefined, ['--cgb']);
  assert.equal(cli.status, 1);
  assert.equal((await answer(page)).alert, cli.err);
  assert.ok(await page.locator('#crowded-picture').isVisible());
  assert.match(await page.locator('#cause-text').textContent(), /^1 tile has more than the 4 colours a palette holds \(up to 6\)/);
  // The mend, seen beside the picture before it is taken.
  await page.waitForFunction(() => !document.getElementById('mend-colours').disabled);
  assert.equal(await page.locator('#after-caption').textContent(), 'Mended, as a Game Boy Color shows it');
  await assertAccessible(page, 'a colour refusal and its mend');
  await page.screenshot({ path: path.join(screenshots, 'colour-mend.png'), fullPage: true });
  await answered(page, () => page.getByRole('button', { name: 'Mend the colours' }).click());
  assert.equal((await answer(page)).state, 'converted');
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download the mended image' }).click()]);
  assert.equal(download.suggestedFilename(), 'crowded-mended.png');
  const mended = path.join(scratch, 'crowded-mended.png');
  fs.copyFileSync(await download.path(), mended);
  // The mended file converts on the command line to the page's array, under the array's name.
  const again = commandLine(mended, 'crowded_tiles', ['--cgb']);
  assert.equal(again.status, 0, again.err);
  assert.equal((await answer(page)).text, again.out);
  assert.deepEqual(errors, []);
  await context.close();
});

test('out of the way: the list reads at every width, the wheel scrolls the page, a converting image keeps its place', async () => {
  const { page, context, errors } = await openPage();
  const names = ['knight_tiles_of_the_long_road.png', 'title.png', 'walk-cycle-left.png', 'font.png'];
  const files = names.map((name, k) => pngOf(name, 16 + 8 * k, 16, fourGreys));
  await page.setViewportSize({ width: 1366, height: 768 });
  await choose(page, files);
  await page.waitForFunction(() => [...document.querySelectorAll('#images td.result')].every((c) => !c.textContent.startsWith('Converting')));
  await page.getByRole('button', { name: 'knight_tiles_of_the_long_road.png', exact: true }).click();
  await page.getByLabel('A header too (NAME.h): the arrays\' declarations and counts').check();
  await page.getByLabel('See-through: pixels of alpha 0 are colour 0').check();
  // No word broken inside: each line of a cell's text starts at a word's start (a name too
  // long for its cell ends in an ellipsis, whole on hover).
  for (const width of [1920, 1366, 800, 390, 360]) {
    await page.setViewportSize({ width, height: 800 });
    const broken = await page.evaluate(() => {
      const found = [];
      for (const element of document.querySelectorAll('#images th, #images td.file button, #images .array-name, #images td.options')) {
        const range = document.createRange();
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          let top = null;
          for (let i = 0; i < node.length; ++i) {
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            const box = range.getClientRects()[0];
            if (box && top !== null && box.top > top + 2 && /\S/.test(node.data[i - 1] ?? ' ') && !/[\s,/-]/.test(node.data[i - 1])) {
              found.push(`${element.textContent} at ${i}`);
            }
            top = box ? box.top : top;
          }
        }
      }
      return found;
    });
    assert.deepEqual(broken, [], `${width} px`);
    const ellipsed = await page.evaluate(() => [...document.querySelectorAll('#images .array-name, #images td.file button')]
      .filter((e) => e.scrollWidth > e.clientWidth).every((e) => e.title === e.textContent));
    assert.ok(ellipsed, `${width} px: an ellipsed name is whole on hover`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${width} px: nothing off the side`);
    // Each row says its options, at every width.
    assert.deepEqual(await page.locator('#images td.options').evaluateAll((cells) => cells.map((c) => c.getBoundingClientRect().height > 0)),
      names.map(() => true), `${width} px: options in each row`);
    if (width === 1366) {
      await page.screenshot({ path: path.join(screenshots, 'list-1366.png') });
    }
  }
  // The wheel over the pictures scrolls the page; with Ctrl it zooms a whole step.
  await page.setViewportSize({ width: 1366, height: 600 });
  await page.getByRole('button', { name: 'title.png', exact: true }).click();
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  const zoom = () => page.locator('#zoom-level').textContent();
  const before = await zoom();
  const box = await page.locator('#viewer').boundingBox();
  await page.mouse.move(box.x + box.width / 4, box.y + box.height / 2);
  const scrolled = () => page.evaluate(() => window.scrollY + document.getElementById('details').scrollTop);
  const top = await scrolled();
  await page.mouse.wheel(0, 200);
  await page.waitForTimeout(300);
  assert.equal(await zoom(), before, 'the wheel alone does not zoom');
  assert.ok(await scrolled() > top, 'the wheel alone scrolls');
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  const at = await page.locator('#viewer').boundingBox();
  await page.mouse.move(at.x + at.width / 4, at.y + at.height / 2);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  await page.waitForFunction((was) => document.getElementById('zoom-level').textContent !== was, before);
  assert.match(await zoom(), /^(\d+|1\/\d+)×$/);
  assert.equal(Number((await zoom()).replace('×', '')) - Number(before.replace('×', '')), 1, 'one whole step');
  // An option changed: while the image converts again, the page keeps its height and place.
  const heights = [];
  await page.exposeFunction('seen', (h) => heights.push(h));
  const place = await scrolled();
  await page.evaluate(() => new MutationObserver(() => window.seen(document.getElementById('details').scrollHeight))
    .observe(document.body, { attributes: true, attributeFilter: ['data-state'] }));
  const full = await page.evaluate(() => document.getElementById('details').scrollHeight);
  // (Ticked by a script, so that nothing but the page itself would scroll.)
  await answered(page, () => page.evaluate(() => document.getElementById('option-tall').click()));
  assert.ok(heights.length > 0 && heights.every((h) => h >= full - 1), `kept its height: ${full} then ${heights}`);
  assert.equal(await scrolled(), place);
  assert.deepEqual(errors, []);
  await context.close();
});

test('partly see-through pixels drawn blended as they are; a refused photo on a phone is at most three screens tall', async () => {
  const { page, context, errors } = await openPage();
  const soft = samplesPng('soft.png', 16, 8, (x) => [0, 0, 0, x < 4 ? 0 : x < 8 ? 100 : 255]);
  await choose(page, soft);
  const [clear, partly, opaque] = await canvasPixels(page, 'before', [[1, 1], [5, 1], [12, 1]]);
  assert.deepEqual([clear[3], partly[3], opaque[3]], [0, 100, 255]);
  assert.deepEqual(errors, []);
  await context.close();
  // A photo of 256 greys on a phone 360 px wide: the refusal, its pictures and chart, the
  // options folded to a line, within three screens.
  const phone = await openPage('site', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  await choose(phone.page, pngOf('photo.png', 200, 120, (x, y) => (x + 3 * y) % 256));
  assert.equal((await answer(phone.page)).state, 'refused');
  const tall = await phone.page.evaluate(() => document.documentElement.scrollHeight);
  await phone.page.screenshot({ path: path.join(screenshots, 'phone-refused.png'), fullPage: true });
  assert.ok(tall <= 3 * 740, `${tall} px`);
  assert.deepEqual(phone.errors, []);
  await phone.context.close();
});
