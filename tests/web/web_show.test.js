// The show in Chromium (Debian's /usr/bin/chromium driven by playwright-core), served from
// build/web/ by a plain static server on 127.0.0.1:
// - virtual time: the page's trace, its pictures at the golden moments and its mixed sound
//   equal a native virtual run's, line for line and checksum for checksum;
// - real time: the title is painted, the audio context runs, the song position moves, a key
//   ends the show with the end text, and the picture is 4:3 and letterboxed at 1280x800;
// - a missing or damaged vt.dat gives the native program's one-line message on the page;
// - `?t=S` starts the show at S: in virtual time the page's trace and its pictures from S on
//   equal the native run's; in real time the picture of S is painted and "Link to this moment"
//   gives a link to where the show is.
// Settings: MORVANE_WEB_DIR (the folder), MORVANE_NATIVE_DIR (native build: program and data),
// MORVANE_WEB_SHOTS (where screenshots go).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {chromium} = require('playwright-core');
const {serve} = require('./serve.js');
const {pictureChecksum, fnv1a64} = require('./png_checksum.js');

const webDir = process.env.MORVANE_WEB_DIR;
const nativeDir = process.env.MORVANE_NATIVE_DIR;
const shotsDir = process.env.MORVANE_WEB_SHOTS || os.tmpdir();
// The moments of the whole-show check (tests/golden).
const goldenTimes = [6000, 13000, 22000, 30000, 39000, 45000, 50500, 60000, 70000, 80000, 90000, 100000,
  105000, 115000, 125000, 133000, 140000, 150000, 160000, 170000, 185000, 195000];
// Limits only so that a hung page fails instead of hanging CI; nothing is measured against them.
// A real-time show is over in 200 s whatever the load.
const showLimitMs = 5 * 60 * 1000;

let server, address, browser;

