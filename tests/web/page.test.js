// The web page in Debian's Chromium, headless, served from the loopback: it gives the command
// line's exact text, message and outcome for every image, draws what the array holds, and
// shows why a picture is refused. Screenshots of a conversion and of each refusal are kept in
// SCREENSHOTS.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
//   node --test tests/web/
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const fflate = require('fflate');
const { serve } = require('./serve.js');
const {
  root, fixtures, sites, pindrel, screenshots, scratch, shades, servers, browser, commandLine, handed, png,
  pngOf, fourGreys, readPagePng, arrayValues, colourNumbers, openPage, choose, add, assertAccessible,
  keptGreys, answer, previewColours, canvasPixels, renameIn,
} = require('./support.js');

function imageFixtures() {
  const files = fs.readdirSync(fixtures).filter((f) => fs.statSync(path.join(fixtures, f)).isFile());
  return [...files.map((f) => path.join(fixtures, f)), path.join(root, 'examples', 'flower.png')];
}

test('every image fixture gives the command line\'s exact answer, and a preview of its tiles', async () => {
  const { page, context, errors } = await openPage();
  for (const file of imageFixtures()) {
    await choose(page, file);
    const seen = await answer(page);
    const expected = commandLine(file);
    if (expected.status === 0) {
      assert.equal(seen.state, 'converted', file);
      assert.equal(seen.text, expected.out, file);
      assert.equal(seen.alert, '', file);
      const facts = await page.locator('#facts').textContent();
      const [, width, height] = /^(\d+) × (\d+) pixels/.exec(facts).map(Number);
      const preview = await previewColours(page, width, height);
      assert.equal(preview.canvasWidth, width * preview.scale, file);
      assert.equal(preview.canvasHeight, height * preview.scale, file);
      assert.deepEqual(preview.colours, colourNumbers(expected.out, width, height), file);
    } else {
      assert.equal(seen.state, 'refused', file);
      assert.equal(seen.alert, expected.err, file);
    }
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('a conversion: the legend, the grid, copy and download give the tool\'s text', async () => {
  const { page, context } = await openPage('site', { permissions: ['clipboard-read', 'clipboard-write'] });
  const file = path.join(root, 'examples', 'flower.png');
  await choose(page, file);
  const expected = commandLine(file).out;
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), 'flower_tiles');
  const legend = await page.locator('#legend tbody tr').allTextContents();
  assert.deepEqual(legend, ['2550736', '1701116', '85296', '0376']);
  await page.getByLabel('8 × 8 grid').check();
  await page.screenshot({ path: path.join(screenshots, 'conversion.png'), fullPage: true });

  await page.getByRole('button', { name: 'Copy' }).click();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.equal(download.suggestedFilename(), 'flower_tiles.c');
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), expected);
  // The ROM that shows it: the command line's, byte for byte.
  const [rom] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download ROM' }).click()]);
  assert.equal(rom.suggestedFilename(), 'flower_tiles.gb');
  const made = path.join(scratch, 'flower_tiles.gb');
  spawnSync(pindrel, [`--rom=${made}`, file]);
  assert.ok(fs.readFileSync(await rom.path()).equals(fs.readFileSync(made)));
  await context.close();
});

test('editing the name changes the text as the command line would; a name it does not take is said so, and waits', async () => {
  const { page, context } = await openPage();
  const file = path.join(root, 'examples', 'flower.png');
  await choose(page, file);
  const field = page.getByLabel('Array name', { exact: true });
  for (const name of ['sprite', 'my tiles', 'ünïcode', '', 'int', '--map', '_ok2']) {
    const expected = commandLine(file, name);
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await field.fill(name);
    await page.waitForFunction(() => ['converted', 'misnamed'].includes(document.body.dataset.state));
    if (expected.status === 0) {
      assert.equal((await answer(page)).state, 'converted', name);
      assert.equal(await page.getByLabel('C array', { exact: true }).inputValue(), expected.out, name);
      assert.equal(await field.getAttribute('aria-invalid'), 'false', name);
      assert.equal(await page.locator('#name-problem').textContent(), '', name);
    } else {
      assert.equal(expected.status, 2, name);
      assert.equal((await answer(page)).state, 'misnamed', name);
      assert.equal(await field.getAttribute('aria-invalid'), 'true', name);
      assert.equal(await page.locator('#name-problem').textContent(),
        `${expected.err.trim()} The arrays wait for a good name.`, name);
      // The picture and the arrays last written stay in view; the downloads wait.
      assert.ok(await page.getByRole('img', { name: 'As the Game Boy shows it' }).isVisible(), name);
      assert.ok(await page.getByRole('button', { name: 'Download', exact: true }).isDisabled(), name);
      assert.ok(await page.getByRole('button', { name: 'Copy', exact: true }).isDisabled(), name);
      if (name === 'my tiles') {
        await assertAccessible(page, 'a name the tool does not take');
      }
    }
  }
  await context.close();
});

