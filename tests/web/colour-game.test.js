// The page for a colour game, in Chromium: every part drawn from the image shown, in the mode it
// is in; colour art offered the Game Boy Color first; a view that stays put under the pointer
// and a wheel that scrolls; fields that convert as they are typed in; the next image's options
// set apart; raw files as the command line writes them; a set of images sharing palettes, as
// the command line's chain makes them; and layouts for a phone and a laptop.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const fflate = require('fflate');
const {
  pindrel, screenshots, scratch, commandLine, pngOf, fourGreys, openPage, choose, add, answer, answered, samplesPng,
} = require('./support.js');

const labels = {
  cgb: 'Game Boy Color: colours through palettes',
  map: 'Each distinct tile once, and a map of them',
};

// Colour art a Game Boy Color takes as it is: each tile of three of eight colours, four
// palettes' worth.
const inks = [[248, 248, 248], [96, 160, 248], [32, 160, 64], [16, 96, 32], [248, 64, 32], [248, 224, 64],
  [120, 72, 32], [64, 32, 96]];
const fitting = (x, y) => {
  const group = ((x >> 3) + (y >> 3)) % 4;
  return inks[2 * group + ((x * 3 + y) % 5 < 2 ? 1 : 0)];
};
// A photo in colour: more colours a tile than any palette holds.
const photo = (x, y) => [(x * 7) & 255, (y * 5 + x) & 255, (x * y) & 255];

// Whether the parts of the page that belong to a mode are shown.
const shownParts = (page) => page.evaluate(() => Object.fromEntries(
  ['greys', 'unlisted', 'colour-mend', 'crowded', 'colour-first'].map((id) => [id, !document.getElementById(id).hidden])));

test('nothing stale: each part drawn from the image shown in the mode it is in; a mend only where it was offered', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1366, height: 900 });
  // One image: a photo in colour, refused in grey, then in colour, then in grey again.
  await choose(page, samplesPng('photo.png', 64, 64, photo));
  assert.equal((await answer(page)).state, 'refused');
  assert.deepEqual(await shownParts(page),
    { greys: true, unlisted: false, 'colour-mend': false, crowded: false, 'colour-first': true });
  await answered(page, () => page.getByLabel(labels.cgb).check());
  await page.waitForSelector('#colour-mend', { state: 'visible' });
  assert.deepEqual(await shownParts(page),
    { greys: false, unlisted: false, 'colour-mend': true, crowded: true, 'colour-first': false });
  assert.ok(!(await page.getByRole('button', { name: 'Mend the greys' }).isVisible()));
  await answered(page, () => page.getByLabel(labels.cgb).uncheck());
  assert.deepEqual(await shownParts(page),
    { greys: true, unlisted: false, 'colour-mend': false, crowded: false, 'colour-first': true });
  // Two images: a map of 23 greys refused in grey, then, the next image in colour, a photo.
  await choose(page, pngOf('greys.png', 64, 64, (x, y) => 10 * ((x + y) % 23)));
  assert.ok(await page.locator('#greys').isVisible());
  await page.getByRole('button', { name: 'Options for the next image' }).click();
  await page.getByLabel(labels.cgb).check();
  await add(page, samplesPng('photo2.png', 64, 64, photo));
  await page.waitForSelector('#colour-mend', { state: 'visible' });
  assert.equal(await page.locator('#shown-name').textContent(), 'photo2.png');
  assert.deepEqual(await shownParts(page),
    { greys: false, unlisted: false, 'colour-mend': true, crowded: true, 'colour-first': false });
  // A click on a mend of the other mode, were one reached, changes nothing.
  await page.evaluate(() => document.getElementById('mend-greys').click());
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#mended').isVisible(), false);
  assert.ok(await page.getByLabel(labels.cgb).isChecked());
  assert.deepEqual(errors, []);
  await context.close();
});

