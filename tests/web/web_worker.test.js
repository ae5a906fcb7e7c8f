// Where the page runs the show, in Chromium: in a Web Worker with its sound in an AudioWorklet
// where the browser has both, on the page's thread with `?worker=0` or without a worklet (as in a
// page served over plain http from another machine, not a secure context):
// - in real time each way paints the show, plays its sound, holds it with Pause and goes on with
//   Play, plays from a part chosen on the timeline, and ends with End; the worker way keeps one
//   worker for the running show and none after it, and shows each picture as its sound is heard;
// - in virtual time each way gives the native run's trace, pictures and sound;
// - the worker's pictures get their colours from the palette as the program's own do;
// - a worker that cannot start stops the show with a line on the page instead of hanging it.
// Settings as for web_show.test.js.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {chromiumPages, waitInPage, waitForEnd} = require('./chromium_page.js');
const {goldenTimes, nativeReference, assertEqualsNativeRun} = require('./native_run.js');
const {soundAheadOfPictures} = require('./sound_ahead.js');

const web = chromiumPages();
const parts = JSON.parse(fs.readFileSync(path.join(__dirname, '../../show/parts.json'), 'utf8')).parts;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const ways = [
  {name: 'in a worker', query: '', worker: true},
  {name: 'on the page\'s thread with ?worker=0', query: '?worker=0', worker: false},
  {name: 'on the page\'s thread without an AudioWorklet', query: '', worker: false,
    setup: (p) => p.addInitScript(() => { delete window.AudioWorkletNode; })},
];

// The workers running in the page (the show's is the only one it makes); the browser says one is
// gone once it has wound down, so a count other than `want` is looked at again for a while.
async function showWorkers(page, want) {
  const count = () => page.workers().length;
  for (let i = 0; i < 100 && count() !== want; ++i) await pause(100);
  return count();
}

for (const way of ways) {
  test(`real time ${way.name}: picture, sound, Pause and Play, a part from the timeline, End`, async () => {
    const {page, errors} = await web.openPage(way.query, way.setup);
    await page.waitForSelector('#timeline:not([hidden])');
    await page.evaluate(() => { morvane.followSound = true; });
    await page.click('#start');
    await waitInPage(page, () => morvane.presented > 0 && morvane.framesHeard() > 44100 / 2);
    assert.equal(await page.evaluate(() => morvane.worker), way.worker);
    if (way.worker) {
      // Each picture is seen as its sound is heard: the show's clock follows the sound heard
      // when a picture reaches the display. The output's latency or the way to the display left
      // out would put the pictures 20-60 ms off; the median holds on a busy machine.
      await waitInPage(page, () => morvane.soundAhead().filter((a) => Number.isFinite(a.aheadMs)).length >= 60);
      const {median, songStart} = await soundAheadOfPictures(page);
      assert.ok(Math.abs(median) <= 15, `the sound is ${median.toFixed(1)} ms ahead of the pictures`);
      // The intro's first picture waits for the song's first sound (the output's latency, 0.15-0.4
      // s in Chromium); a busy machine may show it late, never early.
      assert.ok(songStart >= -30, `the intro's first picture came ${(-songStart).toFixed(0)} ms before its sound`);
    }
    assert.equal(await showWorkers(page, way.worker ? 1 : 0), way.worker ? 1 : 0, 'the show\'s workers');
    await page.click('#pause');
    await pause(1000);  // what the output had rendered plays out
    const held = () => page.evaluate(() => [morvane.clockMs(), morvane.framesHeard(), morvane.pictures()]);
    const a = await held();
    await pause(1000);
    assert.deepEqual(await held(), a, 'the clock, the song and the picture stood still');
    await page.click('#pause');
    await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 4, a[1]);
    const torus = parts.find((p) => p.name === 'Torus');
    await page.click(`#parts button:text-is("Torus")`);
    await waitInPage(page, (t) => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs &&
      morvane.clockMs() >= t && morvane.framesHeard() > 44100 / 4, torus.start_ms);
    assert.equal(await showWorkers(page, way.worker ? 1 : 0), way.worker ? 1 : 0, 'the show\'s workers after the jump');
    await page.click('#end');
    const end = await waitForEnd(page);
    assert.equal(end.status, 1);
    assert.match(end.shown, /Shutdown code:1$/);
    assert.equal(await showWorkers(page, 0), 0, 'no worker after the show');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

for (const way of ways.slice(0, 2)) {
  test(`virtual time ${way.name}: the trace, the pictures and the sound equal the native run`, async () => {
    const native = nativeReference(process.env.MORVANE_NATIVE_DIR);
    const query = (way.query ? way.query + '&' : '?') + 'clock=virtual&wav=1&shots=' + goldenTimes.join(',');
    const {page, errors} = await web.openPage(query);
    const end = await waitForEnd(page);
    assert.equal(await page.evaluate(() => morvane.worker), way.worker);
    await assertEqualsNativeRun(page, end, native);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the worker\'s indexed pictures take their colours from the palette, red first, in both byte orders', async () => {
  const {page} = await web.openPage('');
  const wrong = await page.evaluate(() => {
    const palette = new Uint8Array(768), pixels = new Uint8Array(320 * 200);
    for (let k = 0; k < 256; ++k) palette.set([k, 255 - k, (k * 7 + 3) & 255], 3 * k);
    for (let n = 0; n < pixels.length; ++n) pixels[n] = (n * 31 + (n >> 8)) & 255;
    const found = [];
    for (const words of [true, false]) {
      const rgba = new Uint8ClampedArray(pixels.length * 4).fill(9);
      morvaneIndexedToRgba(pixels, palette, rgba, words);
      for (let n = 0; n < pixels.length; ++n) {
        const k = pixels[n], want = [k, 255 - k, (k * 7 + 3) & 255, 255];
        if (want.some((v, c) => rgba[4 * n + c] !== v)) {
          found.push(`${words ? 'words' : 'bytes'}: pixel ${n} (colour ${k}) is ${Array.from(rgba.slice(4 * n, 4 * n + 4))}`);
          break;
        }
      }
    }
    return found;
  });
  assert.deepEqual(wrong, []);
  await page.close();
});

test('a worker that cannot start stops the show with a line on the page', async () => {
  const {page} = await web.openPage('', (p) => p.route('**/show_worker.js', (r) => r.fulfill({status: 404, body: 'not found'})));
  await page.click('#start');
  const end = await waitForEnd(page);
  assert.equal(end.state, 'failed');
  assert.match(end.shown, /^morvane: the show stopped: /m);
  await page.close();
});