test('each refusal gives the message and, where it can, a picture of its cause', async () => {
  const { page, context } = await openPage();
  const greys = [255, 170, 85, 0];
  const rows = [];
  for (let y = 0; y < 16; ++y) {
    rows.push(Array.from({ length: 24 }, (_, x) => greys[(Math.floor(x / 3) + y) % 4]));
  }
  rows[3][5] = 171;
  rows[12][20] = 84;
  rows[12][21] = 84;
  const cases = [
    { name: 'strays', file: png('strays.png', rows), levels: 6 },
    { name: 'width', file: png('width.png', rows.slice(0, 8).map((r) => r.slice(0, 12))), marked: 'width is 12 pixels: 4 beyond' },
    { name: 'height', file: png('height.png', rows.slice(0, 13).map((r) => r.slice(0, 8))), marked: 'height is 13 pixels: 5 beyond' },
    { name: 'damaged', file: path.join(fixtures, 'decoder-faults', 'truncated-rle.hdr') },
  ];
  for (const c of cases) {
    await choose(page, c.file);
    const seen = await answer(page);
    assert.equal(seen.state, 'refused', c.name);
    assert.equal(seen.alert, handed(commandLine(c.file).err), c.name);
    const causeShown = await page.locator('#cause').isVisible();
    if (c.levels) {
      assert.match(await page.locator('#cause-text').textContent(), new RegExp(`has ${c.levels} greys`));
      // The strays go to the nearest of the art's four greys: the mended picture shows them so.
      assert.deepEqual(await keptGreys(page), greys);
      assert.equal(await page.locator('#histogram [role="option"]').count(), 6);
      const mended = (await canvasPixels(page, 'after', [[5, 3], [20, 12], [6, 3]])).map((rgba) => rgba.slice(0, 3));
      assert.deepEqual(mended, [shades[1], shades[2], shades[greys.indexOf(rows[3][6])]]);
      await assertAccessible(page, 'refused for its greys');
    } else if (c.marked) {
      assert.ok(causeShown, c.name);
      assert.match(await page.locator('#cause-text').textContent(), new RegExp(c.marked));
    } else {
      assert.ok(!causeShown, c.name);
    }
    await page.screenshot({ path: path.join(screenshots, `refusal-${c.name}.png`), fullPage: true });
  }
  await context.close();
});

test('a damaged file, then a good one', async () => {
  const { page, context, errors } = await openPage();
  const good = path.join(root, 'examples', 'flower.png');
  const whole = fs.readFileSync(good);
  const damaged = path.join(scratch, 'damaged.png');
  fs.writeFileSync(damaged, whole.subarray(0, whole.length / 2));
  await choose(page, damaged);
  assert.equal((await answer(page)).alert, handed(commandLine(damaged).err));
  await choose(page, good);
  const seen = await answer(page);
  assert.equal(seen.state, 'converted');
  assert.equal(seen.text, commandLine(good).out);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the box: a decoding beyond its time is stopped, a trap ends the run, the page goes on', async () => {
  // The tool without its fault checks loops on this file, until the page stops it.
  {
    const { page, context } = await openPage('site-unchecked');
    const file = path.join(fixtures, 'decoder-faults', 'truncated-rle.hdr');
    await choose(page, file);
    assert.equal((await answer(page)).alert, handed(commandLine(file).err));
    await choose(page, path.join(root, 'examples', 'flower.png'));
    assert.equal((await answer(page)).state, 'converted');
    await context.close();
  }
  // The box tests' module takes the file's name for what to do.
  {
    const { page, context } = await openPage('site-box');
    const trap = path.join(scratch, 'trap');
    fs.writeFileSync(trap, 'x');
    await choose(page, trap);
    assert.equal((await answer(page)).alert, 'the box ended the run\n');
    await context.close();
  }
});

test('labelled for the keyboard and screen readers', async () => {
  const { page, context } = await openPage();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'image');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'try-flower');
  await assertAccessible(page, 'a first visit');
  await choose(page, path.join(root, 'examples', 'flower.png'));
  // From the image's row in the list, the keyboard reaches the list's actions, the pictures,
  // then the image's name, then its options.
  await page.getByRole('button', { name: 'flower.png', exact: true }).focus();
  const reached = [];
  for (let i = 0; i < 30 && reached.at(-1) !== 'option-map'; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.getAttribute('aria-label')));
  }
  assert.deepEqual(reached.slice(0, 7),
    ['Remove flower.png', 'download-all', 'download-game-rom', 'remove-all', 'next-options', 'all-cgb', 'view-side']);
  assert.ok(reached.indexOf('viewer') < reached.indexOf('name') && reached.indexOf('name') < reached.indexOf('option-map'),
    reached.join(' '));
  assert.ok(await page.getByRole('img', { name: 'As the Game Boy shows it' }).isVisible());
  await assertAccessible(page, 'converted');
  await page.setViewportSize({ width: 360, height: 740 });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
  assert.equal(overflow, false, 'no sideways scrolling on a phone');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.screenshot({ path: path.join(screenshots, 'conversion-dark-phone.png'), fullPage: true });
  await context.close();
});

// ---- Names, refusals and what the page holds ----

async function facts(page) {
  return page.locator('#facts').textContent();
}

async function legendRows(page) {
  return (await page.locator('#legend tbody tr').allTextContents());
}

test('names holding "0x": the preview, legend and counts come from the bytes, not the text', async () => {
  const { page, context, errors } = await openPage();
  for (const name of ['160x144.png', 'gb160x144.png']) {
    const file = pngOf(name, 160, 144, fourGreys);
    await choose(page, file);
    const expected = commandLine(file);
    assert.equal((await answer(page)).text, expected.out, name);
    assert.match(await facts(page), /^160 × 144 pixels: 20 × 18 tiles, 360 tiles, 5,760 bytes\.$/, name);
    assert.deepEqual(await page.locator('#legend tbody tr').evaluateAll((rows) => rows.map((r) => r.cells[1].textContent)),
      ['0', '1', '2', '3'], name);
    const preview = await previewColours(page, 160, 144);
    assert.deepEqual(preview.colours, colourNumbers(expected.out, 160, 144), name);
  }
  // A name typed with "0x" in it changes the text, and nothing else.
  const flower = path.join(root, 'examples', 'flower.png');
  await choose(page, flower);
  const before = { facts: await facts(page), legend: await legendRows(page), preview: await previewColours(page, 32, 32) };
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Array name', { exact: true }).fill('x0x7F');
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, commandLine(flower, 'x0x7F').out);
  assert.deepEqual({ facts: await facts(page), legend: await legendRows(page), preview: await previewColours(page, 32, 32) }, before);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the name follows the image shown, refused or not; an empty name waits for one', async () => {
  const { page, context } = await openPage();
  await choose(page, path.join(root, 'examples', 'flower.png'));
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), 'flower_tiles');
  await choose(page, pngOf('my-strays.png', 8, 8, (x) => x * 30));
  assert.equal((await answer(page)).state, 'refused');
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), 'my_strays_tiles');
  // A file called as the tool's help is asked for is still an image, named as any other.
  for (const keyword of ['info', 'help']) {
    const file = pngOf(keyword, 8, 8, fourGreys);
    await choose(page, file);
    assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), `${keyword}_tiles`);
    assert.equal((await answer(page)).text, commandLine(file, `${keyword}_tiles`).out);
  }
  // Emptied, the name is no C name: the arrays wait for one.
  const flower = path.join(root, 'examples', 'flower.png');
  await choose(page, flower);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Array name', { exact: true }).fill('');
  await page.waitForFunction(() => document.body.dataset.state === 'misnamed');
  await page.getByLabel('Array name', { exact: true }).fill('bloom');
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, commandLine(flower, 'bloom').out);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.equal(download.suggestedFilename(), 'bloom.c');
  await context.close();
});

