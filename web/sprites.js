// A sprite sheet's frames drawn back from their tables, as the Game Boy draws a metasprite:
// from the pivot, each item's offset added to the last; each sprite 8 x 8, or 8 x 16 from an
// even tile and the next, mirrored as its flip bits say; colour 0 not drawn. And what a frame
// costs the hardware: its sprites, and the most on one line of the screen (10 at most are
// drawn). Pure functions.
import { tileColours } from './tiles.js';

// Nothing drawn: the pixel shows what lies behind the sprite.
export const undrawn = 255;

// Frame k's items, from the frames the worker read: { dy, dx, tile, props } each.
export function frameItems(frames, k) {
  const begin = k === 0 ? 0 : frames.ends[k - 1];
  const items = [];
  for (let i = begin; i < frames.ends[k]; ++i) {
    const at = 4 * i;
    items.push({ dy: frames.items[at], dx: frames.items[at + 1], tile: frames.items[at + 2] & 255, props: frames.items[at + 3] & 255 });
  }
  return items;
}

// The sheet's layout from the options as typed (the tool has taken them, or nothing is drawn):
// the frame's size, and its pivot (the centre where none is given).
export function sheetLayout(options) {
  const width = Number(options.frameWidth);
  const height = Number(options.frameHeight);
  const [x, y] = options.pivot.trim() === '' ? [width / 2, height / 2].map(Math.floor)
    : options.pivot.split(',').map(Number);
  return { width, height, pivotX: x, pivotY: y };
}

// Frame k drawn back into colour numbers (`undrawn` where no sprite draws), `layout.width` x
// `layout.height`: where a sprite falls outside its frame, that part is not drawn. In colour,
// each is 4 times its sprite's palette (the properties' bits 0-2) plus its colour number.
export function drawFrame(items, tiles, layout, form) {
  const { width, height } = layout;
  const colours = new Uint8Array(width * height).fill(undrawn);
  const high = form.tallSprites ? 16 : 8;
  let x = layout.pivotX;
  let y = layout.pivotY;
  for (const item of items) {
    x += item.dx;
    y += item.dy;
    const first = form.tallSprites ? item.tile & 0xfe : item.tile;
    const halves = [tileColours(tiles, first, form.oneBit), ...(form.tallSprites ? [tileColours(tiles, first + 1, form.oneBit)] : [])];
    for (let r = 0; r < high; ++r) {
      const from = item.props & 0x40 ? high - 1 - r : r;
      for (let c = 0; c < 8; ++c) {
        const colour = halves[from >> 3][(from & 7) * 8 + (item.props & 0x20 ? 7 - c : c)];
        const px = x + c;
        const py = y + r;
        if (colour !== 0 && px >= 0 && px < width && py >= 0 && py < height) {
          colours[py * width + px] = form.cgb ? ((item.props & 7) << 2) | colour : colour;
        }
      }
    }
  }
  return colours;
}

// Every frame drawn back at its place in the sheet.
export function drawSheet(picture, layout, form) {
  const { width, height, frames, tiles } = picture;
  const colours = new Uint8Array(width * height).fill(undrawn);
  const across = width / layout.width;
  for (let k = 0; k < frames.ends.length; ++k) {
    const frame = drawFrame(frameItems(frames, k), tiles, layout, form);
    const left = (k % across) * layout.width;
    const top = Math.floor(k / across) * layout.height;
    for (let y = 0; y < layout.height; ++y) {
      colours.set(frame.subarray(y * layout.width, (y + 1) * layout.width), (top + y) * width + left);
    }
  }
  return colours;
}

// The most sprites on one line of the screen, of a frame's items: the hardware draws 10.
export function spritesPerLine(items, form) {
  const high = form.tallSprites ? 16 : 8;
  const tops = [];
  let y = 0;
  for (const item of items) {
    y += item.dy;
    tops.push(y);
  }
  // The most is on the line of some sprite's top row: those begun by then and not yet ended.
  tops.sort((a, b) => a - b);
  let most = 0;
  for (let i = 0, first = 0; i < tops.length; ++i) {
    while (tops[first] <= tops[i] - high) {
      ++first;
    }
    let last = i;
    while (last + 1 < tops.length && tops[last + 1] === tops[i]) {
      ++last;
    }
    most = Math.max(most, last - first + 1);
  }
  return most;
}

// The most sprites the hardware draws on one line of the screen.
export const spritesALine = 10;
