// The web page in Debian's Chromium, headless, served from the loopback: it gives the command
// line's exact text, message and outcome for every image, draws what the array holds, and
// shows why a picture is refused. Screenshots of a conversion and of each refusal are kept in
// SCREENSHOTS.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
//   node --test tests/web/
'use strict';
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { chromium } = require('playwright-core');
const fflate = require('fflate');
const { greyPng, readGreyPng } = require('./png.js');
const { serve } = require('./serve.js');

const root = path.join(__dirname, '..', '..');
const fixtures = path.join(root, 'tests', 'fixtures');
const sites = process.env.SITES;
const pindrel = process.env.PINDREL;
const screenshots = process.env.SCREENSHOTS;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pindrel-web-'));
const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];

// The native tool's answer for the same image and name.
function commandLine(file, name) {
  // The page names a file by its name alone, as `pindrel NAME` does in the file's folder.
  const base = path.basename(file);
  const args = name === undefined ? [base] : [base, name];
  const run = spawnSync(pindrel, args, { cwd: path.dirname(file) });
  return { status: run.status, out: run.stdout.toString('utf8'), err: run.stderr.toString('utf8') };
}

// A PNG of 8-bit greys, rows of values.
function png(file, rows) {
  const at = path.join(scratch, file);
  fs.writeFileSync(at, greyPng(rows[0].length, rows.length, Uint8Array.from(rows.flat())));
  return at;
}

// The array's values, after its declaration line (whose name may hold anything, "0x" too).
function arrayValues(text) {
  return [...text.slice(text.indexOf('\n')).matchAll(/0x([0-9A-F]{2})/g)].map((m) => parseInt(m[1], 16));
}

// The colour numbers that the array's tiles hold.
function colourNumbers(text, width, height) {
  const values = arrayValues(text);
  const colours = [];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const tile = Math.floor(y / 8) * (width / 8) + Math.floor(x / 8);
      const low = values[tile * 16 + 2 * (y % 8)];
      const high = values[tile * 16 + 2 * (y % 8) + 1];
      const bit = 7 - (x % 8);
      colours.push(((low >> bit) & 1) | (((high >> bit) & 1) << 1));
    }
  }
  return colours;
}

let browser;
const servers = {};

test.before(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  for (const name of ['site', 'site-unchecked', 'site-box']) {
    servers[name] = await serve(path.join(sites, name));
  }
  fs.mkdirSync(screenshots, { recursive: true });
});

test.after(async () => {
  await browser.close();
  for (const { server } of Object.values(servers)) {
    server.close();
  }
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function openPage(site = 'site', options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(servers[site].url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return { page, context, errors };
}

// Chooses the file with the labelled input and waits for the page's answer.
async function choose(page, file) {
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Image', { exact: true }).setInputFiles(file);
  await page.waitForFunction(() => ['converted', 'refused'].includes(document.body.dataset.state));
}

async function answer(page) {
  const state = await page.evaluate(() => document.body.dataset.state);
  return {
    state,
    alert: await page.getByRole('alert').textContent(),
    text: state === 'converted' ? await page.getByLabel('C array', { exact: true }).inputValue() : '',
  };
}

// Every pixel of the preview canvas, as colour numbers, sampled at the middle of each square.
async function previewColours(page, width, height) {
  return page.evaluate(([w, h, palette]) => {
    const canvas = document.getElementById('preview');
    const scale = canvas.width / w;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = [];
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const at = ((y * scale + Math.floor(scale / 2)) * canvas.width + x * scale + Math.floor(scale / 2)) * 4;
        colours.push(palette.findIndex(([r, g, b]) => data[at] === r && data[at + 1] === g && data[at + 2] === b));
      }
    }
    return { colours, scale, canvasWidth: canvas.width, canvasHeight: canvas.height };
  }, [width, height, shades]);
}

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
  await page.getByLabel('Show the 8 × 8 grid').check();
  await page.screenshot({ path: path.join(screenshots, 'conversion.png'), fullPage: true });

  await page.getByRole('button', { name: 'Copy' }).click();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download' }).click()]);
  assert.equal(download.suggestedFilename(), 'flower_tiles.c');
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), expected);
  await context.close();
});

