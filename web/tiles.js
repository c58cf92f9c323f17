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
// A pixel not drawn: see-through, showing what lies behind the picture.
export const packedNone = 0;

// The shades the Game Boy shows each colour number in, as GBDK sets them by default: the four
// from lightest to darkest; at 1 bit a pixel, 1 black on 0 white. Colour 0 of a see-through
// picture is not drawn.
export function shadesFor(form) {
  const words = form.oneBit ? [packedShades[0], packedShades[3], packedShades[3], packedShades[3]] : [...packedShades];
  if (form.transparent) {
    words[0] = packedNone;
  }
  return words;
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

// The colour numbers of one tile's 64 pixels, rows from the top: 2 bits a pixel (16 bytes,
// each row its low bits then its high bits), or 1 bit (8 bytes, a row a byte).
export function tileColours(tiles, index, oneBit) {
  const size = oneBit ? 8 : 16;
  const colours = new Uint8Array(64);
  for (let row = 0; row < 8; ++row) {
    const low = tiles[index * size + (oneBit ? row : 2 * row)];
    const high = oneBit ? 0 : tiles[index * size + 2 * row + 1];
    for (let k = 0; k < 8; ++k) {
      const bit = 7 - k;
      colours[row * 8 + k] = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
    }
  }
  return colours;
}

// The scene the Game Boy shows of the tile bytes in their form: every 8x8 cell, rows from the
// top, drawn from the tile the bytes hold for it: in reading order; in 8x16 sprites' order (for
// each band of 16 rows, each column's upper tile, then its lower); or the map's number, less
// the first number, of the distinct tiles.
export function sceneColours(picture, form) {
  const { width, height, map } = picture;
  // A tileset's tiles come first, then the picture's own.
  const own = picture.tiles ?? new Uint8Array();
  const set = picture.setTiles ?? new Uint8Array();
  const tiles = set.length === 0 ? own : new Uint8Array(set.length + own.length);
  if (set.length > 0) {
    tiles.set(set);
    tiles.set(own, set.length);
  }
  const across = width / 8;
  const colours = new Uint8Array(width * height);
  for (let cell = 0; cell < (width / 8) * (height / 8); ++cell) {
    const tx = cell % across;
    const ty = Math.floor(cell / across);
    const index = form.map ? map[cell] - Number(form.firstTile)
      : form.tallSprites ? Math.floor(ty / 2) * across * 2 + tx * 2 + (ty % 2) : cell;
    const tile = tileColours(tiles, index, form.oneBit);
    for (let row = 0; row < 8; ++row) {
      colours.set(tile.subarray(row * 8, row * 8 + 8), (ty * 8 + row) * width + tx * 8);
    }
  }
  return colours;
}

// The distinct tiles side by side, `across` to a row: a picture of their colour numbers.
export function tilesPicture(tiles, oneBit, across = 16) {
  const count = tiles.length / (oneBit ? 8 : 16);
  const width = Math.min(count, across) * 8;
  const height = Math.ceil(count / across) * 8;
  const colours = new Uint8Array(width * height);
  for (let t = 0; t < count; ++t) {
    const tile = tileColours(tiles, t, oneBit);
    const x = (t % across) * 8;
    const y = Math.floor(t / across) * 8;
    for (let row = 0; row < 8; ++row) {
      colours.set(tile.subarray(row * 8, row * 8 + 8), (y + row) * width + x);
    }
  }
  return { width, height, colours };
}

// The cells whose tile is a distinct tile past the first `limit` in order of appearance: the
// tiles that push a map past the numbers it has. Tiles are told apart by their greys, as the
// tool's ranking of them is the same for equal greys.
export function cellsPastLimit(picture, limit) {
  const { width, height, grey } = picture;
  const across = width / 8;
  const order = new Map();
  const past = new Set();
  for (let cell = 0; cell < across * (height / 8); ++cell) {
    const x = (cell % across) * 8;
    const y = Math.floor(cell / across) * 8;
    let key = '';
    for (let row = 0; row < 8; ++row) {
      key += String.fromCharCode(...grey.subarray((y + row) * width + x, (y + row) * width + x + 8));
    }
    if (!order.has(key)) {
      order.set(key, order.size);
    }
    if (order.get(key) >= limit) {
      past.add(cell);
    }
  }
  return past;
}

// The number in the array of the tile each 8x8 cell shows, as the form lays the tiles out: the
// map's number, or the cell's place in reading order, or in 8x16 sprites' order; null for a
// sprite sheet, whose tiles its tables place.
export function cellNumbers(picture, form) {
  if (form.metasprites) {
    return null;
  }
  const across = picture.width / 8;
  const cells = across * (picture.height / 8);
  if (form.map) {
    return Int32Array.from(picture.map);
  }
  return Int32Array.from({ length: cells }, (_, cell) => {
    const tx = cell % across;
    const ty = Math.floor(cell / across);
    return form.tallSprites ? Math.floor(ty / 2) * across * 2 + tx * 2 + (ty % 2) : cell;
  });
}
