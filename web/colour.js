// The Game Boy Color's view of a conversion: colours of 15 bits (red in bits 0-4, green 5-9,
// blue 10-14) as the screen shows them, and the scene drawn from the tile bytes through each
// cell's palette, bank and flips, as the hardware draws it. Pure functions.
import { packed, tileColours } from './tiles.js';

// A 15-bit colour's red, green and blue, each of 5 bits widened to 8.
export function rgbOf(colour) {
  const widen = (v) => (v << 3) | (v >> 2);
  return [widen(colour & 31), widen((colour >> 5) & 31), widen((colour >> 10) & 31)];
}

// Every 15-bit colour's RGBA word, made once.
const words15 = (() => {
  const words = new Uint32Array(32768);
  for (let c = 0; c < 32768; ++c) {
    words[c] = packed(rgbOf(c));
  }
  return words;
})();
export const wordOfColour = (colour) => words15[colour & 32767];

// Words for every pixel of a picture read in colour.
export function wordsOfColours(colours) {
  const words = new Uint32Array(colours.length);
  for (let p = 0; p < colours.length; ++p) {
    words[p] = words15[colours[p] & 32767];
  }
  return words;
}

// The palettes' colours, four a palette, as lists of four 15-bit colours.
export function palettesOf(colours) {
  return Array.from({ length: colours.length / 4 }, (_, k) => [...colours.subarray(4 * k, 4 * k + 4)]);
}

// A colour as a web page writes it, and as GBDK's RGB8() would take it.
export const hexOf = (colour) => `#${rgbOf(colour).map((v) => v.toString(16).padStart(2, '0')).join('')}`;

// Where each 8x8 cell's pixels come from in colour: the index of its tile in the tile bytes
// (a tileset's first, then the picture's own), the palette, and the flips; from the attributes
// as the form lays them out. A map's cell of the second bank (0x08) is numbered from 0 past
// the first bank's tiles (256 less the first number).
export function cellSources(picture, form) {
  const { width, height, map, attributes } = picture;
  const across = width / 8;
  const cells = across * (height / 8);
  const first = Number(form.firstTile);
  return Array.from({ length: cells }, (_, cell) => {
    const tx = cell % across;
    const ty = Math.floor(cell / across);
    if (form.map) {
      const bits = attributes[cell];
      return {
        index: bits & 0x08 ? 256 - first + map[cell] : map[cell] - first,
        palette: bits & 7,
        flipX: (bits & 0x20) !== 0,
        flipY: (bits & 0x40) !== 0,
        bank: (bits >> 3) & 1,
      };
    }
    const index = form.tallSprites ? Math.floor(ty / 2) * across * 2 + tx * 2 + (ty % 2) : cell;
    return { index, palette: attributes[index] & 7, flipX: false, flipY: false, bank: 0 };
  });
}

// The scene as a Game Boy Color shows it: each cell's tile, flipped as its attributes say, in
// its palette's colours; colour 0 of a see-through picture not drawn.
export function colourScene(picture, form) {
  const { width, height } = picture;
  const own = picture.tiles ?? new Uint8Array();
  const set = picture.setTiles ?? new Uint8Array();
  const tiles = new Uint8Array(set.length + own.length);
  tiles.set(set);
  tiles.set(own, set.length);
  const palettes = picture.palettes;
  const words = new Uint32Array(width * height);
  const across = width / 8;
  cellSources(picture, form).forEach((source, cell) => {
    const tile = tileColours(tiles, source.index, false);
    const left = (cell % across) * 8;
    const top = Math.floor(cell / across) * 8;
    for (let row = 0; row < 8; ++row) {
      for (let k = 0; k < 8; ++k) {
        const colour = tile[(source.flipY ? 7 - row : row) * 8 + (source.flipX ? 7 - k : k)];
        words[(top + row) * width + left + k] = form.transparent && colour === 0 ? 0
          : words15[palettes[4 * source.palette + colour] & 32767];
      }
    }
  });
  return words;
}

// How many colours each 8x8 cell holds (8 x 16 pairs counted together for 8x16 sprites), and
// the cells of more than `room`: the tiles a palette cannot hold.
export function crowdedCells(picture, room, tall = false) {
  const { width, height, colours, alpha } = picture;
  const across = width / 8;
  const unitHeight = tall ? 16 : 8;
  const crowded = new Map();
  for (let y0 = 0; y0 + unitHeight <= height; y0 += unitHeight) {
    for (let x0 = 0; x0 < width; x0 += 8) {
      const seen = new Set();
      for (let y = y0; y < y0 + unitHeight; ++y) {
        for (let x = x0; x < x0 + 8; ++x) {
          const p = y * width + x;
          if (!(alpha && room === 3 && alpha[p] === 0)) {
            seen.add(colours[p]);
          }
        }
      }
      if (seen.size > room) {
        for (let y = y0; y < y0 + unitHeight; y += 8) {
          crowded.set((y / 8) * across + x0 / 8, seen.size);
        }
      }
    }
  }
  return crowded;
}
