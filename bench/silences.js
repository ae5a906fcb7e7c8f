// Silences in a recording of the show: runs of at least 10 ms where both channels are exactly
// zero (what an output plays when it is not fed), between the first and the last sound. The same
// count over the virtual run's WAV gives the silences that belong to the songs themselves.
// Usage: node silences.js FILE.raw|FILE.wav  (16-bit stereo; a WAV's 44-byte header is skipped)
'use strict';
const fs = require('node:fs');

const file = process.argv[2];
let bytes = fs.readFileSync(file);
if (file.endsWith('.wav')) bytes = bytes.subarray(44);
const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4) * 2);
const frames = samples.length / 2;
const rate = 44100, shortest = rate / 100;
let first = 0, last = frames - 1;
while (first < frames && samples[2 * first] === 0 && samples[2 * first + 1] === 0) ++first;
while (last > first && samples[2 * last] === 0 && samples[2 * last + 1] === 0) --last;
const runs = [];
let start = -1;
for (let i = first; i <= last + 1; ++i) {
  const silent = i <= last && samples[2 * i] === 0 && samples[2 * i + 1] === 0;
  if (silent && start < 0) start = i;
  if (!silent && start >= 0) {
    if (i - start >= shortest) runs.push({at: (start - first) / rate, ms: (i - start) * 1000 / rate});
    start = -1;
  }
}
const total = runs.reduce((t, r) => t + r.ms, 0);
const longest = runs.reduce((m, r) => Math.max(m, r.ms), 0);
console.log(`${file}: ${((last - first) / rate).toFixed(1)} s of sound; ${runs.length} silences of 10 ms or more, ` +
  `${total.toFixed(0)} ms in all, the longest ${longest.toFixed(0)} ms` +
  (runs.length ? `; at ${runs.slice(0, 12).map((r) => `${r.at.toFixed(1)} s (${r.ms.toFixed(0)} ms)`).join(', ')}` : ''));
