// The npm package's library, installed as a user installs it (node_modules/pindrel, from the
// package's tarball), held to the command line: the same bytes and messages for every image the
// project holds under several options (bytes that are not an image said to be so, for nothing
// was opened), misuse as a rejected promise with the command line's message in the library's
// names, options checked by type, a hostile file contained in its call, calls side by side,
// `require` and `import`, the TypeScript declarations used by a small TypeScript user, and the
// package's Vite plugin building a small project.
//   PINDREL=native tool  BOX_PACKAGE=folder of the package with the box tests' module
//   node --test tests/npm/
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { convert, Misuse } from 'pindrel';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const fixtures = path.join(root, 'tests', 'fixtures');
const pindrel = process.env.PINDREL;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pindrel-library-'));
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// What the library says where the command line says `message`: bytes that the command line
// could not open are not an image (or empty), and no message ends in a line feed.
function asTheLibrarySays(message, bytes) {
  const unopened = '(;^_^) Oopsie! Unable to open file -> ';
  const line = message.replace(/\n$/, '');
  if (!line.startsWith(unopened)) {
    return line;
  }
  const name = line.slice(unopened.length);
  return bytes.length === 0 ? `(;^_^) Oopsie! An empty file -> ${name}`
    : `(;^_^) Oopsie! Not an image pindrel can decode -> ${name}`;
}

// The native tool's answer for a file in its own folder, with these option words and name.
function commandLine(file, words, name) {
  const run = spawnSync(pindrel, [...words, '--', path.basename(file), ...(name ? [name] : [])],
    { cwd: path.dirname(file), maxBuffer: 2 ** 30 });
  return { status: run.status, out: run.stdout.toString('utf8'), err: run.stderr.toString('utf8') };
}

function images() {
  const files = fs.readdirSync(fixtures).map((f) => path.join(fixtures, f))
    .filter((f) => fs.statSync(f).isFile());
  for (const folder of ['decoder-faults', 'os2-bmp', 'gif-screens']) {
    files.push(...fs.readdirSync(path.join(fixtures, folder)).map((f) => path.join(fixtures, folder, f)));
  }
  return [...files, path.join(root, 'examples', 'flower.png')];
}

const optionSets = [
  [{}, []],
  [{ map: true }, ['--map']],
  [{ map: 'cells', firstTile: 96 }, ['--map=cells', '--first-tile=96']],
  [{ oneBit: true }, ['--1bpp']],
  [{ sprites: '8x16' }, ['--sprites=8x16']],
  [{ transparent: true }, ['--transparent']],
  [{ greys: [255, 170, 85, 0] }, ['--greys=255,170,85,0']],
  [{ metasprites: '16x16', pivot: [0, 16], flips: true }, ['--metasprites=16x16', '--pivot=0,16', '--flips']],
  [{ map: true, bank: 255 }, ['--map', '--bank=255']],
  [{ cgb: true, map: true, flips: true }, ['--cgb', '--map', '--flips']],
  [{ cgb: true, transparent: true, metasprites: '16x16' }, ['--cgb', '--transparent', '--metasprites=16x16']],
  [{ cgb: true, transparent: '#ffffff', paletteBase: 3 }, ['--cgb', '--transparent=#ffffff', '--palette-base=3']],
  [{ transparent: '#000000', map: true }, ['--transparent=#000000', '--map']],
];

test('every image the project holds: the command line\'s bytes, message and status, under each option', async () => {
  for (const file of images()) {
    const bytes = fs.readFileSync(file);
    for (const [options, words] of optionSets) {
      const seen = await convert(bytes, { fileName: path.basename(file), ...options });
      const expected = commandLine(file, words);
      const what = `${file} ${words.join(' ')}`;
      assert.equal(seen.status, expected.status, what);
      if (expected.status === 0) {
        assert.equal(seen.ok, true, what);
        assert.equal(seen.text, expected.out, what);
        assert.equal(seen.note, expected.err ? expected.err.replace(/\n$/, '') : undefined, what);
      } else {
        // The message, and the note after it where there is one.
        const [message, note] = expected.err.replace(/\n$/, '').split('\n');
        assert.equal(seen.ok, false, what);
        assert.equal(seen.message, asTheLibrarySays(message, bytes), what);
        assert.equal(seen.note, note, what);
      }
    }
  }
});

