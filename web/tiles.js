// The tiles as the Game Boy shows them: the colour number of every pixel read back from the tile
// bytes the tool wrote, and pictures as words of RGBA, ready to draw. Pure functions.

// The Game Boy's four shades, colour 0 the lightest.
export const shades = [[224, 248, 208], [136, 192, 112], [52, 104, 86], [8, 24, 32]];
export const mark = [230, 20, 120];

// An RGB colour as one 32-bit RGBA word, as it lies in an ImageData's memory.
export const packed = ([r, g, b]) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
export const packedShades = shades.map(packed);
export const packedMark = packed(mark);
// A refusal's picture: every unmarked grey in one colour, darker greys darker, so that the
// marked pixels stand out.
export const packedFaded = Array.from({ length: 256 }, (_, g) => {
  const level = 72 + Math.round((g * 160) / 255);
  return packed([level, level, Math.min(255, level + 16)]);
});
export const packedGreys = Array.from({ length: 256 }, (_, g) => packed([g, g, g]));

// The colour number of every pixel, from the tile bytes: 16 a tile, tiles in reading order,
// each row a byte of low bits then a byte of high bits, the leftmost pixel in bit 7.
export function colourNumbers(tiles, width, height) {
  const colours = new Uint8Array(width * height);
  const across = width / 8;
  for (let tile = 0; tile * 16 < tiles.length; ++tile) {
    const tx = tile % across;
    const ty = Math.floor(tile / across);
    for (let row = 0; row < 8; ++row) {
      const low = tiles[tile * 16 + 2 * row];
      const high = tiles[tile * 16 + 2 * row + 1];
      const at = (ty * 8 + row) * width + tx * 8;
      for (let k = 0; k < 8; ++k) {
        const bit = 7 - k;
        colours[at + k] = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
      }
    }
  }
  return colours;
}

// The colour number of pixel p alone.
export function colourAt(tiles, width, p) {
  const x = p % width;
  const y = Math.floor(p / width);
  const at = (Math.floor(y / 8) * (width / 8) + Math.floor(x / 8)) * 16 + 2 * (y % 8);
  const bit = 7 - (x % 8);
  return ((tiles[at] >> bit) & 1) | (((tiles[at + 1] >> bit) & 1) << 1);
}

// The colour number each grey would take in a picture of these greys: the number of greys
// present brighter than it (so the brightest is 0), as the tool ranks them.
export function coloursOfGreys(greysPresent) {
  const ranks = new Uint8Array(256);
  const sorted = [...greysPresent].sort((a, b) => b - a);
  sorted.forEach((g, rank) => { ranks[g] = Math.min(rank, 3); });
  return ranks;
}

// Words for every pixel of a picture, through a table from grey to word.
export function wordsOf(grey, table) {
  const words = new Uint32Array(grey.length);
  for (let p = 0; p < grey.length; ++p) {
    words[p] = table[grey[p]];
  }
  return words;
}

// The whole scale at which a picture `width` wide is drawn: the largest that fits `room`
// pixels, up to 16; but at least `least`, where the picture is then at most 4096 pixels wide.
export function scaleFor(width, room, least = 1) {
  const fits = Math.max(1, Math.min(16, Math.floor(room / width)));
  return fits >= least ? fits : Math.max(fits, Math.min(least, Math.floor(4096 / width)));
}
