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
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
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
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32 ? zlib.crc32(body) : crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(rows[0].length, 0);
  header.writeUInt32BE(rows.length, 4);
  header[8] = 8;
  const raw = Buffer.concat(rows.map((row) => Buffer.from([0, ...row])));
  const bytes = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
  const at = path.join(scratch, file);
  fs.writeFileSync(at, bytes);
  return at;
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) {
      crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// The colour numbers that the array's tiles hold.
function colourNumbers(text, width, height) {
  const values = [...text.matchAll(/0x([0-9A-F]{2})/g)].map((m) => parseInt(m[1], 16));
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