test('editing the name changes the text as the command line would', async () => {
  const { page, context } = await openPage();
  const file = path.join(root, 'examples', 'flower.png');
  await choose(page, file);
  for (const name of ['sprite', 'my tiles', 'ünïcode']) {
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await page.getByLabel('Array name', { exact: true }).fill(name);
    await page.waitForFunction(() => document.body.dataset.state === 'converted');
    assert.equal(await page.getByLabel('C array', { exact: true }).inputValue(), commandLine(file, name).out, name);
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
    { name: 'strays', file: png('strays.png', rows), levels: 6, ticked: ['grey 171: 1 pixel', 'grey 84: 2 pixels'] },
    { name: 'width', file: png('width.png', rows.slice(0, 8).map((r) => r.slice(0, 12))), marked: 'width is 12 pixels: 4 beyond' },
    { name: 'height', file: png('height.png', rows.slice(0, 13).map((r) => r.slice(0, 8))), marked: 'height is 13 pixels: 5 beyond' },
    { name: 'damaged', file: path.join(fixtures, 'decoder-faults', 'truncated-rle.hdr') },
  ];
  for (const c of cases) {
    await choose(page, c.file);
    const seen = await answer(page);
    assert.equal(seen.state, 'refused', c.name);
    assert.equal(seen.alert, commandLine(c.file).err, c.name);
    const causeShown = await page.locator('#cause').isVisible();
    if (c.levels) {
      assert.match(await page.locator('#cause-text').textContent(), new RegExp(`has ${c.levels} grey levels`));
      const ticked = await page.locator('#level-list label').filter({ has: page.locator('input:checked') }).allTextContents();
      assert.deepEqual(ticked.map((t) => t.trim()), c.ticked);
      // The strays' pixels are the marked ones.
      const marked = await page.evaluate(() => {
        const canvas = document.getElementById('cause-picture');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let count = 0;
        for (let at = 0; at < data.length; at += 4) {
          count += data[at] === 230 && data[at + 1] === 20 && data[at + 2] === 120;
        }
        return count / ((canvas.width / 24) ** 2);
      });
      assert.equal(marked, 3);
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
  assert.equal((await answer(page)).alert, commandLine(damaged).err);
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
    assert.equal((await answer(page)).alert, commandLine(file).err);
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
  assert.equal(await page.evaluate(() => document.activeElement.id), 'name');
  await choose(page, path.join(root, 'examples', 'flower.png'));
  assert.ok(await page.getByRole('img', { name: 'Tile preview' }).isVisible());
  await page.setViewportSize({ width: 360, height: 740 });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
  assert.equal(overflow, false, 'no sideways scrolling on a phone');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.screenshot({ path: path.join(screenshots, 'conversion-dark-phone.png'), fullPage: true });
  await context.close();
});

// ---- Names, refusals and what the page holds ----

// A PNG of `width` x `height` pixels, grey(x, y) each.
function pngOf(file, width, height, grey) {
  const rows = [];
  for (let y = 0; y < height; ++y) {
    rows.push(Array.from({ length: width }, (_, x) => grey(x, y)));
  }
  return png(file, rows);
}

// The pattern of the command-line tests: four greys, every tile and row different.
const fourGreys = (x, y) => [255, 170, 85, 0][(Math.floor(x / 2) + y + Math.floor((x * y) / 7)) % 4];

// The page's PNG, read back: 8-bit grey, not interlaced, rows unfiltered; its size and greys.
function readPagePng(bytes) {
  const { width, height, fields, filters, greys } = readGreyPng(bytes);
  assert.deepEqual(fields, [8, 0, 0, 0, 0], '8-bit grey, not interlaced');
  assert.ok(filters.every((f) => f === 0), 'rows unfiltered');
  return { width, height, grey: [...greys] };
}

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
    assert.deepEqual((await legendRows(page)).map((row) => row.slice(0, row.length - 4)),
      ['2550', '1701', '852', '03'], name);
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

test('the name follows the image shown, refused or not; an empty name downloads as the tool names the file', async () => {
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
  const flower = path.join(root, 'examples', 'flower.png');
  await choose(page, flower);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Array name', { exact: true }).fill('');
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, commandLine(flower, '').out);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download', exact: true }).click()]);
  assert.equal(download.suggestedFilename(), 'flower_tiles.c');
  await context.close();
});

test('a refusal\'s picture: unmarked greys in one colour, darker darker; the marked in the mark colour', async () => {
  const { page, context } = await openPage();
  const bands = [0, 64, 128, 192, 255];
  const file = pngOf('bands.png', 40, 16, (x) => bands[Math.floor(x / 8)]);
  await choose(page, file);
  await page.locator('#level-list input[value="64"]').check(); // marked too
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('cause-picture');
    const scale = canvas.width / 40;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return [0, 1, 2, 3, 4].map((band) => {
      const at = (Math.floor(8 * scale) * canvas.width + Math.floor((band * 8 + 4) * scale)) * 4;
      return [data[at], data[at + 1], data[at + 2]];
    });
  });
  const mark = [230, 20, 120];
  // The rarest first: all five bands are of 128 pixels, the brightest kept on a tie.
  const ticked = await page.locator('#level-list input:checked').evaluateAll((boxes) => boxes.map((b) => Number(b.value)));
  assert.deepEqual(ticked.sort((a, b) => a - b), [0, 64]);
  assert.deepEqual(colours[0], mark);
  assert.deepEqual(colours[1], mark);
  const unmarked = colours.slice(2);
  for (const [r, g, b] of unmarked) {
    assert.ok(r === g && b >= r, `one colour: ${r}, ${g}, ${b}`);
  }
  assert.ok(unmarked[0][0] < unmarked[1][0] && unmarked[1][0] < unmarked[2][0], 'darker greys darker');
  assert.ok(unmarked[2][0] > 200, 'white drawn light');
  await context.close();
});

