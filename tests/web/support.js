// What the page's tests in Chromium share: the browser and the sites, served from the loopback
// (started before a file's tests and closed after them), the native tool's answer to compare
// with, images made for a test, and the ways a test drives the page and reads it.
//   SITES=folder of site/, site-unchecked/, site-box/  PINDREL=native tool  SCREENSHOTS=folder
'use strict';
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { chromium } = require('playwright-core');
const { greyPng, readGreyPng } = require('./png.js');
const { serve } = require('./serve.js');

const root = path.join(__dirname, '..', '..');
const fixtures = path.join(root, 'tests', 'fixtures');
const sites = process.env.SITES;
const pindrel = process.env.PINDREL;
const screenshots = process.env.SCREENSHOTS;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pindrel-web-'));
const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];

// The native tool's answer for the same image, name and options.
function commandLine(file, name, options = []) {
  // The page names a file by its name alone, as `pindrel NAME` does in the file's folder.
  const base = path.basename(file);
  const args = [...options, ...(options.length > 0 ? ['--'] : []), ...(name === undefined ? [base] : [base, name])];
  const run = spawnSync(pindrel, args, { cwd: path.dirname(file) });
  return { status: run.status, out: run.stdout.toString('utf8'), err: run.stderr.toString('utf8') };
}

// What the page says where the command line cannot open a file: the page read it, and hands its
// bytes over, so they are not an image.
function handed(message) {
  return message.replace('(;^_^) Oopsie! Unable to open file -> ', '(;^_^) Oopsie! Not an image pindrel can decode -> ');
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

// Empties the list, then chooses the file with the labelled input and waits for the page's
// answer.
async function choose(page, file) {
  if (await page.locator('#remove-all').isVisible()) {
    await page.locator('#remove-all').click();
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
  }
  await add(page, file);
}

// Adds the files to the list and waits for the page's answer to the first.
async function add(page, files) {
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.locator('#image').setInputFiles(files);
  await page.waitForFunction(() => ['converted', 'refused', 'misused', 'misnamed'].includes(document.body.dataset.state));
}

// No accessibility check of axe-core fails on the page as it stands (run through the browser's
// own evaluation, which the page's policy does not cover).
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
async function assertAccessible(page, what) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    await page.evaluate(axeSource);
  }
  const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], what);
}

// The greys kept, as the histogram has them, brightest first.
async function keptGreys(page) {
  return (await page.locator('#histogram [role="option"][aria-selected="true"]')
    .evaluateAll((options) => options.map((o) => Number(o.dataset.grey)))).sort((a, b) => b - a);
}

async function answer(page) {
  const state = await page.evaluate(() => document.body.dataset.state);
  return {
    state,
    alert: await page.getByRole('alert').textContent(),
    text: state === 'converted' ? await page.getByLabel('C array', { exact: true }).inputValue() : '',
  };
}

// Every pixel of the picture as the Game Boy shows it, as colour numbers, sampled at the middle
// of each square.
async function previewColours(page, width, height, id = 'after') {
  await drawn(page);
  return page.evaluate(([w, h, palette, canvasId]) => {
    const canvas = document.getElementById(canvasId);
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
  }, [width, height, shades, id]);
}

// Once the pictures the page draws in tasks of their own are drawn: a frame on, nothing waiting.
async function drawn(page) {
  await page.evaluate(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));
  await page.waitForFunction(() => document.body.dataset.state !== 'drawing');
}

// The RGB of pixels of a canvas drawn a pixel a pixel, at (x, y) each, once drawn.
async function canvasPixels(page, id, points) {
  await drawn(page);
  return page.evaluate(([canvasId, at]) => {
    const canvas = document.getElementById(canvasId);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return at.map(([x, y]) => [...data.subarray((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 4)]);
  }, [id, points]);
}

// A PNG of `width` x `height` pixels, grey(x, y) each.
function pngOf(file, width, height, grey) {
  const rows = [];
  for (let y = 0; y < height; ++y) {
    rows.push(Array.from({ length: width }, (_, x) => grey(x, y)));
  }
  return png(file, rows);
}

// The states in which the page has answered, and `act` done with the page's next answer waited
// for.
const settled = ['converted', 'refused', 'misused', 'misnamed'];
async function answered(page, act) {
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await act();
  await page.waitForFunction((states) => states.includes(document.body.dataset.state), settled);
}

// A PNG of 2, 3 or 4 samples a pixel: pixel(x, y) gives [grey, alpha], [r, g, b] or
// [r, g, b, a].
function samplesPng(file, width, height, pixel) {
  const channels = pixel(0, 0).length;
  const bytes = new Uint8Array(width * height * channels);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      bytes.set(pixel(x, y), (y * width + x) * channels);
    }
  }
  const at = path.join(scratch, file);
  fs.writeFileSync(at, greyPng(width, height, bytes, channels));
  return at;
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

// Shows the image of the list by its file's name, and names its array, in the one place a name
// is edited.
async function renameIn(page, fileName, name) {
  await page.getByRole('table', { name: 'Images' }).getByRole('button', { name: fileName, exact: true }).click();
  await page.waitForFunction((file) => document.getElementById('shown-name').textContent === file, fileName);
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
  await page.getByLabel('Array name', { exact: true }).fill(name);
  await page.waitForFunction(() => ['converted', 'refused', 'misnamed', 'misused'].includes(document.body.dataset.state));
}

module.exports = {
  root, fixtures, sites, pindrel, screenshots, scratch, shades, servers, browser: () => browser,
  commandLine, handed, png, pngOf, samplesPng, fourGreys, readPagePng, arrayValues, colourNumbers, openPage, choose, add,
  assertAccessible, keptGreys, answer, answered, previewColours, canvasPixels, renameIn,
};
