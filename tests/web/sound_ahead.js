// How far the sound is ahead of the pictures the page paints from the show's worker: the page
// measures it at each picture, from what the sound's worklet renders and when the browser says
// that is heard (morvane.followSound, set before Start). Run from the tests, given the page.
'use strict';

// {known, median} in ms: the pictures measured so far and the median of their figures.
async function soundAheadOfPictures(page) {
  const ahead = await page.evaluate(() => morvane.soundAhead.map((a) => a.aheadMs));
  const known = ahead.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  return {known: known.length, median: known.length ? known[known.length >> 1] : NaN};
}

module.exports = {soundAheadOfPictures};