test('a photo\'s refusal: at most 16 level controls, the rest summed up, within three phone screens', async () => {
  const { page, context } = await openPage('site', { viewport: { width: 360, height: 740 } });
  // 218 greys, a smooth field with noise, as a photo's are.
  let seed = 7;
  const noise = () => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) % 7) - 3;
  const file = pngOf('photo.png', 320, 240, (x, y) => Math.max(20, Math.min(237, Math.round(20 + (x + y) * 217 / 558) + noise())));
  await choose(page, file);
  assert.equal((await answer(page)).alert, commandLine(file).err);
  assert.match(await page.locator('#cause-text').textContent(), /^The image has 218 grey levels/);
  const controls = await page.locator('#level-list input').count();
  assert.equal(controls, 16);
  const kept = await page.locator('#level-list input:not(:checked)').count();
  assert.equal(kept, 4);
  assert.match(await page.locator('#level-rest').textContent(), /^And 202 more levels, [\d,]+ pixels, mended away\.$/);
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  assert.ok(height <= 3 * 740, `the page is ${height} px tall`);
  await page.screenshot({ path: path.join(screenshots, 'refusal-photo-phone.png'), fullPage: true });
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
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url.replace('0.0.0.0', address.address));
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.equal(await page.evaluate(() => window.isSecureContext || navigator.clipboard !== undefined), false);
  await choose(page, path.join(root, 'examples', 'flower.png'));
  await page.getByRole('button', { name: 'Copy' }).click();
  assert.match(await page.getByRole('status').textContent(), /^(Copied\.|This page cannot reach the clipboard here)/);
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
  const context = await browser.newContext();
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
    getComputedStyle(document.getElementById('preview')).borderTopColor]);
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
    page.getByRole('button', { name: 'Download image' }).click()]);
  // Named as the image it mends, with .png: kept apart from it here.
  fs.mkdirSync(path.join(scratch, 'mended'), { recursive: true });
  const mended = path.join(scratch, 'mended', download.suggestedFilename());
  await download.saveAs(mended);
  const read = readPagePng(fs.readFileSync(mended));
  assert.deepEqual(read, expected, what);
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

test('mending the greys: the four most common kept, ties to the brighter, or the levels chosen', async () => {
  const { page, context, errors } = await openPage();
  // 120, 60 and 0 tie for the fourth place: the brighter are kept. Grey 150 lies as far from
  // 120 as from 180: it goes to the brighter.
  const image = levelsImage('tie.png', [[250, 40], [180, 39], [150, 1], [120, 16], [60, 16], [0, 16]]);
  await choose(page, image.file);
  assert.equal((await answer(page)).state, 'refused');
  const kept = [250, 180, 120, 60];
  assert.deepEqual(await page.locator('#level-list input:not(:checked)').evaluateAll((b) => b.map((x) => Number(x.value))).then((v) => v.sort((a, b) => b - a)), kept);
  const { seen } = await mendAndCheck(page, 'Mend the greys',
    { width: 16, height: 8, grey: image.grey.map((g) => nearest(g, kept)) }, 'the four most common');
  assert.equal(seen.state, 'converted');
  assert.match(await page.locator('#mended-text').textContent(), /^Mended the greys: kept 250, 180, 120, 60; moved grey 150 to 180 \(1 pixel\), grey 0 to 60 \(16 pixels\)\.$/);
  await page.screenshot({ path: path.join(screenshots, 'mended.png'), fullPage: true });

  // The original, its refusal and its picture, are still there; another choice of levels.
  await page.getByRole('button', { name: 'Back to the original' }).click();
  assert.equal((await answer(page)).alert, commandLine(image.file).err);
  assert.ok(await page.locator('#cause-picture').isVisible());
  await page.locator('#level-list input[value="0"]').uncheck();
  await page.locator('#level-list input[value="60"]').check();
  const chosen = [250, 180, 120, 0];
  await mendAndCheck(page, 'Mend the greys',
    { width: 16, height: 8, grey: image.grey.map((g) => nearest(g, chosen)) }, 'the levels chosen');
  // Five kept do not fit: the button says so.
  await page.getByRole('button', { name: 'Back to the original' }).click();
  await page.locator('#level-list input[value="0"]').uncheck();
  assert.ok(await page.getByRole('button', { name: 'Mend the greys' }).isDisabled());
  assert.deepEqual(errors, []);
  await context.close();
});