// A binary PPM of WIDTH x HEIGHT, each pixel's colour as `colour(x, y)` says: [r, g, b].
function ppm(width, height, colour) {
  const pixels = [];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      pixels.push(...colour(x, y));
    }
  }
  return Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), Buffer.from(pixels)]);
}

test('a refusal says what to do as a note, the command line\'s line after its message', async () => {
  const inks = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 0, 0]];
  const cases = [
    // Five colours, a tile each: the Game Boy Color takes it.
    [ppm(40, 8, (x) => inks[Math.floor(x / 8)]), {}],
    // Five greys, the fifth in the last pixel.
    [ppm(8, 8, (x, y) => Array(3).fill(x + y === 14 ? 1 : [0, 85, 170, 255][x % 4])), {}],
    [ppm(12, 8, () => [0, 0, 0]), {}],
    [ppm(8, 8, () => [0, 0, 0]), { sprites: '8x16' }],
  ];
  for (const [bytes, options] of cases) {
    const file = path.join(scratch, 'refused.ppm');
    fs.writeFileSync(file, bytes);
    const expected = commandLine(file, options.sprites ? ['--sprites=8x16'] : []);
    const [message, note] = expected.err.replace(/\n$/, '').split('\n');
    assert.match(note, /^\(;\^_\^\) Note: /);
    assert.deepEqual(await convert(bytes, { fileName: 'refused.ppm', ...options }),
      { ok: false, status: 1, message, note });
  }
});

test('palettes given: as a list, as raw bytes and as an image, the command line\'s answer', async () => {
  // Two palettes: the first darkest first, the second of colours the image does not use.
  const list = [['#000000', '#555555', '#aaaaaa', '#ffffff'], ['#ff0000', 0x03e0, '#0000ff']];
  const raw = Buffer.from([0x00, 0x00, 0x4A, 0x29, 0xB5, 0x56, 0xFF, 0x7F,
    0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x00, 0x00]);
  fs.writeFileSync(path.join(scratch, 'given.pal'), raw);
  const image = ppm(16, 8, (x, y) => Array(3).fill([0, 85, 170, 255][(x + y) % 4]));
  fs.writeFileSync(path.join(scratch, 'grey.ppm'), image);
  const expected = commandLine(path.join(scratch, 'grey.ppm'), ['--cgb', '--palettes=given.pal', '--palette-base=2']);
  assert.equal(expected.status, 0, expected.err);
  for (const palettes of [list, raw, { bytes: raw, fileName: 'given.pal' }]) {
    const seen = await convert(image, { fileName: 'grey.ppm', cgb: true, palettes, paletteBase: 2 });
    assert.equal(seen.text, expected.out);
    assert.deepEqual([...seen.palettes], [0x0000, 0x294A, 0x56B5, 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x0000]);
    assert.deepEqual([...new Set(seen.attributes)], [2]);
  }
  await assert.rejects(convert(image, { cgb: true, palettes: [['#12345']] }),
    (error) => error instanceof Misuse && /The option palettes takes/.test(error.message));
  await assert.rejects(convert(image, { cgb: true, transparent: 'orange' }),
    (error) => error instanceof Misuse && /The option transparent takes true, false or a colour/.test(error.message));
  const odd = await convert(image, { cgb: true, palettes: new Uint8Array(5) });
  assert.equal(odd.ok, false);
  assert.match(odd.message, /^\(;\^_\^\) Oopsie! The palettes palettes\.pal are neither/);
});