test('a refusal\'s picture: unmarked greys in one colour, darker darker; the marked in the mark colour', async () => {
  const { page, context } = await openPage();
  const bands = [0, 64, 128, 192, 255];
  // 44 pixels wide: the last 4 columns lie beyond the last whole tile.
  const file = pngOf('bands.png', 44, 16, (x) => bands[Math.min(4, Math.floor(x / 8))]);
  await choose(page, file);
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('cause-picture');
    const scale = canvas.width / 44;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return [0, 1, 2, 3, 4, 5].map((band) => {
      const at = (Math.floor(8 * scale) * canvas.width + Math.floor(Math.min(42, band * 8 + 4) * scale)) * 4;
      return [data[at], data[at + 1], data[at + 2]];
    });
  });
  assert.deepEqual(colours[5], [230, 20, 120], 'beyond the last whole tile: marked');
  const unmarked = colours.slice(0, 5);
  for (const [r, g, b] of unmarked) {
    assert.ok(r === g && b >= r, `one colour: ${r}, ${g}, ${b}`);
  }
  for (let i = 1; i < 5; ++i) {
    assert.ok(unmarked[i - 1][0] < unmarked[i][0], 'darker greys darker');
  }
  assert.ok(unmarked[4][0] > 200, 'white drawn light');
  // Its five greys are a second cause, told and shown at once.
  assert.match(await page.locator('#cause-text').textContent(), /width is 44 pixels.*The image has 5 greys/);
  assert.ok(await page.locator('#after').isVisible());
  await context.close();
});

test('a photo\'s refusal: every grey in reach, four spread ones kept; on a phone the pictures never cover what is chosen', async () => {
  const { page, context } = await openPage('site', { viewport: { width: 360, height: 740 } });
  // 218 greys, a smooth field with noise, as a photo's are.
  let seed = 7;
  const noise = () => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) % 7) - 3;
  const file = pngOf('photo.png', 320, 240, (x, y) => Math.max(20, Math.min(237, Math.round(20 + (x + y) * 217 / 558) + noise())));
  await choose(page, file);
  assert.equal((await answer(page)).alert, commandLine(file).err);
  assert.match(await page.locator('#cause-text').textContent(), /^The image has 218 greys/);
  assert.equal(await page.locator('#histogram [role="option"]').count(), 218);
  const kept = await keptGreys(page);
  assert.equal(kept.length, 4);
  for (let i = 1; i < 4; ++i) {
    assert.ok(kept[i - 1] - kept[i] >= 30, `spread: ${kept}`);
  }
  // Choosing greys far down the page: the chart in the window, nothing over it (the pictures
  // scroll away with the page), and the pictures at most 40% of the window's height.
  await page.locator('#histogram').focus();
  await page.keyboard.press('End');
  const inView = await page.evaluate(() => {
    const picture = document.getElementById('viewer-part').getBoundingClientRect();
    const histogram = document.getElementById('histogram').getBoundingClientRect();
    const middle = document.elementFromPoint(histogram.left + histogram.width / 2, histogram.top + histogram.height / 2);
    return {
      histogram: histogram.top >= 0 && histogram.bottom <= window.innerHeight + 1,
      uncovered: document.getElementById('histogram').contains(middle),
      pictures: document.getElementById('viewer').getBoundingClientRect().height <= 0.4 * window.innerHeight,
      below: picture.bottom <= histogram.top,
    };
  });
  assert.deepEqual(inView, { histogram: true, uncovered: true, pictures: true, below: true });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
  assert.equal(overflow, false, 'no sideways scrolling on a phone');
  await page.screenshot({ path: path.join(screenshots, 'refusal-photo-phone.png') });
  await assertAccessible(page, 'a photo refused, on a phone');
  await context.close();
});

test('an array too large to show is said so, and still downloads', async () => {
  const { page, context } = await openPage();
  const file = pngOf('big.png', 4096, 4096, () => 99);
  await choose(page, file);
  assert.equal((await answer(page)).state, 'converted');
  assert.match(await facts(page), /The array is \d+ MiB of text, too much to show here: Download saves it\.$/);
  assert.ok(await page.getByRole('button', { name: 'Copy' }).isDisabled());
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.ok(fs.readFileSync(await download.path()).equals(spawnSync(pindrel, [file, 'big_tiles'], { maxBuffer: 2 ** 30 }).stdout));
  await context.close();
});

