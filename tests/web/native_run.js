// What the browser tests compare the page with: the native program (MORVANE_NATIVE_DIR's build)
// run in virtual time in a folder of its own.
'use strict';
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pictureChecksum, fnv1a64} = require('./png_checksum.js');

// The moments of the whole-show check (tests/golden).
const goldenTimes = [6000, 13000, 22000, 30000, 39000, 45000, 50500, 60000, 70000, 80000, 90000, 100000,
  105000, 115000, 125000, 133000, 140000, 150000, 160000, 170000, 185000, 195000];

// The native program in virtual time in a folder of its own. `replace` gives other contents for
// data files (null: the file is left out).
function nativeVirtualRun(nativeDir, extraEnv = {}, replace = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-native-'));
  for (const f of ['vt.dat', 'intro.xm', 'main.xm']) {
    if (!(f in replace)) fs.symlinkSync(path.resolve(nativeDir, f), path.join(dir, f));
    else if (replace[f] !== null) fs.writeFileSync(path.join(dir, f), replace[f]);
  }
  const run = spawnSync(path.resolve(nativeDir, 'morvane'), [], {
    cwd: dir, env: {...process.env, MORVANE_CLOCK: 'virtual', ...extraEnv}, encoding: 'utf8',
  });
  return {dir, status: run.status, stdout: run.stdout, stderr: run.stderr};
}

// The trace, the pictures at the golden moments, the console and the mixed sound of a whole
// native virtual run with `extraEnv` (each made once).
const cached = new Map();
function nativeReference(nativeDir, extraEnv = {}) {
  const key = JSON.stringify(extraEnv);
  if (!cached.has(key)) cached.set(key, nativeReferenceRun(nativeDir, extraEnv));
  return cached.get(key);
}

function nativeReferenceRun(nativeDir, extraEnv) {
  const run = nativeVirtualRun(nativeDir, {MORVANE_TRACE: 'trace.txt', MORVANE_SHOTS: '.', MORVANE_SHOT_AT: goldenTimes.join(','),
    MORVANE_WAV: 'show.wav', ...extraEnv});
  assert.equal(run.status, 0, run.stderr);
  const frames = {};
  for (const ms of goldenTimes) frames[ms] = pictureChecksum(fs.readFileSync(path.join(run.dir, ms + '.png')));
  const wav = fs.readFileSync(path.join(run.dir, 'show.wav'));
  const result = {trace: fs.readFileSync(path.join(run.dir, 'trace.txt'), 'utf8'), frames, console: run.stdout,
    wav: `${wav.length} ${fnv1a64(wav)}`};
  fs.rmSync(run.dir, {recursive: true, force: true});
  return result;
}

// A page's virtual run that ended (`end` from waitForEnd) against the native run: status 0, the
// same trace, pictures at the golden moments, console text and mixed sound.
async function assertEqualsNativeRun(page, end, native) {
  assert.equal(end.status, 0);
  assert.deepEqual((await page.evaluate(() => morvane.trace())).split('\n'), native.trace.split('\n'));
  const frames = await page.evaluate(() => morvane.frames);
  for (const ms of goldenTimes) assert.equal(frames[ms], native.frames[ms], `picture at ${ms} ms`);
  assert.equal(end.console, native.console, 'the console text');
  // libxmp built for the web mixes the songs exactly as the native one does.
  assert.equal(await page.evaluate(() => morvane.checksum('/show.wav')), native.wav, 'the mixed sound');
}

module.exports = {goldenTimes, nativeVirtualRun, nativeReference, assertEqualsNativeRun};