test('what a conversion is made of: the tiles, the map, the size, the header', async () => {
  const file = path.join(root, 'examples', 'flower.png');
  const bytes = fs.readFileSync(file);
  const seen = await convert(bytes, { fileName: 'flower.png', map: true, header: 'flower.h' });
  assert.equal(seen.text, commandLine(file, ['--map']).out);
  const values = (text) => [...text.matchAll(/0x([0-9A-F]{2})/g)].map((m) => parseInt(m[1], 16));
  const [tilesText, mapText] = seen.text.split('};\n');
  assert.deepEqual([...seen.tiles], values(tilesText));
  assert.deepEqual([...seen.map], values(mapText));
  assert.equal(seen.distinctTiles, seen.tiles.length / 16);
  assert.deepEqual([seen.width, seen.height], [32, 32]);
  execFileSync(pindrel, ['--map', '--header=flower.h', file], { cwd: scratch });
  assert.equal(seen.header, fs.readFileSync(path.join(scratch, 'flower.h'), 'utf8'));
  // Named as the command line names a file, or as it names standard input.
  assert.match((await convert(bytes)).text, /^const unsigned char image_tiles\[\]/);
  assert.match((await convert(bytes, { fileName: 'art/my-hero.png' })).text, /^const unsigned char my_hero_tiles\[\]/);
  assert.match((await convert(bytes, { name: 'bloom' })).text, /^const unsigned char bloom\[\]/);
  // A tileset, from its bytes.
  const withSet = await convert(bytes, { map: true, tileset: { bytes, fileName: 'set.png' } });
  assert.equal(withSet.ok, true);
  assert.equal(withSet.tiles.length, 0, 'every tile is the tileset\'s');
  assert.match(withSet.text, /^const unsigned char image_map\[\]/);
  // A sprite sheet: each frame's items, as its table lists them.
  const sheet = await convert(bytes, { metasprites: '16x32', flips: true });
  assert.equal(sheet.ok, true);
  const tables = [...sheet.text.matchAll(/const metasprite_t image_metasprite\d+\[\] = \{\n([^}]*)\};/g)]
    .map((table) => [...table[1].matchAll(/METASPR_ITEM\((-?\d+), (-?\d+), (\d+), 0x([0-9A-F]{2})\)/g)]
      .map((m) => ({ dy: Number(m[1]), dx: Number(m[2]), tile: Number(m[3]), props: parseInt(m[4], 16) })));
  assert.equal(tables.length, 2);
  assert.deepEqual(sheet.frames, tables);
  assert.equal((await convert(bytes)).frames, undefined);
});