test('colour art meets colour first: offered above the grey mends, taken in one click, the focus on the result', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  const file = samplesPng('sky.png', 64, 48, fitting);
  await choose(page, file);
  assert.equal((await answer(page)).state, 'refused');
  assert.equal(await page.locator('#colour-first-text').textContent(),
    'The Game Boy Color takes this image as it is, in colour.');
  // Above the pictures and the chart of greys, within the first screen.
  const top = (id) => page.locator(`#${id}`).evaluate((e) => e.getBoundingClientRect().top);
  assert.ok(await top('colour-first') < await top('viewer-part'));
  assert.ok(await top('colour-first') < await top('greys'));
  await page.locator('#colour-first').scrollIntoViewIfNeeded();
  await answered(page, () => page.getByRole('button', { name: 'Convert it for the Game Boy Color' }).click());
  assert.equal((await answer(page)).text, commandLine(file, undefined, ['--cgb']).out);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'result');
  // A photo with colour says that it needs a colour mend.
  await choose(page, samplesPng('photo.png', 64, 64, photo));
  assert.match(await page.locator('#colour-first-text').textContent(), /needs a colour mend/);
  // Every image in colour, and every one added after.
  await add(page, pngOf('grey.png', 16, 8, fourGreys));
  await answered(page, () => page.getByRole('button', { name: 'Every image in colour' }).click());
  await page.waitForFunction(() => [...document.querySelectorAll('#images td.options')].every((c) => c.textContent.includes('colour')));
  assert.match(await page.locator('#next-summary').textContent(), /colour/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a view that stays put: an option clicked stays under the pointer, the pictures in place; a plain wheel scrolls', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await choose(page, pngOf('scene.png', 160, 144, fourGreys));
  // The map's option 100 px from the window's top, the pictures above it in view.
  const option = page.getByLabel(labels.map);
  await page.evaluate(() => {
    const box = document.getElementById('option-map').getBoundingClientRect();
    window.scrollBy(0, box.top - 100);
  });
  const where = () => page.evaluate(() => ({
    option: document.getElementById('option-map').getBoundingClientRect().top,
    pictures: document.getElementById('viewer').getBoundingClientRect().top,
  }));
  const before = await where();
  const box = await option.boundingBox();
  const tops = [];
  await page.exposeFunction('seenTop', (t) => tops.push(t));
  await page.evaluate(() => new MutationObserver(() => window.seenTop(document.getElementById('option-map').getBoundingClientRect().top))
    .observe(document.body, { attributes: true, subtree: true, childList: true }));
  await answered(page, () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2));
  await page.waitForTimeout(200);
  const after = await where();
  assert.ok(Math.abs(after.option - before.option) <= 4, `the option moved ${after.option - before.option} px`);
  assert.ok(Math.abs(after.pictures - before.pictures) <= 4, `the pictures moved ${after.pictures - before.pictures} px`);
  assert.ok(tops.every((t) => Math.abs(t - before.option) <= 4), `meanwhile: ${tops.map((t) => Math.round(t - before.option))}`);
  // A plain wheel over the pictures, focused, scrolls the page; it zooms with Ctrl alone.
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  await page.locator('#viewer').focus();
  const zoom = await page.locator('#zoom-level').textContent();
  const viewer = await page.locator('#viewer').boundingBox();
  await page.mouse.move(viewer.x + viewer.width / 4, viewer.y + viewer.height / 2);
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.mouse.wheel(0, 150);
  await page.waitForFunction((was) => window.scrollY > was, scrolled);
  assert.equal(await page.locator('#zoom-level').textContent(), zoom);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a field converts again as it is typed, and says what it holds', async () => {
  const { page, context, errors } = await openPage();
  const file = pngOf('level.png', 32, 16, fourGreys);
  await choose(page, file);
  await answered(page, () => page.getByLabel(labels.map).check());
  // Typed, then nothing: converted again 300 ms after the last key, without Enter or Tab.
  await answered(page, async () => {
    await page.getByLabel('First tile number').fill('');
    await page.getByLabel('First tile number').type('32');
  });
  assert.equal((await answer(page)).text, commandLine(file, undefined, ['--map', '--first-tile=32']).out);
  assert.equal(await page.getByLabel('First tile number').inputValue(), '32');
  // A value the tool refuses: its message quotes what the field shows.
  await answered(page, async () => {
    await page.getByLabel('First tile number').fill('300');
  });
  assert.match(await page.locator('#options-problem').textContent(), /--first-tile=300/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the next image\'s options look pressed and say which image they are for', async () => {
  const { page, context, errors } = await openPage();
  await choose(page, pngOf('hero.png', 16, 16, fourGreys));
  const next = page.getByRole('button', { name: 'Options for the next image' });
  const background = () => next.evaluate((e) => getComputedStyle(e).backgroundColor);
  const unpressed = await background();
  await next.click();
  assert.equal(await next.getAttribute('aria-pressed'), 'true');
  assert.notEqual(await background(), unpressed, 'pressed looks pressed');
  assert.equal(await page.locator('#options-legend').textContent(), 'Options for the next image added (not hero.png)');
  assert.ok(!(await page.getByLabel('Array name', { exact: true }).isVisible()), 'no name of the image shown above them');
  await next.click();
  assert.equal(await next.getAttribute('aria-pressed'), 'false');
  assert.ok(await page.getByLabel('Array name', { exact: true }).isVisible());
  // The small things: Remove within its cell, a greyed preset looking greyed.
  const inside = await page.evaluate(() => {
    const button = document.querySelector('#images button.remove').getBoundingClientRect();
    const cell = document.querySelector('#images td.actions').getBoundingClientRect();
    return button.right <= cell.right + 0.5 && button.left >= cell.left - 0.5;
  });
  assert.ok(inside, 'Remove within its cell');
  await page.getByLabel(labels.cgb).check();
  assert.ok(Number(await page.locator('#greys-preset').evaluate((e) => getComputedStyle(e).opacity)) < 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test('raw files: tiles, map, palettes and attributes, as the command line writes them, alone and in the zip', async () => {
  const { page, context, errors } = await openPage();
  const file = samplesPng('scene.png', 64, 48, fitting);
  // (Before any image, the options shown are the next image's.)
  await page.getByLabel(labels.cgb).check();
  await page.getByLabel(labels.map).check();
  await choose(page, file);
  assert.equal((await answer(page)).state, 'converted');
  const folder = fs.mkdtempSync(path.join(scratch, 'raw-'));
  const words = ['--cgb', '--map', `--tiles-file=${folder}/t`, `--map-file=${folder}/m`,
    `--palettes-file=${folder}/p`, `--attributes-file=${folder}/a`];
  const run = spawnSync(pindrel, [...words, file]);
  assert.equal(run.status, 0, run.stderr.toString());
  for (const [button, name, raw] of [['Tiles', 'scene_tiles.2bpp', 't'], ['Map', 'scene_tiles.tilemap', 'm'],
    ['Palettes', 'scene_tiles.pal', 'p'], ['Attributes', 'scene_tiles.attr', 'a']]) {
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.getByRole('group', { name: 'Raw files, as the command line writes them' }).getByRole('button', { name: button, exact: true }).click()]);
    assert.equal(download.suggestedFilename(), name);
    assert.ok(fs.readFileSync(await download.path()).equals(fs.readFileSync(path.join(folder, raw))), button);
  }
  const [zipped] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await zipped.path())));
  assert.ok(Buffer.from(zip['scene_tiles.pal']).equals(fs.readFileSync(path.join(folder, 'p'))));
  assert.ok(Buffer.from(zip['scene_tiles.attr']).equals(fs.readFileSync(path.join(folder, 'a'))));
  assert.deepEqual(errors, []);
  await context.close();
});