before(async () => {
  assert.ok(webDir && nativeDir, 'MORVANE_WEB_DIR and MORVANE_NATIVE_DIR must be set');
  address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage(query, setup) {
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (setup) await setup(page);
  await page.goto(address + query);
  return {page, errors};
}

// Waits for `predicate(arg)` in the page; a show that stopped on an error fails the wait at once.
function waitInPage(page, predicate, arg, polling = 100) {
  const source = `(() => {
    if (window.morvane && morvane.state === 'failed') throw new Error('the show stopped: ' + morvane.console.slice(-300));
    return (${predicate.toString()})(${JSON.stringify(arg === undefined ? null : arg)});
  })()`;
  return page.waitForFunction(source, null, {timeout: showLimitMs, polling});
}

async function waitForEnd(page) {
  await page.waitForFunction(() => window.morvane && (window.morvane.state === 'ended' || window.morvane.state === 'failed'),
    null, {timeout: showLimitMs, polling: 250});
  return page.evaluate(() => ({state: morvane.state, status: morvane.status, console: morvane.console,
    shown: document.getElementById('console').hidden ? '' : document.getElementById('console').textContent}));
}

// The native program in virtual time in a folder of its own. `replace` gives other contents for
// data files (null: the file is left out).
function nativeVirtualRun(extraEnv = {}, replace = {}) {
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

function nativeReference(extraEnv = {}) {
  const run = nativeVirtualRun({MORVANE_TRACE: 'trace.txt', MORVANE_SHOTS: '.', MORVANE_SHOT_AT: goldenTimes.join(','),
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

test('virtual time: the trace, the pictures at the golden moments and the sound equal the native run', async () => {
  const native = nativeReference();
  const {page, errors} = await openPage('?clock=virtual&wav=1&shots=' + goldenTimes.join(','));
  const end = await waitForEnd(page);
  assert.equal(end.state, 'ended');
  assert.equal(end.status, 0);
  const trace = await page.evaluate(() => morvane.trace());
  assert.deepEqual(trace.split('\n'), native.trace.split('\n'));
  const frames = await page.evaluate(() => morvane.frames);
  for (const ms of goldenTimes) assert.equal(frames[ms], native.frames[ms], `picture at ${ms} ms`);
  assert.equal(end.console, native.console, 'the console text');
  // libxmp built for the web mixes the songs exactly as the native one does.
  assert.equal(await page.evaluate(() => morvane.checksum('/show.wav')), native.wav, 'the mixed sound');
  assert.deepEqual(errors, []);
  await page.close();
});

test('?clock=virtual&t=S: the trace, the pictures from S on and the sound equal the native run started at S', async () => {
  const start = '1:05.5';
  const native = nativeReference({MORVANE_START: start});
  const {page, errors} = await openPage(`?clock=virtual&wav=1&t=${start}&shots=` + goldenTimes.join(','));
  const end = await waitForEnd(page);
  assert.equal(end.status, 0);
  const trace = await page.evaluate(() => morvane.trace());
  assert.deepEqual(trace.split('\n'), native.trace.split('\n'));
  assert.match(trace, /^1000 enter introPart/, 'the parts passed on the way are in the trace');
  const frames = await page.evaluate(() => morvane.frames);
  for (const ms of goldenTimes.filter((t) => t >= 65500)) assert.equal(frames[ms], native.frames[ms], `picture at ${ms} ms`);
  assert.equal(end.console, native.console, 'the console text');
  assert.equal(await page.evaluate(() => morvane.checksum('/show.wav')), native.wav, 'the mixed sound');
  assert.deepEqual(errors, []);
  await page.close();
});

test('?t=S in real time: the picture of S is painted, and Link to this moment gives where the show is', async () => {
  const {page, errors} = await openPage('?t=40.005');
  await page.click('#start');
  // The opening picture holds still around 40 s: a picture that is not all black is painted.
  await waitInPage(page, () => {
    const c = document.getElementById('screen');
    if (c.hidden || c.width < 2) return false;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 0) return true;
    return false;
  });
  assert.ok(await page.evaluate(() => morvane.clockMs()) >= 40005, 'the show went on from its start');
  assert.equal(await page.textContent('#moment'), 'Link to this moment');
  await page.click('#moment');
  const link = new URL(await page.evaluate(() => location.href));
  const t = Number(link.searchParams.get('t'));
  assert.ok(t >= 40 && t < 40 + showLimitMs / 1000, `t=${link.searchParams.get('t')}`);
  assert.equal(await page.getAttribute('#moment-link', 'href'), link.toString());
  await page.keyboard.press('x');
  const end = await waitForEnd(page);
  assert.equal(end.status, 1);
  assert.match(end.shown, /Shutdown code:1$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('real time: title, sound, song position, a key ends the show with the end text', async () => {
  const {page, errors} = await openPage('');
  await page.click('#start');
  const started = Date.now();
  // The intro's title fades in from black: the canvas shows a picture that is not all black.
  await waitInPage(page, () => {
    const c = document.getElementById('screen');
    if (c.hidden || c.width < 2) return false;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 0) return true;
    return false;
  });
  console.log(`# title painted ${Date.now() - started} ms after the click`);
  await waitInPage(page, () => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 200) return true;
    return false;
  });
  assert.equal(await page.evaluate(() => morvane.audio && morvane.audio.state), 'running');
  // The song position the show reads moves on: frames heard grow, and the rows it read change.
  const heard = await page.evaluate(() => morvane.framesHeard());
  await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 4, heard);
  await waitInPage(page, () => morvane.rows().split('\n').filter((l) => /^\d+ \d+ \d+ /.test(l)).length >= 2);

  // The picture: 4:3, as large as fits, centred in the stage; a screenshot to look at.
  const box = await page.evaluate(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return {c: {x: c.x, y: c.y, w: c.width, h: c.height}, s: {x: s.x, y: s.y, w: s.width, h: s.height}};
  });
  assert.ok(Math.abs(box.c.w * 3 - box.c.h * 4) <= 4, `4:3: ${JSON.stringify(box)}`);
  assert.ok(Math.abs(box.c.h - box.s.h) <= 1 || Math.abs(box.c.w - box.s.w) <= 1, 'as large as fits');
  assert.ok(Math.abs((box.c.x - box.s.x) * 2 + box.c.w - box.s.w) <= 2, 'centred across');
  assert.ok(Math.abs((box.c.y - box.s.y) * 2 + box.c.h - box.s.h) <= 2, 'centred down');
  await page.screenshot({path: path.join(shotsDir, 'web-real-1280x800.png')});

  await page.keyboard.press('Shift');  // a modifier alone is no key
  await page.keyboard.press('x');
  const end = await waitForEnd(page);
  assert.equal(end.status, 0);
  assert.match(end.shown, /You have been watching the Final version of morvane by Vantorel/);
  assert.match(end.shown, /Shutdown code:0$/);
  await page.screenshot({path: path.join(shotsDir, 'web-end-1280x800.png')});
  assert.deepEqual(errors, []);
  await page.close();
});

// A data file that is not there, or that is damaged, gives the native program's one line on the
// page and its status. The archive is read when the intro needs its first picture, a song when
// it starts.
const badFiles = [
  {file: 'vt.dat', what: 'missing', body: null},
  {file: 'vt.dat', what: 'cut short', body: Buffer.alloc(1000)},
  {file: 'intro.xm', what: 'missing', body: null},
  {file: 'main.xm', what: 'not a module', body: Buffer.from('not a module\n'.repeat(10))},
];
for (const bad of badFiles) {
  test(`a ${bad.what} ${bad.file} gives the native program's one-line message on the page`, async () => {
    const native = nativeVirtualRun({}, {[bad.file]: bad.body});
    fs.rmSync(native.dir, {recursive: true, force: true});
    const reply = bad.body === null ? {status: 404, body: 'not found'} : {status: 200, body: bad.body};
    const {page} = await openPage('?clock=virtual', (p) => p.route('**/' + bad.file, (r) => r.fulfill(reply)));
    const end = await waitForEnd(page);
    assert.equal(end.status, native.status);
    assert.equal(end.status, 1);
    const nativeLine = native.stdout.trim().split('\n').pop();
    assert.match(nativeLine, new RegExp(bad.file.replace('.', '\\.')));
    assert.equal(end.shown.trim().split('\n').pop(), nativeLine);
    await page.close();
  });
}

test('without JavaScript the page says so in one line', async () => {
  const context = await browser.newContext({javaScriptEnabled: false});
  const page = await context.newPage();
  await page.goto(address);
  assert.equal((await page.textContent('#status')).trim(), 'This page needs JavaScript and WebAssembly.');
  assert.equal(await page.isVisible('#status'), true);
  await context.close();
});

test('leaving the page ends the show the orderly way, as closing the window does', async () => {
  const {page, errors} = await openPage('');
  await page.click('#start');
  await waitInPage(page, () => morvane.clockMs() > 1500);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false})));
  const end = await waitForEnd(page);
  assert.equal(end.status, 0);
  assert.match(end.shown, /Shutdown code:0$/);
  assert.deepEqual(errors, []);
  await page.close();
});