test('a file larger than the tool reads is refused unread; a folder dropped gets a message', async () => {
  const { page, context, errors } = await openPage();
  const huge = path.join(scratch, 'huge.png');
  fs.closeSync(fs.openSync(huge, 'w'));
  fs.truncateSync(huge, 2 ** 30 + 1);
  await choose(page, huge);
  assert.equal((await answer(page)).alert, commandLine(huge).err);
  // What a dropped folder is to a page: a file that cannot be read.
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.evaluate(() => {
    const folder = new File([], 'art');
    folder.arrayBuffer = () => Promise.reject(new DOMException('a folder', 'NotReadableError'));
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
    Object.defineProperty(drop.dataTransfer, 'files', { value: [folder] });
    document.body.dispatchEvent(drop);
  });
  await page.waitForFunction(() => document.body.dataset.state === 'refused');
  assert.equal((await answer(page)).alert, '(;^_^) Oopsie! Unable to open file -> art\n');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Copy, served over plain http from another machine, where there is no clipboard', async () => {
  const address = Object.values(os.networkInterfaces()).flat().find((a) => a.family === 'IPv4' && !a.internal);
  if (!address) {
    return; // no other address to reach this machine by
  }
  const { server, url } = await serve(path.join(sites, 'site'), '0.0.0.0');
  const context = await browser().newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url.replace('0.0.0.0', address.address));
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.equal(await page.evaluate(() => window.isSecureContext || navigator.clipboard !== undefined), false);
  await choose(page, path.join(root, 'examples', 'flower.png'));
  await page.getByRole('button', { name: 'Copy' }).click();
  assert.match(await page.locator('#copied').textContent(), /^(Copied\.|This page cannot reach the clipboard here)/);
  assert.deepEqual(errors, []);
  await context.close();
  server.close();
});

test('the policy: complete, the same in the page and in the header file that hosts send', async () => {
  const site = path.join(sites, 'site');
  const meta = /http-equiv="Content-Security-Policy" content="([^"]+)"/.exec(fs.readFileSync(path.join(site, 'index.html'), 'utf8'))[1];
  const header = /Content-Security-Policy: (.+)$/m.exec(fs.readFileSync(path.join(site, '_headers'), 'utf8'))[1];
  assert.equal(header, meta);
  for (const directive of ["default-src 'self'", "object-src 'none'", "base-uri 'none'", "form-action 'none'", "worker-src 'self'"]) {
    assert.ok(meta.includes(directive), directive);
  }
  assert.ok(fs.readFileSync(path.join(root, 'README.md'), 'utf8').includes(`Content-Security-Policy: ${header}`),
    'the README gives the header');
  // Sent by a host as the file says, it reaches the worker's script too, which the page's own
  // tag cannot: the worker that handles the image's bytes is held to the same policy.
  const context = await browser().newContext();
  const page = await context.newPage();
  const worker = page.waitForResponse((response) => response.url().endsWith('/run.js'));
  await page.goto(servers.site.url);
  assert.equal((await worker).headers()['content-security-policy'], header);
  await context.close();
});

test('the dark scheme: swatches and the preview stand out from the background', async () => {
  const { page, context } = await openPage();
  await page.emulateMedia({ colorScheme: 'dark' });
  await choose(page, path.join(root, 'examples', 'flower.png'));
  const [background, swatch, preview] = await page.evaluate(() => [
    getComputedStyle(document.body).backgroundColor,
    getComputedStyle(document.querySelector('#legend .swatch')).borderTopColor,
    getComputedStyle(document.getElementById('viewer')).borderTopColor]);
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+/g).map(Number).map((c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);
  // Colour 3 and grey 0 are nearly the background: their border is what shows them.
  assert.ok(contrast(swatch, background) >= 3, `swatch border ${swatch} on ${background}`);
  assert.ok(contrast(preview, background) >= 3, `preview border ${preview} on ${background}`);
  await context.close();
});

// ---- Mending ----

// The kept level nearest to g, a tie going to the brighter.
function nearest(g, kept) {
  return [...kept].sort((a, b) => Math.abs(a - g) - Math.abs(b - g) || b - a)[0];
}

// Mends with the named button, then checks the mended image: the downloaded PNG holds
// `expected` pixel by pixel, and the command line converts it to the array the page shows.
async function mendAndCheck(page, button, expected, what) {
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByRole('button', { name: button }).click();
  await page.waitForFunction(() => ['converted', 'refused'].includes(document.body.dataset.state));
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download the mended image' }).click()]);
  // Named as the image it mends, with -mended.png.
  fs.mkdirSync(path.join(scratch, 'mended'), { recursive: true });
  const mended = path.join(scratch, 'mended', download.suggestedFilename());
  await download.saveAs(mended);
  const read = readPagePng(fs.readFileSync(mended));
  if (expected) {
    assert.deepEqual(read, expected, what);
  }
  const seen = await answer(page);
  const name = await page.getByLabel('Array name', { exact: true }).inputValue();
  const cli = commandLine(mended, name);
  assert.equal(seen.state, cli.status === 0 ? 'converted' : 'refused', what);
  assert.equal(seen.state === 'converted' ? seen.text : seen.alert, cli.status === 0 ? cli.out : cli.err, what);
  return { file: mended, seen };
}

// 16 x 8 pixels of these greys, in these numbers, spread in a fixed order.
function levelsImage(file, counts) {
  const greys = counts.flatMap(([grey, n]) => Array(n).fill(grey));
  assert.equal(greys.length, 128);
  const order = greys.map((g, i) => [((i * 37) % 128), g]).sort((a, b) => a[0] - b[0]).map(([, g]) => g);
  return { file: pngOf(file, 16, 8, (x, y) => order[y * 16 + x]), grey: order };
}

