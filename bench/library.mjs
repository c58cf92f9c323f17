// 50 conversions of one image by the npm package's library, one after another in one warm
// process (the module compiled by a first call, not counted): the median of ROUNDS rounds, in
// milliseconds, on standard output.
//   node bench/library.mjs PACKAGE_FOLDER IMAGE [ROUNDS]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, image, rounds = '11'] = process.argv.slice(2);
const { convert } = await import(pathToFileURL(path.join(folder, 'lib', 'index.js')));
const bytes = readFileSync(image);
const options = { fileName: path.basename(image) };
await convert(bytes, options);
const times = [];
for (let round = 0; round < Number(rounds); ++round) {
  const start = performance.now();
  for (let i = 0; i < 50; ++i) {
    const result = await convert(bytes, options);
    if (!result.ok) {
      throw new Error(result.message);
    }
  }
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(1));
