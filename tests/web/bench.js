// How quick the web page is, in Debian's Chromium, headless, once it has loaded: from choosing
// an image to its preview drawn, median of ROUNDS, for a 160x144 screen and a 1024x1024 image.
//   SITE=folder IMAGES=folder [ROUNDS=11] node tests/web/bench.js
'use strict';
const path = require('node:path');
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
  await browser.close();
  server.close();
}

main();