test('mending the greys: the four that lose least kept, or the greys chosen by pointer and keyboard', async () => {
  const { page, context, errors } = await openPage();
  // The four commonest are 255, 0, 2 and 200, which would move grey 120 a long way; the least
  // lost moves 2 to 0, and 160, as far from 120 as from 200, to the brighter.
  const image = levelsImage('tie.png', [[255, 40], [200, 19], [160, 1], [120, 10], [2, 28], [0, 30]]);
  await choose(page, image.file);
  assert.equal((await answer(page)).state, 'refused');
  const expectedKept = [255, 200, 120, 0];
  const lose = (kept) => image.grey.reduce((sum, g) => sum + (g - nearest(g, kept)) ** 2, 0);
  for (const other of [[255, 200, 2, 0], [255, 200, 120, 2], [255, 160, 120, 0]]) {
    assert.ok(lose(expectedKept) < lose(other), `${expectedKept} loses less than ${other}`);
  }
  assert.deepEqual(await keptGreys(page), expectedKept);
  const { seen } = await mendAndCheck(page, 'Mend the greys',
    { width: 16, height: 8, grey: image.grey.map((g) => nearest(g, expectedKept)) }, 'the four that lose least');
  assert.equal(seen.state, 'converted');
  assert.match(await page.locator('#mended-text').textContent(), /^Mended the greys: kept 255, 200, 120, 0; moved 29 pixels: grey 160 to 200 \(1 pixel\), grey 2 to 0 \(28 pixels\)\.$/);
  // The next thing to do has the focus, and what was done is announced.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'download-image');
  assert.match(await page.locator('#status').textContent(), /^Mended the greys: .* converted, 2 × 1 tiles\.$/);
  await assertAccessible(page, 'mended');
  await page.screenshot({ path: path.join(screenshots, 'mended.png'), fullPage: true });

  // The original, its refusal and its pictures, are still there; another choice: 0 let go by
  // pointer, 2 kept by keyboard.
  await page.getByRole('button', { name: 'Back to the original' }).click();
  assert.equal((await answer(page)).alert, commandLine(image.file).err);
  assert.ok(await page.locator('#after').isVisible());
  await page.locator('#grey-0').click();
  assert.deepEqual(await keptGreys(page), [255, 200, 120]);
  await page.locator('#histogram').focus();
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight'); // 2
  await page.keyboard.press('Space');
  const chosen = [255, 200, 120, 2];
  assert.deepEqual(await keptGreys(page), chosen);
  // A fifth is not taken: the page says why.
  await page.keyboard.press('Home');
  await page.keyboard.press('Space');
  assert.deepEqual(await keptGreys(page), chosen);
  const note = 'Grey 0 is not kept: four greys are kept already (255, 200, 120, 2), the most that fit. Let one go first.';
  assert.equal(await page.locator('#status').textContent(), note);
  assert.equal(await page.locator('#chart-note').textContent(), note);
  assert.ok(await page.locator('#chart-note').isVisible(), 'said in view');
  // The mended picture follows the choice at once.
  const mendedColours = (await canvasPixels(page, 'after', Array.from({ length: 128 }, (_, p) => [p % 16, Math.floor(p / 16)])))
    .map((rgba) => rgba.slice(0, 3));
  assert.deepEqual(mendedColours, image.grey.map((g) => shades[chosen.indexOf(nearest(g, chosen))]));
  await mendAndCheck(page, 'Mend the greys',
    { width: 16, height: 8, grey: image.grey.map((g) => nearest(g, chosen)) }, 'the greys chosen');
  // None kept: nothing to mend to.
  await page.getByRole('button', { name: 'Back to the original' }).click();
  for (const grey of await keptGreys(page)) {
    await page.locator(`#grey-${grey}`).click();
  }
  assert.ok(await page.getByRole('button', { name: 'Mend the greys' }).isDisabled());
  assert.deepEqual(errors, []);
  await context.close();
});

// A picture drawn by the page itself in the browser, as an artist's editor would: `draw`
// runs there, on a canvas of `width` x `height`, and the canvas is saved as `type`.
async function drawn(page, file, width, height, draw, type = 'image/png', quality) {
  const data = await page.evaluate(async ([w, h, source, t, q]) => {
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    // eslint-disable-next-line no-new-func
    new Function('canvas', source)(canvas);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, t, q));
    return [...new Uint8Array(await blob.arrayBuffer())];
  }, [width, height, `(${draw})(canvas)`, type, quality]);
  const at = path.join(scratch, file);
  fs.writeFileSync(at, Buffer.from(data));
  return at;
}

test('the default mend keeps the art\'s own shades: a downscaled circle, four-grey art saved as a JPEG', async () => {
  const { page, context } = await openPage('site', { bypassCSP: true });
  // A white circle on black drawn at 96 x 96 and downscaled to 24 x 24: dozens of greys.
  const circle = await drawn(page, 'circle.png', 24, 24, (canvas) => {
    const big = document.createElement('canvas');
    big.width = 96;
    big.height = 96;
    const c = big.getContext('2d');
    c.fillStyle = '#000';
    c.fillRect(0, 0, 96, 96);
    c.fillStyle = '#fff';
    c.beginPath();
    c.arc(48, 48, 36, 0, 2 * Math.PI);
    c.fill();
    const small = canvas.getContext('2d');
    small.imageSmoothingQuality = 'high';
    small.drawImage(big, 0, 0, 24, 24);
  });
  await choose(page, circle);
  const levels = await page.locator('#histogram [role="option"]').count();
  assert.ok(levels > 10, `${levels} greys`);
  const circleKept = await keptGreys(page);
  assert.equal(circleKept.length, 4);
  assert.ok(circleKept[0] >= 250 && circleKept[3] <= 5, `black and white kept: ${circleKept}`);
  assert.ok(circleKept[1] - circleKept[2] >= 40 && circleKept[0] - circleKept[1] >= 40 &&
    circleKept[2] - circleKept[3] >= 40, `four spread shades: ${circleKept}`);
  await page.screenshot({ path: path.join(screenshots, 'default-mend-circle.png'), fullPage: true });
  const circleMended = await mendAndCheck(page, 'Mend the greys', null, 'the circle');
  assert.equal(circleMended.seen.state, 'converted');

  // Four-grey pixel art, 3 x 3 pixels a dot, saved as a JPEG at quality 85 and cropped to a
  // size of no whole tiles.
  const art = [0, 85, 170, 255];
  const jpeg = await drawn(page, 'art.jpg', 60, 60, (canvas) => {
    const c = canvas.getContext('2d');
    const shades = [0, 85, 170, 255];
    for (let y = 0; y < 20; ++y) {
      for (let x = 0; x < 20; ++x) {
        const g = shades[(Math.floor(x / 2) + y + Math.floor((x * y) / 7)) % 4];
        c.fillStyle = `rgb(${g},${g},${g})`;
        c.fillRect(3 * x, 3 * y, 3, 3);
      }
    }
  }, 'image/jpeg', 0.85);
  await choose(page, jpeg);
  assert.match((await answer(page)).alert, /width is not a multiple of 8/);
  assert.match(await page.locator('#cause-text').textContent(), /The image has \d+ greys/);
  const jpegKept = await keptGreys(page);
  assert.equal(jpegKept.length, 4);
  [...art].reverse().forEach((g, i) => assert.ok(Math.abs(jpegKept[i] - g) <= 2, `the art's ${g}: kept ${jpegKept}`));
  await page.screenshot({ path: path.join(screenshots, 'default-mend-jpeg.png'), fullPage: true });
  await context.close();
});

