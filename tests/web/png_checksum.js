// The picture in a PNG frame file as the whole-show check sums it: "WxH:<FNV-1a 64 of the 8-bit
// RGB bytes>". Reads the files the native program writes: 8-bit indexed, not interlaced.
'use strict';
const zlib = require('node:zlib');

function decodeIndexedPng(file) {
  let offset = 8;
  let width = 0, height = 0, palette = null;
  const data = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString('latin1', offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? pixels[y * width + x - 1] : 0;
      const b = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * width + x] = (line[x] + predicted) & 255;
    }
  }
  return {width, height, pixels, palette};
}

// FNV-1a 64 in two 32-bit halves (the prime is 2^40 + 0x1b3), from the start value the
// whole-show check uses, 1469598103934665603.
function fnv1a64(bytes) {
  let hi = 0x14650fb0, lo = 0x739d0383;
  for (let i = 0; i < bytes.length; ++i) {
    lo = (lo ^ bytes[i]) >>> 0;
    const m = lo * 0x1b3;  // exact: below 2^41
    hi = (Math.imul(hi, 0x1b3) + Math.floor(m / 0x100000000) + (lo << 8)) >>> 0;
    lo = m >>> 0;
  }
  return hi.toString(16).padStart(8, '0') + lo.toString(16).padStart(8, '0');
}

function pictureChecksum(file) {
  const {width, height, pixels, palette} = decodeIndexedPng(file);
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < pixels.length; ++i) palette.copy(rgb, i * 3, pixels[i] * 3, pixels[i] * 3 + 3);
  return `${width}x${height}:${fnv1a64(rgb)}`;
}

module.exports = {pictureChecksum, fnv1a64};
