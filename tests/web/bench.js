// How quick the web page is, in Debian's Chromium, headless, once it has loaded, median of
// ROUNDS: from choosing an image to its preview drawn, for a 160x144 screen and a 1024x1024
// image; from pressing "Mend the greys" on a 160x144 screen of six greys to the mended
// preview drawn; and from choosing 50 images of 160x144 to all of them converted and listed.
//   SITE=folder IMAGES=folder [ROUNDS=11] node tests/web/bench.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const { serve } = require('./serve.js');

const rounds = Number(process.env.ROUNDS || 11);

async function main() {
  const { server, url } = await serve(process.env.SITE);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  console.log('image                      median      min      max');
  for (const image of ['screen-160x144.png', 'blocky-1024.png']) {
    const file = path.join(process.env.IMAGES, image);
    const times = [];
    for (let round = 0; round <= rounds; ++round) {
      // The time is the page's own: from the file's choice to the preview drawn.
      await page.evaluate(() => {
        document.body.dataset.state = 'waiting';
        window.chosenAt = null;
        document.getElementById('image').value = ''; // the same file again is a new choice
        document.getElementById('image').addEventListener('change', () => {
          window.chosenAt = performance.now();
        }, { once: true, capture: true });
      });
      await page.setInputFiles('#image', file);
      await page.waitForFunction(() => document.body.dataset.state === 'converted');
      const took = await page.evaluate(() => new Promise((resolve) => {
        // The preview is drawn once the next frame has been painted.
        requestAnimationFrame(() => resolve(performance.now() - window.chosenAt));
      }));
      if (round > 0) { // the first one compiles the modules
        times.push(took);
      }
    }
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    console.log(`${image.padEnd(24)} ${median.toFixed(1).padStart(8)} ms ${times[0].toFixed(1).padStart(8)} ${times.at(-1).toFixed(1).padStart(8)}`);
  }
  // The mended preview: a 160x144 screen with two stray greys.
  const strays = path.join(process.env.IMAGES, 'screen-160x144-strays.png');
  if (!fs.existsSync(strays)) {
    const { greys, width, height } = readBenchImage(path.join(process.env.IMAGES, 'screen-160x144.png'));
    greys[5] = 171;
    greys[width * 100 + 7] = 84;
    writeGreyPng(strays, width, height, greys);
  }
  const mendTimes = [];
  for (let round = 0; round <= rounds; ++round) {
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; document.getElementById('image').value = ''; });
    await page.setInputFiles('#image', strays);
    await page.waitForFunction(() => document.body.dataset.state === 'refused');
    const took = await page.evaluate(() => new Promise((resolve) => {
      const start = performance.now();
      document.body.dataset.state = 'waiting';
      document.getElementById('mend-greys').click();
      const check = () => (document.body.dataset.state === 'converted'
        ? requestAnimationFrame(() => resolve(performance.now() - start))
        : setTimeout(check, 1));
      check();
    }));
    if (round > 0) {
      mendTimes.push(took);
    }
  }
  report('mend 160x144', mendTimes);

  // 50 screens at once.
  const many = [];
  fs.mkdirSync(path.join(process.env.IMAGES, 'many'), { recursive: true });
  for (let i = 0; i < 50; ++i) {
    const file = path.join(process.env.IMAGES, 'many', `screen-${i}.png`);
    if (!fs.existsSync(file)) {
      fs.copyFileSync(path.join(process.env.IMAGES, 'screen-160x144.png'), file);
    }
    many.push(file);
  }
  const manyTimes = [];
  for (let round = 0; round <= Math.min(rounds, 5); ++round) {
    await page.evaluate(() => {
      document.body.dataset.listed = '';
      document.getElementById('image').value = '';
      document.getElementById('image').addEventListener('change', () => {
        window.chosenAt = performance.now();
      }, { once: true, capture: true });
    });
    await page.setInputFiles('#image', many);
    await page.waitForFunction(() => document.body.dataset.listed === '50');
    const took = await page.evaluate(() => performance.now() - window.chosenAt);
    if (round > 0) {
      manyTimes.push(took);
    }
  }
  report('50 x 160x144', manyTimes);
  await browser.close();
  server.close();
}

function report(what, times) {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${what.padEnd(24)} ${median.toFixed(1).padStart(8)} ms ${times[0].toFixed(1).padStart(8)} ${times.at(-1).toFixed(1).padStart(8)}`);
}

// The grey values of a benchmark image (8-bit grey PNG, as make_bench_image writes it).
function readBenchImage(file) {
  const bytes = fs.readFileSync(file);
  const data = [];
  let width = 0;
  let height = 0;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IHDR') {
      width = bytes.readUInt32BE(at + 8);
      height = bytes.readUInt32BE(at + 12);
    } else if (type === 'IDAT') {
      data.push(bytes.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const greys = new Uint8Array(width * height);
  // Undo the rows' filters: none, sub, up, average or Paeth, one byte a pixel.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const value = raw[y * (width + 1) + 1 + x];
      const a = x > 0 ? greys[y * width + x - 1] : 0;
      const b = y > 0 ? greys[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? greys[(y - 1) * width + x - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      greys[y * width + x] = (value + predicted) & 255;
    }
  }
  return { greys, width, height };
}

function writeGreyPng(file, width, height, greys) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  const rows = [];
  for (let y = 0; y < height; ++y) {
    rows.push(Buffer.from([0]), Buffer.from(greys.subarray(y * width, (y + 1) * width)));
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]));
}

main();
