// The most new pictures a 60 Hz display can show of the dot torus, from the show's own picture
// times: reads the raw 320x240 RGB frames of a virtual capture at 70 frames a second (one a
// refresh) on standard input and counts the display frames (sixtieths of a second) in which at
// least one new picture begins. The show repeats a picture now and then, so this is less than
// the display's 60 a second; the page cannot show more.
// Usage: morvane-capture --from A --to B --raw-video /dev/stdout | node picture_windows.js
'use strict';
const crypto = require('node:crypto');

const frameBytes = 320 * 240 * 3;
let pending = Buffer.alloc(0), frames = 0, previous = '';
const windows = new Set();
let changes = 0;

process.stdin.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  while (pending.length >= frameBytes) {
    const digest = crypto.createHash('md5').update(pending.subarray(0, frameBytes)).digest('hex');
    pending = pending.subarray(frameBytes);
    if (digest !== previous) {
      ++changes;
      windows.add(Math.floor(frames * 60 / 70));
    }
    previous = digest;
    ++frames;
  }
});
process.stdin.on('end', () => {
  if (frames === 0) {
    console.error('picture_windows.js: no frames came in');
    process.exit(1);
  }
  const seconds = frames / 70;
  console.log(`torus, virtual run: ${(changes / seconds).toFixed(1)} new pictures a second; a 60 Hz display ` +
    `can show a new one in ${(windows.size / seconds).toFixed(1)} of its 60 frames a second`);
});
