// Mending a picture the tool refuses, as an artist would in an image editor, and the mended
// picture as a PNG file of 8-bit greys. Pure functions of a picture: { width, height, grey },
// the grey values in rows from the top, each row from the left. The page converts what they
// make with the tool's own module, as the command line converts the PNG.
'use strict';

// The grey levels of a picture, brightest first, with how many pixels hold each.
function greyLevels(picture) {
  const counts = new Uint32Array(256);
  for (const g of picture.grey) {
    ++counts[g];
  }
  const levels = [];
  for (let g = 255; g >= 0; --g) {
    if (counts[g] > 0) {
      levels.push({ grey: g, count: counts[g] });
    }
  }
  return levels;
}

// The four levels kept at first: the most common, a tie in count going to the brighter.
function commonLevels(levels) {
  return [...levels].sort((a, b) => b.count - a.count || b.grey - a.grey).slice(0, 4)
    .map((level) => level.grey);
}

// For each grey value, the kept level nearest to it by grey value, a tie going to the brighter.
function nearestKept(kept) {
  const nearest = new Uint8Array(256);
  for (let g = 0; g < 256; ++g) {
    let best = -1;
    for (const k of kept) {
      const closer = best < 0 || Math.abs(k - g) < Math.abs(best - g);
      const tieBrighter = best >= 0 && Math.abs(k - g) === Math.abs(best - g) && k > best;
      if (closer || tieBrighter) {
        best = k;
      }
    }
    nearest[g] = best;
  }
  return nearest;
}

// Every pixel of a level not in `kept` moved to the nearest kept level.
function mendGreys(picture, kept) {
  const nearest = nearestKept(kept);
  const grey = new Uint8Array(picture.grey.length);
  for (let p = 0; p < grey.length; ++p) {
    grey[p] = nearest[picture.grey[p]];
  }
  return { width: picture.width, height: picture.height, grey };
}

// The picture cut or grown to `width` x `height`, from its top left corner; pixels added are
// of the grey `fill`.
function reframe(picture, width, height, fill) {
  const grey = new Uint8Array(width * height).fill(fill);
  const across = Math.min(width, picture.width);
  for (let y = 0; y < Math.min(height, picture.height); ++y) {
    grey.set(picture.grey.subarray(y * picture.width, y * picture.width + across), y * width);
  }
  return { width, height, grey };
}

// Without the columns at the right and the rows at the bottom beyond the last whole tile;
// null for a picture narrower or lower than a tile, which would keep nothing.
function cropToTiles(picture) {
  const width = picture.width - (picture.width % 8);
  const height = picture.height - (picture.height % 8);
  return width > 0 && height > 0 ? reframe(picture, width, height, 0) : null;
}

// With columns at the right and rows at the bottom up to the next whole tile, in the
// brightest grey the picture holds.
function padToTiles(picture) {
  const up = (side) => Math.ceil(side / 8) * 8;
  let brightest = 0;
  for (const g of picture.grey) {
    brightest = Math.max(brightest, g);
  }
  return reframe(picture, up(picture.width), up(picture.height), brightest);
}

// The CRC-32 of PNG chunks.
const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc = crcTable[(crc ^ b) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// The picture as a PNG of 8-bit greys, each row unfiltered, compressed with fflate's zlib.
function greyPng(picture) {
  const { width, height } = picture;
  const raw = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; ++y) {
    raw.set(picture.grey.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  }
  const chunk = (type, data) => {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    out.set([...type].map((c) => c.charCodeAt(0)), 4);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  };
  const header = new Uint8Array(13);
  new DataView(header.buffer).setUint32(0, width);
  new DataView(header.buffer).setUint32(4, height);
  header[8] = 8; // 8 bits a sample; colour type 0, grey
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', fflate.zlibSync(raw, { level: 9 })), chunk('IEND', new Uint8Array(0))];
  const png = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (png.set(part, at), at + part.length), 0);
  return png;
}
