// A picture as a PNG file of 8-bit greys or colours (and alpha, where it has one), each row
// unfiltered, compressed with fflate's zlib: the mended image the page downloads, and converts as the command
// line converts that file.
import { zlibSync } from './fflate.js';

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

export function greyPng(picture) {
  const { width, height, alpha } = picture;
  const channels = alpha ? 2 : 1;
  const raw = new Uint8Array((width * channels + 1) * height);
  for (let y = 0, p = 0; y < height; ++y) {
    let at = y * (width * channels + 1) + 1;
    for (let x = 0; x < width; ++x, ++p) {
      raw[at++] = picture.grey[p];
      if (alpha) {
        raw[at++] = alpha[p];
      }
    }
  }
  return pngOf(width, height, alpha ? 4 : 0, raw);
}

// A picture read in colour (`colours`, 15 bits each: red in bits 0-4, green 5-9, blue 10-14) as
// a PNG of 8-bit red, green and blue (and alpha), each 5 bits widened as the screen shows them:
// read again, each is the same 15-bit colour.
export function colourPng(picture) {
  const { width, height, alpha, colours } = picture;
  const channels = alpha ? 4 : 3;
  const raw = new Uint8Array((width * channels + 1) * height);
  const widen = (v) => (v << 3) | (v >> 2);
  for (let y = 0, p = 0; y < height; ++y) {
    let at = y * (width * channels + 1) + 1;
    for (let x = 0; x < width; ++x, ++p) {
      const c = colours[p];
      raw[at++] = widen(c & 31);
      raw[at++] = widen((c >> 5) & 31);
      raw[at++] = widen((c >> 10) & 31);
      if (alpha) {
        raw[at++] = alpha[p];
      }
    }
  }
  return pngOf(width, height, alpha ? 6 : 2, raw);
}

// The PNG of rows already laid out (each after its filter byte, 0), of 8-bit samples of the
// colour type given.
function pngOf(width, height, colourType, raw) {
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
  header[8] = 8; // 8 bits a sample
  header[9] = colourType;
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlibSync(raw, { level: 9 })), chunk('IEND', new Uint8Array(0))];
  const png = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (png.set(part, at), at + part.length), 0);
  return png;
}
