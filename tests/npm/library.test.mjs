// The npm package's library, installed as a user installs it (node_modules/pindrel, from the
// package's tarball), held to the command line: the same bytes and messages for every image the
// project holds under several options, misuse as a rejected promise with the command line's
// message, a hostile file contained in its call, calls side by side, `require` and `import`, the
// TypeScript declarations used by a small TypeScript user, and the example Vite plugin building a
// small project.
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
      } else {
        assert.equal(seen.ok, false, what);
        assert.equal(seen.message, expected.err, what);
      }
    }
  }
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

test('misuse: a rejected promise with the command line\'s message; a refusal resolves', async () => {
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  const cases = [
    [{ name: 'my tiles' }, ['--', 'flower.png', 'my tiles']],
    [{ firstTile: 300, map: true }, ['--map', '--first-tile=300', 'flower.png']],
    [{ sprites: '16x16' }, ['--sprites=16x16', 'flower.png']],
    [{ map: 'flower_tiles', name: 'flower_tiles' }, ['--map=flower_tiles', 'flower.png', 'flower_tiles']],
    [{ tileset: bytes }, ['--tileset=tileset', 'flower.png']],
    [{ metasprites: '16x16', pivot: [17, 0] }, ['--metasprites=16x16', '--pivot=17,0', 'flower.png']],
    [{ flips: true }, ['--flips', 'flower.png']],
  ];
  for (const [options, args] of cases) {
    const run = spawnSync(pindrel, args, { cwd: path.join(root, 'examples') });
    assert.equal(run.status, 2, args.join(' '));
    await assert.rejects(convert(bytes, { fileName: 'flower.png', ...options }), (error) => {
      assert.ok(error instanceof Misuse);
      assert.equal(`${error.message}\n`, run.stderr.toString());
      return true;
    });
  }
  await assert.rejects(convert(bytes, { colours: 2 }), /Unknown option colours/);
  await assert.rejects(convert('flower.png'), TypeError);
  const refused = await convert(new Uint8Array([1, 2, 3]), { fileName: 'odd.png' });
  assert.deepEqual(refused, { ok: false, status: 1, message: '(;^_^) Oopsie! Unable to open file -> odd.png\n' });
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
  assert.deepEqual(await boxed(nothing, { fileName: 'trap' }), { ok: false, status: 42, message: 'the box ended the run\n' });
  const start = process.cpuUsage();
  assert.deepEqual(await boxed(nothing, { fileName: 'spin' }), { ok: false, status: 43, message: 'the run is out of time\n' });
  const spent = process.cpuUsage(start);
  assert.ok((spent.user + spent.system) / 1e6 < 5, 'stopped near its second of processor time');
  assert.deepEqual(await boxed(nothing, { fileName: 'trap' }), { ok: false, status: 42, message: 'the box ended the run\n' });
  const bytes = fs.readFileSync(path.join(root, 'examples', 'flower.png'));
  assert.equal((await convert(bytes)).ok, true);
});

test('the declarations: a TypeScript user of the library compiles', () => {
  execFileSync(path.join(here, 'node_modules', '.bin', 'tsc'), ['--noEmit', '-p', path.join(here, 'tsconfig.json')],
    { stdio: 'pipe' });
});

test('the example Vite plugin: a project importing an image with ?gb builds to the command line\'s arrays', async () => {
  // A project as a user has it: the plugin beside its sources, pindrel in its node_modules.
  const project = path.join(scratch, 'project');
  fs.mkdirSync(project);
  fs.symlinkSync(path.join(here, 'node_modules'), path.join(project, 'node_modules'));
  fs.copyFileSync(path.join(root, 'examples', 'vite-plugin', 'index.js'), path.join(project, 'plugin.js'));
  fs.copyFileSync(path.join(root, 'examples', 'flower.png'), path.join(project, 'title.png'));
  fs.writeFileSync(path.join(project, 'main.js'),
    "import title, { tiles, map, width } from './title.png?gb&map&name=title_tiles';\n" +
    'export { title, tiles, map, width };\n');
  const { build } = await import('vite');
  const { default: plugin } = await import(pathToFileURL(path.join(project, 'plugin.js')));
  await build({
    root: project,
    logLevel: 'silent',
    plugins: [plugin()],
    build: { outDir: 'dist', lib: { entry: path.join(project, 'main.js'), formats: ['es'], fileName: () => 'main.js' } },
  });
  const built = await import(pathToFileURL(path.join(project, 'dist', 'main.js')));
  const expected = commandLine(path.join(project, 'title.png'), ['--map'], 'title_tiles');
  assert.equal(built.title, expected.out);
  assert.equal(built.width, 32);
  assert.ok(built.tiles instanceof Uint8Array && built.map instanceof Uint8Array);
  // A refused image fails the build, with the tool's message.
  fs.writeFileSync(path.join(project, 'bad.js'), "export { default } from './odd.png?gb';\n");
  fs.writeFileSync(path.join(project, 'odd.png'), 'not an image');
  await assert.rejects(build({
    root: project,
    logLevel: 'silent',
    plugins: [plugin()],
    build: { outDir: 'dist-bad', lib: { entry: path.join(project, 'bad.js'), formats: ['es'], fileName: () => 'bad.js' } },
  }), /Unable to open file -> odd\.png/);
});