test('mending the edges: cropped or padded to whole tiles, in either direction, and both causes in turn', async () => {
  const { page, context, errors } = await openPage();
  const cases = [
    { name: 'wide', width: 12, height: 8 },
    { name: 'tall', width: 8, height: 13 },
    { name: 'both', width: 20, height: 10 },
    { name: 'thin', width: 9, height: 8 },
  ];
  for (const c of cases) {
    const grey = (x, y) => fourGreys(x, y);
    const file = pngOf(`${c.name}.png`, c.width, c.height, grey);
    const picture = (width, height) => {
      const values = [];
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          values.push(x < c.width && y < c.height ? grey(x, y) : 255); // padded in the brightest
        }
      }
      return { width, height, grey: values };
    };
    await choose(page, file);
    assert.equal((await answer(page)).alert, commandLine(file).err, c.name);
    const down = (side) => side - (side % 8);
    const up = (side) => Math.ceil(side / 8) * 8;
    await mendAndCheck(page, 'Crop to whole tiles', picture(down(c.width), down(c.height)), `${c.name}, cropped`);
    if (c.name === 'thin') {
      // Counts said as words: one column.
      assert.equal(await page.locator('#mended-text').textContent(), 'Cropped to whole tiles: 9 × 8 pixels to 8 × 8, ' +
        'dropping 1 column at the right and 0 rows at the bottom.');
    }
    await page.getByRole('button', { name: 'Back to the original' }).click();
    await mendAndCheck(page, 'Pad to whole tiles', picture(up(c.width), up(c.height)), `${c.name}, padded`);
  }

  // Too narrow a picture has nothing to keep when cropped.
  await choose(page, pngOf('narrow.png', 5, 8, fourGreys));
  assert.ok(await page.getByRole('button', { name: 'Crop to whole tiles' }).isDisabled());

  // Refused for its width, then, padded, for its greys: mended twice, it converts.
  const both = levelsImage('both-causes.png', [[250, 40], [180, 40], [120, 16], [60, 16], [0, 16]]);
  const cut = pngOf('both-causes.png', 12, 8, (x, y) => both.grey[y * 16 + x]);
  await choose(page, cut);
  assert.match((await answer(page)).alert, /width is not a multiple of 8/);
  const padded = { width: 16, height: 8, grey: [] };
  for (let y = 0; y < 8; ++y) {
    for (let x = 0; x < 16; ++x) {
      padded.grey.push(x < 12 ? both.grey[y * 16 + x] : 250);
    }
  }
  const { seen } = await mendAndCheck(page, 'Pad to whole tiles', padded, 'padded');
  assert.match(seen.alert, /more than 4 colors/);
  const kept = await keptGreys(page);
  const last = await mendAndCheck(page, 'Mend the greys',
    { ...padded, grey: padded.grey.map((g) => nearest(g, kept)) }, 'padded, then its greys mended');
  assert.equal(last.seen.state, 'converted');
  assert.deepEqual(errors, []);
  await context.close();
});

// ---- Many images ----

