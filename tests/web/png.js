// PNGs of 8-bit greys (and colours), written and read back, for the page's tests and its benchmark.
'use strict';
const zlib = require('node:zlib');

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) {
      crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// The bytes of a PNG of `width` x `height` pixels, in rows from the top, rows unfiltered: of one
// channel, a grey; of two, a grey and its alpha; of three, red, green and blue; of four, and
// alpha.
function greyPng(width, height, greys, channels = 1) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = { 1: 0, 2: 4, 3: 2, 4: 6 }[channels]; // grey, grey and alpha, RGB, RGBA
  const row = width * channels;
  const rows = [];
  for (let y = 0; y < height; ++y) {
    rows.push(Buffer.from([0]), Buffer.from(greys.subarray(y * row, (y + 1) * row)));
  }
  return Buffer.concat([signature, chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

// A PNG's size, header fields, the filters of its rows and its grey values, one byte a pixel;
// throws on a chunk whose checksum is wrong.
function readGreyPng(bytes) {
  if (!bytes.subarray(0, 8).equals(signature)) {
    throw new Error('not a PNG');
  }
  let header = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (bytes.readUInt32BE(at + 8 + length) !== crc32(bytes.subarray(at + 4, at + 8 + length))) {
      throw new Error(`the ${type} chunk's checksum is wrong`);
    }
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const greys = new Uint8Array(width * height);
  const filters = [];
  // Undo the rows' filters: none, sub, up, average or Paeth.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    filters.push(filter);
    for (let x = 0; x < width; ++x) {
      const value = raw[y * (width + 1) + 1 + x];
      const a = x > 0 ? greys[y * width + x - 1] : 0;
      const b = y > 0 ? greys[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? greys[(y - 1) * width + x - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      greys[y * width + x] = (value + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  return { width, height, fields: [...header.subarray(8)], filters, greys };
}

module.exports = { greyPng, readGreyPng };