test('a colour conversion: its palettes and attributes, as its text has them', async () => {
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  const seen = await convert(bytes, { cgb: true, map: true, fileName: 'flower.png' });
  assert.equal(seen.text, commandLine(path.join(root, 'examples', 'flower.png'), ['--cgb', '--map']).out);
  const colours = [...seen.text.matchAll(/RGB8\((\d+), (\d+), (\d+)\)/g)]
    .map(([, r, g, b]) => (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
  assert.ok(seen.palettes instanceof Uint16Array);
  assert.deepEqual([...seen.palettes], colours);
  const attributes = seen.text.slice(seen.text.indexOf('flower_map_attributes'));
  assert.deepEqual([...seen.attributes],
    [...attributes.slice(0, attributes.indexOf('};')).matchAll(/0x([0-9A-F]{2})/g)].map((m) => parseInt(m[1], 16)));
  assert.equal((await convert(bytes)).palettes, undefined);
});

test('a ROM that shows the conversion: the command line\'s, byte for byte', async () => {
  const file = path.join(root, 'examples', 'flower.png');
  const seen = await convert(fs.readFileSync(file), { map: true, cgb: true, rom: true, fileName: 'flower.png' });
  execFileSync(pindrel, ['--map', '--cgb', `--rom=${path.join(scratch, 'flower.gb')}`, file]);
  assert.ok(seen.rom instanceof Uint8Array);
  assert.ok(Buffer.from(seen.rom).equals(fs.readFileSync(path.join(scratch, 'flower.gb'))));
  assert.equal((await convert(fs.readFileSync(file))).rom, undefined);
});

test('misuse: a rejected promise with the command line\'s message, in the library\'s names', async () => {
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  const oopsie = '(;^_^) Oopsie! ';
  const cases = [
    [{ name: 'my tiles' }, ['--', 'flower.png', 'my tiles'],
      'The name "my tiles" is not a C identifier (a letter or _, then letters, digits or _).'],
    [{ firstTile: 300, map: true }, ['--map', '--first-tile=300', 'flower.png'],
      'The option firstTile takes a tile number from 0 to 255.'],
    [{ firstTile: 96 }, ['--first-tile=96', 'flower.png'], 'The option firstTile needs map.'],
    [{ sprites: '16x16' }, ['--sprites=16x16', 'flower.png'], 'The option sprites takes 8x16 only.'],
    [{ map: true, sprites: '8x16' }, ['--map', '--sprites=8x16', 'flower.png'],
      'The options map and sprites: \'8x16\' do not go together.'],
    [{ map: 'flower_tiles', name: 'flower_tiles' }, ['--map=flower_tiles', 'flower.png', 'flower_tiles'],
      'The array and its map are both named "flower_tiles".'],
    [{ tileset: bytes }, ['--tileset=tileset', 'flower.png'], 'The option tileset needs map.'],
    [{ metasprites: '16x16', pivot: [17, 0] }, ['--metasprites=16x16', '--pivot=17,0', 'flower.png'],
      'The option pivot takes a point of the frame, X,Y, in pixels from its top left.'],
    [{ flips: true }, ['--flips', 'flower.png'], 'The option flips needs metasprites, or cgb with map.'],
    [{ cgb: true, oneBit: true }, ['--cgb', '--1bpp', 'flower.png'], 'The options cgb and oneBit do not go together.'],
    [{ greys: [0, 1, 2], oneBit: true }, ['--greys=0,1,2', '--1bpp', 'flower.png'],
      'The option greys lists more greys than the colors hold (4, or 2 with oneBit; one fewer with transparent).'],
  ];
  for (const [options, args, message] of cases) {
    const run = spawnSync(pindrel, args, { cwd: path.join(root, 'examples') });
    assert.equal(run.status, 2, args.join(' '));
    assert.ok(run.stderr.toString().startsWith(oopsie), 'the command line calls it misuse too');
    await assert.rejects(convert(bytes, { fileName: 'flower.png', ...options }), (error) => {
      assert.ok(error instanceof Misuse);
      assert.equal(error.message, oopsie + message);
      return true;
    });
  }
});

test('options are checked by type; any bytes are taken; a refusal resolves', async () => {
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  const cases = [
    [{ colours: 2 }, 'Unknown option colours.'],
    [{ firstTile: '96', map: true }, 'The option firstTile takes a whole number.'],
    [{ firstTile: 9.5, map: true }, 'The option firstTile takes a whole number.'],
    [{ transparent: 'true' }, 'The option transparent takes true, false or a colour, \'#RRGGBB\'.'],
    [{ paletteBase: '4', cgb: true }, 'The option paletteBase takes a whole number.'],
    [{ paletteBase: 8, cgb: true }, 'The option paletteBase takes a palette from 0 to 7.'],
    [{ flips: 1 }, 'The option flips takes true or false.'],
    [{ map: 3 }, 'The option map takes true, false or a name.'],
    [{ greys: '0,255' }, 'The option greys takes an array of greys (numbers).'],
    [{ pivot: [1] }, 'The option pivot takes two numbers, [X, Y].'],
    [{ name: 7 }, 'The option name takes a string.'],
    [{ bank: '3' }, 'The option bank takes a whole number.'],
    [{ bank: 0 }, 'The option bank takes a bank from 1 to 255 (255: the one GBDK\'s bank packer chooses).'],
    [{ tileset: 'font.png', map: true }, 'The option tileset takes the bytes of an image, or { bytes, fileName }.'],
  ];
  for (const [options, message] of cases) {
    await assert.rejects(convert(bytes, options), (error) => {
      assert.ok(error instanceof Misuse, JSON.stringify(options));
      assert.equal(error.message, `(;^_^) Oopsie! ${message}`);
      return true;
    });
  }
  // false and undefined are an option not given.
  assert.equal((await convert(bytes, { map: false, transparent: undefined, flips: false })).text,
    (await convert(bytes)).text);
  await assert.rejects(convert('flower.png'), TypeError);
  const expected = (await convert(bytes)).text;
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  for (const given of [buffer, new DataView(buffer), new Uint8ClampedArray(buffer),
    new Uint8Array(new Uint8Array([9, 9, ...bytes]).buffer, 2)]) {
    assert.equal((await convert(given)).text, expected, given.constructor.name);
  }
  assert.deepEqual(await convert(new Uint8Array([1, 2, 3]), { fileName: 'odd.png' }),
    { ok: false, status: 1, message: '(;^_^) Oopsie! Not an image pindrel can decode -> odd.png' });
  assert.deepEqual(await convert(new Uint8Array(), { fileName: 'empty.png' }),
    { ok: false, status: 1, message: '(;^_^) Oopsie! An empty file -> empty.png' });
  assert.deepEqual(await convert(bytes, { map: true, tileset: { bytes: new Uint8Array([1]), fileName: 'set.png' } }),
    { ok: false, status: 1, message: '(;^_^) Oopsie! In the tileset set.png: Not an image pindrel can decode -> set.png' });
});

test('50 calls side by side, and require beside import', async () => {
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  const all = await Promise.all(Array.from({ length: 50 }, (_, i) => convert(bytes, { name: `flower_${i}` })));
  all.forEach((seen, i) => assert.equal(seen.text, commandLine(path.join(root, 'examples', 'flower.png'), [], `flower_${i}`).out));
  const required = createRequire(import.meta.url)('pindrel');
  assert.equal((await required.convert(bytes)).text, all[0].text.replace('flower_0', 'image_tiles'));
});

test('a hostile file ends its own call, and the process and later calls go on', async () => {
  // The box tests' module decodes as its file's name says: it traps, or spins.
  const { convert: boxed } = await import(pathToFileURL(path.join(process.env.BOX_PACKAGE, 'lib', 'index.js')));
  const nothing = new Uint8Array([0]);
  assert.deepEqual(await boxed(nothing, { fileName: 'trap' }), { ok: false, status: 42, message: 'the box ended the run' });
  const start = process.cpuUsage();
  assert.deepEqual(await boxed(nothing, { fileName: 'spin' }), { ok: false, status: 43, message: 'the run is out of time' });
  const spent = process.cpuUsage(start);
  assert.ok((spent.user + spent.system) / 1e6 < 5, 'stopped near its second of processor time');
  assert.deepEqual(await boxed(nothing, { fileName: 'trap' }), { ok: false, status: 42, message: 'the box ended the run' });
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  assert.equal((await convert(bytes)).ok, true);
});

test('the declarations: a TypeScript user of the library compiles, and one of images imported with ?gb', () => {
  for (const config of ['tsconfig.json', 'tsconfig.client.json']) {
    execFileSync(path.join(here, 'node_modules', '.bin', 'tsc'), ['--noEmit', '-p', path.join(here, config)],
      { stdio: 'pipe' });
  }
  // Without pindrel/client, the same imports are unknown modules.
  const bare = path.join(scratch, 'tsconfig.bare.json');
  fs.writeFileSync(bare, JSON.stringify({
    extends: path.join(here, 'tsconfig.client.json'),
    compilerOptions: { types: [] },
    files: [path.join(here, 'assets.ts')],
  }));
  assert.throws(() => execFileSync(path.join(here, 'node_modules', '.bin', 'tsc'), ['--noEmit', '-p', bare],
    { stdio: 'pipe' }), (error) => /TS2307/.test(error.stdout.toString()));
});

test('the package\'s Vite plugin: a project importing images with ?gb builds to the command line\'s arrays', async () => {
  // A project as a user has it: pindrel in its node_modules, the plugin from 'pindrel/vite'.
  const project = path.join(scratch, 'project');
  fs.mkdirSync(project);
  fs.symlinkSync(path.join(here, 'node_modules'), path.join(project, 'node_modules'));
  fs.copyFileSync(path.join(root, 'examples', 'flower.png'), path.join(project, 'title.png'));
  fs.writeFileSync(path.join(project, 'main.js'),
    "import title, { tiles, map, width } from './title.png?gb&map&name=title_tiles';\n" +
    "import sheet, { frames } from './title.png?gb&metasprites=16x16&flips&pivot=8,15&transparent=false';\n" +
    "import flipped from './title.png?gb&metasprites=16x16&flips=true&pivot=8,15';\n" +
    "import font from './title.png?gb&map&tileset=title.png&first-tile=96&header=false';\n" +
    "import colour, { rom, palettes } from './title.png?gb&cgb&transparent=FFFFFF&palette-base=2&palettes=given.pal&rom';\n" +
    'export { title, tiles, map, width, sheet, frames, flipped, font, colour, rom, palettes };\n');
  fs.writeFileSync(path.join(project, 'given.pal'), Buffer.from([0xFF, 0x7F, 0, 0, 0, 0, 0, 0]));
  const { build } = await import('vite');
  const { default: plugin } = await import('pindrel/vite');
  const building = (entry, outDir) => build({
    root: project,
    logLevel: 'silent',
    plugins: [plugin()],
    build: { outDir, lib: { entry: path.join(project, entry), formats: ['es'], fileName: () => entry } },
  });
  await building('main.js', 'dist');
  const built = await import(pathToFileURL(path.join(project, 'dist', 'main.js')));
  const title = path.join(project, 'title.png');
  assert.equal(built.title, commandLine(title, ['--map'], 'title_tiles').out);
  assert.equal(built.width, 32);
  assert.ok(built.tiles instanceof Uint8Array && built.map instanceof Uint8Array);
  const sheetWords = ['--metasprites=16x16', '--flips', '--pivot=8,15'];
  assert.equal(built.sheet, commandLine(title, sheetWords).out);
  assert.equal(built.flipped, built.sheet, 'flips and flips=true are the same');
  assert.equal(built.frames.length, 4);
  assert.equal(built.font, commandLine(title, ['--map', '--tileset=title.png', '--first-tile=96']).out);
  const colourWords = ['--cgb', '--transparent=#FFFFFF', '--palette-base=2', '--palettes=given.pal'];
  assert.equal(built.colour, commandLine(title, colourWords).out);
  assert.ok(built.rom instanceof Uint8Array && built.rom.length === 32768);
  assert.equal(built.palettes[0], 0x7FFF);
  // The files an import reads are watched, so that a dev server builds again when one changes:
  // the image, its tileset and the palettes it is given.
  fs.copyFileSync(path.join(project, 'title.png'), path.join(project, 'set.png'));
  const watched = [];
  const context = { addWatchFile: (file) => watched.push(file), error: (error) => { throw error; } };
  await plugin().load.call(context, `${title}?gb&cgb&map&tileset=set.png&palettes=given.pal`);
  assert.deepEqual(watched.sort(), ['given.pal', 'set.png', 'title.png'].map((f) => path.join(project, f)));
  // A refused image, or options the library does not take, fail the build with one line that
  // names the image.
  fs.writeFileSync(path.join(project, 'odd.png'), 'not an image');
  const failures = [
    ['odd.png?gb', 'odd.png: (;^_^) Oopsie! Not an image pindrel can decode -> odd.png'],
    ['title.png?gb&first-tile=300&map', 'title.png: (;^_^) Oopsie! The option firstTile takes a tile number from 0 to 255.'],
    ['title.png?gb&flips=yes', 'title.png: (;^_^) Oopsie! The option flips takes true or false.'],
    ['title.png?gb&colours', 'title.png: (;^_^) Oopsie! Unknown option colours.'],
  ];
  for (const [i, [imported, message]] of failures.entries()) {
    fs.writeFileSync(path.join(project, `bad${i}.js`), `export { default } from './${imported}';\n`);
    await assert.rejects(building(`bad${i}.js`, `dist-bad${i}`), (error) => {
      assert.ok(error.message.includes(message), error.message);
      assert.ok(error.message.split('\n').length <= 2, error.message);
      return true;
    });
  }
});