test('many images at once: listed with their results and names, each shown when chosen, one zip of files that link together', async () => {
  const { page, context, errors } = await openPage();
  const hero = fs.readFileSync(pngOf('hero.png', 8, 8, fourGreys));
  fs.mkdirSync(path.join(scratch, 'copy'), { recursive: true });
  const files = [
    path.join(root, 'examples', 'flower.png'),
    pngOf('160x144.png', 160, 144, fourGreys),
    pngOf('strays.png', 8, 8, (x) => x * 30),
    pngOf('narrow-one.png', 12, 8, fourGreys),
    pngOf('a sprite.png', 16, 16, fourGreys),
    path.join(scratch, 'hero.png'),
    path.join(scratch, 'copy', 'hero.png'),
  ];
  fs.writeFileSync(files[6], hero);
  await page.evaluate(() => { document.body.dataset.listed = ''; });
  await page.locator('#image').setInputFiles(files);
  await page.waitForFunction((n) => document.body.dataset.listed === String(n), files.length);
  const list = page.getByRole('table', { name: 'Images' });
  const cells = async (i, column) => list.locator('tbody tr').nth(i).locator('td').nth(column);
  assert.equal(await list.locator('tbody tr').count(), files.length);
  const names = ['flower_tiles', '_160x144_tiles', 'strays_tiles', 'narrow_one_tiles', 'a_sprite_tiles', 'hero_tiles', 'hero_tiles_2'];
  const expected = files.map((file, i) => commandLine(file, names[i]));
  for (const [i, file] of files.entries()) {
    assert.equal(await (await cells(i, 0)).textContent(), path.basename(file));
    const result = await (await cells(i, 3)).textContent();
    if (expected[i].status === 0) {
      const parsed = arrayValues(expected[i].out).length / 16;
      const [across, down] = /^(\d+) × (\d+) tiles$/.exec(result).slice(1).map(Number);
      assert.equal(across * down, parsed, file);
    } else {
      assert.equal(result, expected[i].err.trim(), file);
    }
  }
  // Two images named alike: the second's array is named apart inside its file, and the list
  // says so.
  assert.match(await (await cells(6, 1)).textContent(), /Named hero_tiles_2 in its file: hero_tiles is taken\./);
  await assertAccessible(page, 'many images');
  await page.screenshot({ path: path.join(screenshots, 'many-images-clash.png'), fullPage: true });

  // The first is shown; choosing another shows it beside the list, in view.
  assert.equal((await answer(page)).text, expected[0].out);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await list.getByRole('button', { name: '160x144.png', exact: true }).click();
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, expected[1].out);
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), '_160x144_tiles');
  const shownInView = () => page.evaluate(() => {
    const box = document.getElementById('details').getBoundingClientRect();
    return box.top < window.innerHeight && box.bottom > 0;
  });
  assert.ok(await shownInView(), 'the image chosen is in view');
  await list.getByRole('button', { name: 'strays.png', exact: true }).click();
  assert.equal((await answer(page)).alert, expected[2].err);
  // A name typed for an image is the one its file uses.
  await renameIn(page, 'a sprite.png', 'sprite');
  expected[4] = commandLine(files[4], 'sprite');

  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  const members = Object.fromEntries(Object.entries(zip).map(([name, bytes]) => [name, Buffer.from(bytes).toString('utf8')]));
  // Each source, and its tiles raw, as --tiles-file writes them.
  const sources = ['_160x144_tiles', 'flower_tiles', 'hero_tiles', 'hero_tiles_2', 'sprite'];
  assert.deepEqual(Object.keys(members).sort(), sources.flatMap((name) => [`${name}.2bpp`, `${name}.c`]));
  files.forEach((file, i) => {
    if (expected[i].status === 0) {
      const name = /^const unsigned char (\w+)\[\]/.exec(expected[i].out)[1];
      assert.equal(members[`${name}.c`], expected[i].out, file);
      assert.deepEqual([...zip[`${name}.2bpp`]], arrayValues(expected[i].out), file);
    }
  });
  // On a phone, the image chosen is scrolled to.
  await page.setViewportSize({ width: 360, height: 740 });
  await list.getByRole('button', { name: 'hero.png', exact: true }).nth(1).click();
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.ok(await shownInView(), 'the image chosen is scrolled to on a phone');
  assert.deepEqual(errors, []);
  await context.close();
});

test('state a user can trust: the old result hidden while an image converts, the name of a drop, the same file read again', async () => {
  const { page, context, errors } = await openPage();
  // A first visit shows the way: the bundled flower, in one click.
  await page.getByRole('button', { name: 'Try the bundled flower' }).click();
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, commandLine(path.join(root, 'examples', 'flower.png')).out);
  // While a large image converts, nothing of the flower stays in view.
  const big = pngOf('big-noise.png', 2048, 2048, (x, y) => [255, 170, 85, 0][(x * 7 + y * 13 + ((x * y) >> 3)) % 4]);
  await page.locator('#image').setInputFiles(big);
  await page.waitForFunction(() => document.body.dataset.state === 'converting');
  const during = await page.evaluate(() => ({
    result: !document.getElementById('result').hidden,
    copied: document.getElementById('copied').textContent,
    converting: !document.getElementById('converting').hidden,
  }));
  assert.deepEqual(during, { result: false, copied: '', converting: true });
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.match(await page.locator('#file-name').textContent(), /big-noise\.png/);
  // The name follows a drop.
  await page.evaluate(async () => {
    const bytes = await (await fetch('flower.png')).arrayBuffer();
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
    drop.dataTransfer.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
    document.body.dispatchEvent(drop);
  });
  await page.waitForFunction(() => document.getElementById('file-name').textContent.includes('dropped.png'));
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), 'dropped_tiles');
  // The same file chosen again, changed meanwhile, is read again.
  const changing = pngOf('changing.png', 8, 8, fourGreys);
  await choose(page, changing);
  const first = (await answer(page)).text;
  pngOf('changing.png', 8, 8, (x, y) => fourGreys(y, x));
  await choose(page, changing);
  const second = (await answer(page)).text;
  assert.notEqual(second, first);
  assert.equal(second, commandLine(changing).out);
  assert.deepEqual(errors, []);
  await context.close();
});

// ---- The options ----