test('a set of screens sharing palettes, converted in the list\'s order as the command line\'s chain; a sprite set from palette 4', async () => {
  const { page, context, errors } = await openPage();
  await page.setViewportSize({ width: 1366, height: 900 });
  // Three screens: each brings colours of its own, and uses some of the ones before.
  const screens = [
    samplesPng('level1.png', 32, 16, (x, y) => inks[((x >> 3) + (y >> 3)) % 2 === 0 ? (x + y) % 3 : 3 + ((x * y) % 2)]),
    samplesPng('level2.png', 32, 16, (x, y) => inks[((x >> 3) % 2 === 0) ? (x + y) % 3 : 5 + ((x + 2 * y) % 3)]),
    samplesPng('level3.png', 32, 16, (x, y) => [[16, 16, 16], [200, 40, 40], [40, 200, 40]][(x + y) % 3]),
  ];
  await page.getByLabel(labels.cgb).check();
  await page.getByLabel(labels.map).check();
  await page.locator('#option-palette-set').selectOption('1');
  await page.evaluate(() => { document.body.dataset.listed = ''; });
  await page.locator('#image').setInputFiles(screens);
  await page.waitForFunction(() => document.body.dataset.listed === '3');
  await page.waitForFunction(() => [...document.querySelectorAll('#images td.result')].every((c) => /tiles/.test(c.textContent)));
  // The command line's chain, in a folder of its own.
  const folder = fs.mkdtempSync(path.join(scratch, 'chain-'));
  const chain = [];
  screens.forEach((file, k) => {
    const given = k > 0 ? [`--palettes=${path.join(folder, `${k - 1}.pal`)}`] : [];
    const run = spawnSync(pindrel, ['--cgb', '--map', ...given, `--palettes-file=${path.join(folder, `${k}.pal`)}`,
      `--output=${path.join(folder, `${k}.c`)}`, file]);
    assert.equal(run.status, 0, run.stderr.toString());
    chain.push(fs.readFileSync(path.join(folder, `${k}.c`), 'utf8'));
  });
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  ['level1_tiles', 'level2_tiles', 'level3_tiles'].forEach((name, k) => {
    assert.equal(Buffer.from(zip[`${name}.c`]).toString(), chain[k], name);
  });
  // The set's palettes once: the last screen's, which hold every one's.
  assert.ok(Buffer.from(zip['palette-set-1.pal']).equals(fs.readFileSync(path.join(folder, '2.pal'))));
  assert.equal(Object.keys(zip).filter((name) => name.endsWith('.pal')).length, 1);
  await page.screenshot({ path: path.join(screenshots, 'palette-set.png') });
  // A sprite from palette 4.
  const sprite = samplesPng('enemy.png', 16, 16, fitting);
  await page.getByRole('button', { name: 'Options for the next image' }).click();
  await page.getByLabel(labels.map).uncheck();
  await page.locator('#option-palette-set').selectOption('');
  await page.getByLabel('Palettes numbered from').fill('4');
  await page.getByLabel('Palettes numbered from').press('Enter');
  await add(page, sprite);
  assert.equal((await answer(page)).text, commandLine(sprite, undefined, ['--cgb', '--palette-base=4']).out);
  assert.deepEqual(errors, []);
  await context.close();
});

