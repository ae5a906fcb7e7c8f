// How far the sound is ahead of the pictures the page paints from the show's worker: the page
// measures it at each picture, from what the sound's worklet renders and when the browser says
// that is heard (morvane.followSound, set before Start). Run from the tests, given the page.
'use strict';

// {known, median, songStart}: the pictures measured so far, the median of their figures (ms), and
// the figure at the first picture made with the run's first song.
async function soundAheadOfPictures(page) {
  const ahead = await page.evaluate(() => morvane.soundAhead());
  const known = ahead.map((a) => a.aheadMs).filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  const first = ahead.find((a) => a.song === 1 && Number.isFinite(a.aheadMs));
  return {known: known.length, median: known.length ? known[known.length >> 1] : NaN, songStart: first ? first.aheadMs : NaN};
}

module.exports = {soundAheadOfPictures};
