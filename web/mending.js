// The page's second worker: mends a picture (mend.js) and writes it as a PNG (png.js) off the
// page's main thread, so that a large picture's mend leaves the page answering; the page shows
// that it is busy meanwhile.
import { cropToTiles, mendAlpha, mendGreys, padToTiles } from './mend.js';
import { mendColours } from './mend-colours.js';
import { colourPng, greyPng } from './png.js';

const mends = {
  greys: mendGreys, crop: cropToTiles, pad: padToTiles, alpha: mendAlpha, colours: (picture, options) => mendColours(picture, options).picture,
};

// A picture read in colour is mended in colour, and written so.
onmessage = ({ data: { id, how, picture, argument } }) => {
  const mended = mends[how](picture, argument);
  const png = mended.colours ? colourPng(mended) : greyPng(mended);
  const moved = [png.buffer, ...(mended.colours ? [mended.colours.buffer] : [mended.grey.buffer]),
    ...(mended.alpha ? [mended.alpha.buffer] : [])];
  postMessage({ id, mended, png }, [...new Set(moved)]);
};
