// How quick the web page is, in Debian's Chromium, headless, once it has loaded, median of
// ROUNDS: from choosing an image to its preview drawn, for a 160x144 screen and a 1024x1024
// image; the default mend of a 160x144 screen of 40 greys (the greys that lose least, and the
// picture mended to them); from a grey chosen in the histogram to the mended preview drawn;
// from pressing "Mend the greys" on a 160x144 screen of six greys to the converted preview
// drawn; from choosing 50 images of 160x144 to all of them converted and listed; and, on the
// 1024x1024 image, one step of a zoom by the wheel and of the split's handle dragged (the
// page's work and the layout that follows, per step); a 160x144 colour screen to its preview,
// and the colour mend of a 160x144 picture; the longest task of the page while a 1024x1024 colour
// map is converted and drawn. The list is emptied before each choice.
//   SITE=folder IMAGES=folder [ROUNDS=11] node tests/web/bench.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { greyPng, readGreyPng } = require('./png.js');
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
  // Each choice starts a list of its own: emptied first.
  const emptyList = () => page.evaluate(() => {
    if (!document.getElementById('list').hidden) {
      document.getElementById('remove-all').click();
    }
  });
  console.log('image                      median      min      max');
  for (const image of ['screen-160x144.png', 'blocky-1024.png']) {
    const file = path.join(process.env.IMAGES, image);
    const times = [];
    for (let round = 0; round <= rounds; ++round) {
      await emptyList();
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
    const { greys, width, height } = readGreyPng(fs.readFileSync(path.join(process.env.IMAGES, 'screen-160x144.png')));
    greys[5] = 171;
    greys[width * 100 + 7] = 84;
    fs.writeFileSync(strays, greyPng(width, height, greys));
  }
  // A 160x144 screen of 40 greys: the default mend, and the preview following a choice.
  const screen = readGreyPng(fs.readFileSync(path.join(process.env.IMAGES, 'screen-160x144.png')));
  const forty = Uint8Array.from(screen.greys, (g, p) => Math.min(255, g + (p * 7919) % 40));
  const fortyFile = path.join(process.env.IMAGES, 'screen-160x144-40-greys.png');
  fs.writeFileSync(fortyFile, greyPng(160, 144, forty));
  const defaultTimes = [];
  const choiceTimes = [];
  for (let round = 0; round <= rounds; ++round) {
    defaultTimes.push(await page.evaluate(async (greys) => {
      const mend = await import('./mend.js');
      const picture = { width: 160, height: 144, grey: Uint8Array.from(greys) };
      const start = performance.now();
      mend.mendGreys(picture, mend.bestKept(mend.greyLevels(picture)));
      return performance.now() - start;
    }, [...forty]));
    await emptyList();
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await page.setInputFiles('#image', fortyFile);
    await page.waitForFunction(() => document.body.dataset.state === 'refused');
    choiceTimes.push(await page.evaluate(() => new Promise((resolve) => {
      const start = performance.now();
      document.querySelector('#histogram [aria-selected="false"]').click();
      requestAnimationFrame(() => resolve(performance.now() - start));
    })));
  }
  report('default mend, 40 greys', defaultTimes.slice(1));
  report('preview after a choice', choiceTimes.slice(1));

  const mendTimes = [];
  for (let round = 0; round <= rounds; ++round) {
    await emptyList();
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
    await emptyList();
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

  // Colour: a 160x144 colour screen chosen with the Game Boy Color ticked for the next image,
  // to its preview drawn; and the colour mend of a 160x144 picture of many colours a tile, as
  // the page's worker makes it.
  const colourFile = path.join(process.env.IMAGES, 'colour-160x144.png');
  const colourPixels = new Uint8Array(160 * 144 * 3);
  for (let p = 0; p < 160 * 144; ++p) {
    const x = p % 160;
    const y = Math.floor(p / 160);
    const band = [[96, 160, 248], [136, 192, 248], [248, 248, 248], [32, 160, 64], [16, 96, 32], [120, 72, 32]];
    colourPixels.set(band[(Math.floor(y / 24) + ((x + y) % 3 === 0 ? 1 : 0)) % band.length], 3 * p);
  }
  fs.writeFileSync(colourFile, greyPng(160, 144, colourPixels, 3));
  await emptyList();
  await page.evaluate(() => document.getElementById('option-cgb').click());
  const colourTimes = [];
  for (let round = 0; round <= rounds; ++round) {
    await emptyList();
    await page.evaluate(() => {
      document.body.dataset.state = 'waiting';
      document.getElementById('image').value = '';
      document.getElementById('image').addEventListener('change', () => {
        window.chosenAt = performance.now();
      }, { once: true, capture: true });
    });
    await page.setInputFiles('#image', colourFile);
    await page.waitForFunction(() => document.body.dataset.state === 'converted');
    const took = await page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => resolve(performance.now() - window.chosenAt));
    }));
    if (round > 0) {
      colourTimes.push(took);
    }
  }
  report('colour 160x144', colourTimes);
  await emptyList();
  await page.evaluate(() => document.getElementById('option-cgb').click());
  const colourMendTimes = await page.evaluate(async (count) => {
    const { mendColours } = await import('./mend-colours.js');
    const colours = new Uint16Array(160 * 144);
    for (let p = 0; p < colours.length; ++p) {
      const x = p % 160;
      const y = Math.floor(p / 160);
      const r = Math.min(31, Math.round(16 + 15 * Math.sin(x / 17) + ((x * 7 + y * 3) % 5) - 2));
      const g = Math.min(31, Math.max(0, Math.round(16 + 12 * Math.cos(y / 13) + ((x * y) % 3) - 1)));
      const b = Math.round((x + y) / 10) % 32;
      colours[p] = r | (g << 5) | (b << 10);
    }
    const times = [];
    for (let round = 0; round <= count; ++round) {
      const start = performance.now();
      mendColours({ width: 160, height: 144, colours, alpha: null }, { room: 4, most: 8 });
      times.push(performance.now() - start);
    }
    return times;
  }, rounds);
  // The first is the one a page makes: its code not yet compiled.
  console.log(`colour mend, first      ${colourMendTimes[0].toFixed(1).padStart(8)} ms`);
  report('colour mend 160x144', colourMendTimes.slice(1));

  // The page's longest task while a 1024x1024 colour map (eight palettes, flips) converts and
  // is drawn: the page must answer within 100 ms all along. Tasks under 50 ms are not reported
  // by the browser, so the figure is at least 50 whenever one shows.
  const colourMapFile = path.join(process.env.IMAGES, 'colour-map-1024.png');
  if (!fs.existsSync(colourMapFile)) {
    const side = 1024;
    const bases = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 255, 255], [255, 0, 255], [128, 64, 0], [64, 128, 255]];
    const pixels = new Uint8Array(side * side * 3);
    for (let y = 0; y < side; ++y) {
      for (let x = 0; x < side; ++x) {
        const tile = (x >> 3) + (y >> 3) * (side >> 3);
        const bits = (tile * 37) % 480;
        const shade = ((bits >> ((x % 8 + (y % 8) * 3) % 9)) & 1) + (((x % 8) * (y % 8)) % 3 === 0 ? 2 : 0);
        const scale = [1, 0.75, 0.5, 0.25][shade];
        pixels.set(bases[tile % 8].map((v) => Math.round(v * scale)), (y * side + x) * 3);
      }
    }
    fs.writeFileSync(colourMapFile, greyPng(side, side, pixels, 3));
  }
  await emptyList();
  for (const id of ['option-cgb', 'option-map', 'option-flips']) {
    await page.evaluate((which) => {
      const box = document.getElementById(which);
      if (!box.checked) {
        box.click();
      }
    }, id);
  }
  const longest = [];
  for (let round = 0; round <= Math.min(rounds, 5); ++round) {
    await emptyList();
    await page.evaluate(() => {
      document.body.dataset.state = 'waiting';
      document.getElementById('image').value = '';
      window.longTasks = [];
      window.taskWatch?.disconnect();
      window.taskWatch = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          window.longTasks.push(entry.duration);
        }
      });
      window.taskWatch.observe({ type: 'longtask' });
    });
    await page.setInputFiles('#image', colourMapFile);
    await page.waitForFunction(() => document.body.dataset.state === 'converted', null, { timeout: 120000 });
    // The entries come after their task: two frames later every one is in.
    const tasks = await page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => resolve(window.longTasks), 50)));
    }));
    if (round > 0) {
      longest.push(Math.max(0, ...tasks));
    }
  }
  longest.sort((a, b) => a - b);
  const shown = (ms) => (ms === 0 ? '< 50' : ms.toFixed(0));
  console.log(`longest task, 1024x1024 colour map: median ${shown(longest[Math.floor(longest.length / 2)])} ms, worst ${shown(longest.at(-1))} ms (goal: 100 ms or less)`);
  await page.evaluate(() => {
    for (const id of ['option-cgb', 'option-map', 'option-flips']) {
      document.getElementById(id).click();
    }
  });

  // The 1024x1024 image zoomed step by step and split, both pictures following.
  await emptyList();
  await page.evaluate(() => { document.body.dataset.state = 'waiting'; document.getElementById('image').value = ''; });
  await page.setInputFiles('#image', path.join(process.env.IMAGES, 'blocky-1024.png'));
  await page.waitForFunction(() => document.body.dataset.state === 'converted');
  const steps = (kind) => page.evaluate(async (what) => {
    const viewer = document.getElementById('viewer');
    const handle = document.getElementById('split-handle');
    const box = viewer.getBoundingClientRect();
    const times = [];
    for (let i = 0; i < 60; ++i) {
      const start = performance.now();
      if (what === 'zoom') {
        viewer.dispatchEvent(new WheelEvent('wheel', {
          deltaY: i < 30 ? -100 : 100, ctrlKey: true, clientX: box.left + box.width / 4, clientY: box.top + box.height / 2, bubbles: true, cancelable: true,
        }));
      } else {
        handle.dispatchEvent(new KeyboardEvent('keydown', { key: i % 20 < 10 ? 'ArrowRight' : 'ArrowLeft', bubbles: true }));
      }
      document.getElementById('before').getBoundingClientRect(); // the layout the step makes
      times.push(performance.now() - start);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    return times;
  }, kind);
  report('zoom step, 1024x1024', await steps('zoom'));
  await page.click('#view-split');
  report('split step, 1024x1024', await steps('split'));
  await browser.close();
  server.close();
}

function report(what, times) {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${what.padEnd(24)} ${median.toFixed(1).padStart(8)} ms ${times[0].toFixed(1).padStart(8)} ${times.at(-1).toFixed(1).padStart(8)}`);
}

main();