test('mending the edges: cropped or padded to whole tiles, in either direction, and both causes in turn', async () => {
  const { page, context, errors } = await openPage();
  const cases = [
    { name: 'wide', width: 12, height: 8 },
    { name: 'tall', width: 8, height: 13 },
    { name: 'both', width: 20, height: 10 },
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
  const kept = await page.locator('#level-list input:not(:checked)').evaluateAll((b) => b.map((x) => Number(x.value)));
  const last = await mendAndCheck(page, 'Mend the greys',
    { ...padded, grey: padded.grey.map((g) => nearest(g, kept)) }, 'padded, then its greys mended');
  assert.equal(last.seen.state, 'converted');
  assert.deepEqual(errors, []);
  await context.close();
});

// ---- Many images ----

test('many images at once: listed with their results, each shown when chosen, one zip of their arrays', async () => {
  const { page, context, errors } = await openPage();
  const files = [
    path.join(root, 'examples', 'flower.png'),
    pngOf('160x144.png', 160, 144, fourGreys),
    pngOf('strays.png', 8, 8, (x) => x * 30),
    pngOf('narrow-one.png', 12, 8, fourGreys),
    pngOf('a sprite.png', 16, 16, fourGreys),
  ];
  await page.evaluate(() => { document.body.dataset.listed = ''; });
  await page.getByLabel('Image', { exact: true }).setInputFiles(files);
  await page.waitForFunction((n) => document.body.dataset.listed === String(n), files.length);
  const list = page.getByRole('table', { name: 'Images' });
  const rows = await list.locator('tbody tr').allInnerTexts();
  assert.equal(rows.length, files.length);
  const expected = files.map((file) => commandLine(file));
  rows.forEach((row, i) => {
    const [name, result] = row.split('\t');
    assert.equal(name, path.basename(files[i]));
    if (expected[i].status === 0) {
      const parsed = arrayValues(expected[i].out).length / 16;
      const [across, down] = /^(\d+) × (\d+) tiles$/.exec(result).slice(1).map(Number);
      assert.equal(across * down, parsed, name);
    } else {
      assert.equal(result, expected[i].err.trim(), name);
    }
  });
  // The first is shown; choosing another shows it as one image alone is shown.
  assert.equal((await answer(page)).text, expected[0].out);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await list.getByRole('button', { name: '160x144.png' }).click();
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  assert.equal((await answer(page)).text, expected[1].out);
  assert.equal(await page.getByLabel('Array name', { exact: true }).inputValue(), '_160x144_tiles');
  await list.getByRole('button', { name: 'strays.png' }).click();
  assert.equal((await answer(page)).alert, expected[2].err);

  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download all' }).click()]);
  const zip = fflate.unzipSync(new Uint8Array(fs.readFileSync(await download.path())));
  const members = Object.fromEntries(Object.entries(zip).map(([name, bytes]) => [name, Buffer.from(bytes).toString('utf8')]));
  assert.deepEqual(Object.keys(members).sort(), ['_160x144_tiles.c', 'a_sprite_tiles.c', 'flower_tiles.c']);
  files.forEach((file, i) => {
    if (expected[i].status === 0) {
      const name = /^const unsigned char (\w+)\[\]/.exec(expected[i].out)[1];
      assert.equal(members[`${name}.c`], expected[i].out, file);
    }
  });
  await page.screenshot({ path: path.join(screenshots, 'many-images.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await context.close();
});