test('layouts: on a phone the pictures take a third of the height and nothing scrolls sideways; on a laptop the picture is in the first screen', async () => {
  const phone = await openPage('site', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  await phone.page.locator('#options-summary').click(); // folded on a phone
  await phone.page.getByLabel(labels.cgb).check();
  // Five images of a colour game, the first shown.
  const game = ['phone', 'hero', 'font', 'walk', 'level'].map((name, k) => samplesPng(`${name}.png`, 64 - 8 * k, 48, fitting));
  await phone.page.evaluate(() => { document.body.dataset.listed = ''; });
  await phone.page.locator('#image').setInputFiles(game);
  await phone.page.waitForFunction(() => document.body.dataset.listed === '5');
  await phone.page.getByRole('button', { name: 'phone.png', exact: true }).click();
  await phone.page.waitForFunction(() => document.body.dataset.state === 'converted');
  const layout = await phone.page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const [a, b] = [...document.querySelectorAll('.captions span')].map((s) => s.getBoundingClientRect());
    const zoomOut = box('zoom-out');
    const zoomIn = box('zoom-in');
    return {
      pictures: box('viewer').height <= 0.4 * window.innerHeight,
      sideways: document.documentElement.scrollWidth > window.innerWidth,
      captionsApart: a.right <= b.left || a.bottom <= b.top,
      zoomTogether: Math.abs(zoomOut.top - zoomIn.top) < 2,
      palettesFit: box('palette-table').right <= window.innerWidth,
    };
  });
  assert.deepEqual(layout, { pictures: true, sideways: false, captionsApart: true, zoomTogether: true, palettesFit: true });
  await phone.page.screenshot({ path: path.join(screenshots, 'colour-game-phone.png'), fullPage: true });
  await phone.page.evaluate(() => document.getElementById('remove-all').scrollIntoView());
  await phone.page.screenshot({ path: path.join(screenshots, 'colour-game-phone-screen.png') });
  // A focused control is never under the pictures.
  await phone.page.getByRole('button', { name: 'Copy' }).focus();
  const covered = await phone.page.evaluate(() => {
    const copy = document.getElementById('copy').getBoundingClientRect();
    const at = document.elementFromPoint(copy.left + copy.width / 2, copy.top + copy.height / 2);
    return at !== document.getElementById('copy');
  });
  assert.equal(covered, false);
  assert.deepEqual(phone.errors, []);
  await phone.context.close();
  // A laptop, five images: the picture of the image shown within the first screen.
  const laptop = await openPage('site', { viewport: { width: 1366, height: 768 } });
  const files = ['title', 'hero', 'font', 'walk', 'level'].map((name, k) => samplesPng(`${name}.png`, 32 + 8 * k, 32, fitting));
  await laptop.page.getByLabel(labels.cgb).check();
  await laptop.page.evaluate(() => { document.body.dataset.listed = ''; });
  await laptop.page.locator('#image').setInputFiles(files);
  await laptop.page.waitForFunction(() => document.body.dataset.listed === '5');
  await laptop.page.getByRole('button', { name: 'font.png', exact: true }).click();
  await laptop.page.waitForFunction(() => document.body.dataset.state === 'converted');
  await laptop.page.evaluate(() => window.scrollTo(0, 0));
  const top = await laptop.page.locator('#viewer').evaluate((e) => e.getBoundingClientRect().top);
  assert.ok(top < 768 - 100, `the pictures start at ${top} px`);
  await laptop.page.screenshot({ path: path.join(screenshots, 'colour-game-laptop.png') });
  assert.deepEqual(laptop.errors, []);
  await laptop.context.close();
});