test('options: a scene through its map, 8x16 sprites, 1 bit a pixel, as the command line gives them', async () => {
  const { page, context, errors } = await openPage();
  // A 160x144 scene of repeated tiles.
  const scene = pngOf('title.png', 160, 144, (x, y) => {
    const tx = Math.floor(x / 8);
    const ty = Math.floor(y / 8);
    return ty < 10 ? (tx % 5 === 2 && ty % 4 === 1 && x % 8 > 2 && y % 8 < 3 ? 85 : 170)
      : ty < 14 ? (x % 8 === 0 || y % 8 === 0 ? 0 : 85) : ((x + y) % 4 === 0 ? 0 : 255);
  });
  await choose(page, scene);
  const plain = await previewColours(page, 160, 144);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Each distinct tile once, and a map of them').check();
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  const mapped = commandLine(scene, undefined, ['--map']);
  assert.equal((await answer(page)).text, mapped.out);
  const distinct = arrayValues(mapped.out.slice(0, mapped.out.indexOf('};'))).length / 16;
  assert.match(await page.locator('#distinct-text').textContent(), new RegExp(`^${distinct} distinct tiles of 360, numbered from 0`));
  // The scene rebuilt from its map is the picture the tiles in reading order show.
  assert.deepEqual(await previewColours(page, 160, 144), plain);
  await assertAccessible(page, 'a scene through its map');
  await page.screenshot({ path: path.join(screenshots, 'scene-through-its-map.png'), fullPage: true });
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), mapped.out, 'both arrays in NAME.c');

  // Numbered from 96, then from too high a number: the tiles past the numbers are marked.
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('First tile number').fill('96');
  await page.getByLabel('First tile number').dispatchEvent('change');
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, commandLine(scene, undefined, ['--map', '--first-tile=96']).out);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('First tile number').fill(String(256 - distinct + 1));
  await page.getByLabel('First tile number').dispatchEvent('change');
  await page.waitForFunction(() => document.body.dataset.state === 'refused');
  const tooMany = commandLine(scene, undefined, ['--map', `--first-tile=${256 - distinct + 1}`]);
  assert.equal(tooMany.status, 1);
  assert.equal((await answer(page)).alert, tooMany.err);
  assert.ok(await page.locator('#tiles-past-picture').isVisible());

  // 8x16 sprites and 1 bit a pixel, of a two-grey sprite sheet.
  await page.getByLabel('First tile number').fill('0');
  await page.getByLabel('First tile number').dispatchEvent('change');
  await page.getByLabel('Each distinct tile once, and a map of them').uncheck();
  const sheet = pngOf('sheet.png', 16, 32, (x, y) => ((x * 7 + y * 3) % 5 < 2 ? 0 : 255));
  await choose(page, sheet);
  const sheetPlain = await previewColours(page, 16, 32);
  for (const [label, args] of [['8 × 16 sprites', ['--sprites=8x16']], ['1 bit per pixel (two colours)', ['--sprites=8x16', '--1bpp']]]) {
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await page.getByLabel(label).check();
    await page.waitForFunction(() => document.body.dataset.state === 'converted');
    assert.equal((await answer(page)).text, commandLine(sheet, undefined, args).out, label);
    // At 1 bit a pixel, GBDK's default colours draw 1 black on 0 white.
    const expected = args.includes('--1bpp') ? sheetPlain.colours.map((c) => (c === 1 ? 3 : c)) : sheetPlain.colours;
    assert.deepEqual((await previewColours(page, 16, 32)).colours, expected, `${label}: drawn as the Game Boy shows it`);
  }
  // Four greys at 1 bit a pixel: refused, two kept by default. A new image takes none of the
  // last image's options: they are ticked again.
  await choose(page, pngOf('four.png', 16, 16, fourGreys));
  assert.ok(!(await page.getByLabel('8 × 16 sprites').isChecked()));
  await page.getByLabel('8 × 16 sprites').check();
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('1 bit per pixel (two colours)').check();
  await page.waitForFunction(() => document.body.dataset.state === 'refused');
  assert.equal((await answer(page)).alert, commandLine(path.join(scratch, 'four.png'), undefined, ['--sprites=8x16', '--1bpp']).err);
  assert.equal((await keptGreys(page)).length, 2);
  assert.deepEqual(errors, []);
  await context.close();
});

test('many images with maps: every array and every map named apart, as the command line would name them', async () => {
  const { page, context, errors } = await openPage();
  await page.getByLabel('Each distinct tile once, and a map of them').check();
  const files = [pngOf('first.png', 16, 8, fourGreys), pngOf('second.png', 8, 8, fourGreys)];
  await page.evaluate(() => { document.body.dataset.listed = ''; });
  await page.locator('#image').setInputFiles(files);
  await page.waitForFunction(() => document.body.dataset.listed === '2');
  const list = page.getByRole('table', { name: 'Images' });
  await renameIn(page, 'first.png', 'title_tiles');
  await renameIn(page, 'second.png', 'title');
  // Both maps would be title_map: the later one is named apart in its file.
  const note = list.locator('tbody tr').nth(1).locator('.clash');
  await page.waitForFunction((row) => row.textContent.includes('Its map named'), await note.elementHandle());
  assert.equal(await note.textContent(), 'Its map named title_map_2: title_map is taken.');
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  const members = Object.fromEntries(Object.entries(zip).filter(([name]) => name.endsWith('.c'))
    .map(([name, bytes]) => [name, Buffer.from(bytes).toString('utf8')]));
  assert.deepEqual(members, {
    'title_tiles.c': commandLine(files[0], 'title_tiles', ['--map']).out,
    'title.c': commandLine(files[1], 'title', ['--map=title_map_2']).out,
  });
  assert.deepEqual(Object.keys(zip).filter((name) => !name.endsWith('.c')).sort(),
    ['title.2bpp', 'title.tilemap', 'title_tiles.2bpp', 'title_tiles.tilemap']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a header too: shown, downloaded and zipped beside the source, as the command line writes them', async () => {
  const { page, context, errors } = await openPage();
  const file = pngOf('title.png', 24, 16, fourGreys);
  await choose(page, file);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('A header too (NAME.h): the arrays\' declarations and counts').check();
  await page.waitForFunction(() => !document.getElementById('header-part').hidden);
  // The command line's own, written in a folder of its own.
  const folder = fs.mkdtempSync(path.join(scratch, 'header-'));
  const run = spawnSync(pindrel, ['--header=title_tiles.h', '--', path.basename(file)], { cwd: path.dirname(file), env: {} });
  assert.equal(run.status, 0, run.stderr.toString());
  fs.renameSync(path.join(path.dirname(file), 'title_tiles.h'), path.join(folder, 'title_tiles.h'));
  const header = fs.readFileSync(path.join(folder, 'title_tiles.h'), 'utf8');
  assert.match(header, /#define TITLE_TILES_COUNT 6\n/);
  assert.equal(await page.getByLabel('Header', { exact: true }).inputValue(), header);
  assert.equal(await page.getByLabel('C array', { exact: true }).inputValue(), run.stdout.toString());
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  await page.getByRole('button', { name: 'Download', exact: true }).click();
  for (let wait = 0; downloads.length < 2 && wait < 50; ++wait) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual(downloads.map((d) => d.suggestedFilename()).sort(), ['title_tiles.c', 'title_tiles.h']);
  const saved = downloads.find((d) => d.suggestedFilename() === 'title_tiles.h');
  assert.equal(fs.readFileSync(await saved.path(), 'utf8'), header);
  await assertAccessible(page, 'a header too');
  assert.deepEqual(errors, []);
  await context.close();
});
