// The show in Debian's Firefox ESR, driven through WebDriver BiDi by puppeteer-core (no browser
// downloaded), served from build/web/ by the plain static server:
// - virtual time, the show in its worker and on the page's thread (?worker=0): the trace, the
//   pictures at the golden moments and the mixed sound equal a native virtual run's;
// - real time with a PulseAudio server as the desktop's sound: the title is painted, the audio
//   context runs, the song position moves, a key ends the show with the end text;
// - reduced flashing: the show plays through the torus's strobe and the limiter holds pictures back;
// - no sound output at all (no server to reach): the audio context never runs, and the show goes
//   on in time without sound, saying so, until "End" ends it;
// - while the show waits for the main song, which the server holds back, "End" ends it at once.
// - choosing a part plays from its start (the time from the choice to its first picture is
//   printed); Pause holds the clock and the song, and Play goes on from there.
// Settings as for web_show.test.js; MORVANE_PULSE_SERVER names the PulseAudio server to play on
// (without it, a private one is started for the test).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve.js');
const {goldenTimes, nativeReference, assertEqualsNativeRun} = require('./native_run.js');
const {soundAheadOfPictures} = require('./sound_ahead.js');

const parts = JSON.parse(fs.readFileSync(path.join(__dirname, '../../show/parts.json'), 'utf8')).parts;

const webDir = process.env.MORVANE_WEB_DIR;
const nativeDir = process.env.MORVANE_NATIVE_DIR;
const root = path.resolve(__dirname, '../..');
// Limits only so that a hung page fails instead of hanging CI; nothing is measured against them.
const showLimitMs = 5 * 60 * 1000;

let server, address, pulseServer, ownPulseDir = null;

before(async () => {
  assert.ok(webDir && nativeDir, 'MORVANE_WEB_DIR and MORVANE_NATIVE_DIR must be set');
  address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  pulseServer = process.env.MORVANE_PULSE_SERVER;
  if (!pulseServer) {
    ownPulseDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-pulse-'));
    pulseServer = execFileSync(path.join(root, 'scripts/pulse-server.sh'), ['start', ownPulseDir], {encoding: 'utf8'}).trim();
  }
});

after(async () => {
  if (server) server.close();
  if (ownPulseDir) {
    execFileSync(path.join(root, 'scripts/pulse-server.sh'), ['stop', ownPulseDir]);
    fs.rmSync(ownPulseDir, {recursive: true, force: true});
  }
});

// Firefox with its sound on `pulse` (a server address, or one nobody answers at).
async function withFirefox(pulse, body) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    protocolTimeout: showLimitMs + 60 * 1000,  // a wait for the page is one call
    env: {...process.env, PULSE_SERVER: pulse},
    extraPrefsFirefox: {'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0},
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await body(page, errors);
  } finally {
    await browser.close();
  }
}

function waitInPage(page, predicate, arg, polling = 100) {
  return page.waitForFunction((source, a) => {
    if (window.morvane && morvane.state === 'failed') throw new Error('the show stopped: ' + morvane.console.slice(-300));
    return eval(source)(a);
  }, {timeout: showLimitMs, polling}, predicate.toString(), arg === undefined ? null : arg);
}

async function waitForEnd(page) {
  await waitInPage(page, () => morvane.state === 'ended', undefined, 250);
  return page.evaluate(() => ({status: morvane.status, console: morvane.console,
    shown: document.getElementById('console').hidden ? '' : document.getElementById('console').textContent}));
}

// The show in its worker (the page on 127.0.0.1 is a secure context) and on the page's thread.
const ways = [{name: 'in a worker', query: '?', worker: true}, {name: 'on the page\'s thread', query: '?worker=0&', worker: false}];
for (const way of ways) {
  test(`Firefox, virtual time ${way.name}: the trace, the pictures at the golden moments and the sound equal the native run`, async () => {
    const native = nativeReference(nativeDir);
    await withFirefox(pulseServer, async (page, errors) => {
      await page.goto(address + way.query + 'clock=virtual&wav=1&shots=' + goldenTimes.join(','));
      const end = await waitForEnd(page);
      assert.equal(await page.evaluate(() => morvane.worker), way.worker);
      await assertEqualsNativeRun(page, end, native);
      assert.equal(await page.evaluate(() => morvane.heldBack()), 0, 'full flashing holds nothing back');
      assert.deepEqual(errors, []);
    });
  });
}

test('Firefox, reduced flashing: the show plays through the torus\'s strobe with the limiter on', async () => {
  await withFirefox(pulseServer, async (page, errors) => {
    await page.goto(address + '?clock=virtual&flashing=reduced&keys=86000');
    assert.equal(await page.evaluate(() => morvane.flashing()), 'reduced');
    const end = await waitForEnd(page);
    assert.equal(end.status, 1, 'the key ends it after the torus');
    assert.ok(await page.evaluate(() => morvane.pictures()) > 100, 'pictures were made');
    assert.ok(await page.evaluate(() => morvane.heldBack()) > 0, 'the limiter held pictures back');
    assert.deepEqual(errors, []);
  });
});

test('Firefox, real time: title, sound, song position, a key ends the show with the end text', async () => {
  await withFirefox(pulseServer, async (page, errors) => {
    await page.goto(address);
    await page.evaluate(() => { morvane.followSound = true; });
    await page.click('#start');
    await waitInPage(page, () => morvane.presented > 0 && morvane.audio && morvane.audio.state === 'running');
    assert.equal(await page.evaluate(() => morvane.worker), true, 'the show runs in a worker');
    const heard = await page.evaluate(() => morvane.framesHeard());
    await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 4, heard);
    // Each picture is seen as its sound is heard, before and after the page has asked Firefox
    // its output latency (after two seconds of sound).
    await waitInPage(page, () => morvane.audio.currentTime > 3 &&
      morvane.soundAhead().filter((a) => Number.isFinite(a.aheadMs)).length >= 120);
    const {median, songStart} = await soundAheadOfPictures(page);
    assert.ok(Math.abs(median) <= 15, `the sound is ${median.toFixed(1)} ms ahead of the pictures`);
    assert.ok(songStart >= -30, `the intro's first picture came ${(-songStart).toFixed(0)} ms before its sound`);
    await waitInPage(page, () => morvane.rows().split('\n').filter((l) => /^\d+ \d+ \d+ /.test(l)).length >= 2);
    assert.notEqual(await page.evaluate(() => morvane.sound), false, 'it plays with sound');
    await page.keyboard.press('x');
    const end = await waitForEnd(page);
    assert.equal(end.status, 0);
    assert.match(end.shown, /You have been watching the Final version of morvane by Vantorel/);
    assert.match(end.shown, /Shutdown code:0$/);
    assert.deepEqual(errors, []);
  });
});

test('Firefox: End ends the show at once while it waits for a file still on its way', async () => {
  const release = server.hold('/main.xm.gz');
  try {
    await withFirefox(pulseServer, async (page, errors) => {
      await page.goto(address + '?t=36');
      await page.click('#start');
      await waitInPage(page, () => /^Still loading main\.xm/.test(document.getElementById('notice').textContent));
      await page.click('#end');
      const end = await waitForEnd(page);
      assert.equal(end.status, 1);
      assert.match(end.shown, /Shutdown code:1$/);
      assert.deepEqual(errors, []);
    });
  } finally {
    release();
  }
});

test('Firefox without any sound output: the show goes on in time without sound, saying so', async () => {
  const nowhere = 'unix:' + path.join(os.tmpdir(), 'morvane-no-pulse-server-here');
  await withFirefox(nowhere, async (page, errors) => {
    await page.goto(address);
    await page.click('#start');
    await waitInPage(page, () => morvane.sound === false);
    assert.notEqual(await page.evaluate(() => morvane.audio.state), 'running');
    assert.match(await page.$eval('#notice', (e) => e.textContent), /^Playing without sound/);
    // The song position goes by the clock: the show reads new rows and the title fades in.
    const rows = await page.evaluate(() => morvane.rows().split('\n').length);
    await waitInPage(page, (n) => morvane.rows().split('\n').length > n + 5, rows);
    await page.click('#end');
    const end = await waitForEnd(page);
    assert.equal(end.status, 0);
    assert.match(end.shown, /Shutdown code:0$/);
    assert.deepEqual(errors, []);
  });
});

test('Firefox: choosing a part plays from its start; Pause holds the clock and the song, Play goes on', async () => {
  await withFirefox(pulseServer, async (page, errors) => {
    await page.goto(address);
    await page.waitForSelector('#timeline:not([hidden])');
    await page.click('#start');
    await waitInPage(page, () => morvane.presented > 0 && morvane.audio && morvane.audio.state === 'running');
    assert.equal(await page.evaluate(() => morvane.worker), true, 'the show runs in a worker');
    for (const name of ['Torus', 'Scroller', 'Closing']) {
      const part = parts.find((p) => p.name === name);
      await page.evaluate((n) => [...document.querySelectorAll('#parts button')].find((b) => b.textContent === n).click(), name);
      await waitInPage(page, () => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs);
      assert.ok(await page.evaluate(() => morvane.clockMs()) >= part.start_ms, name);
      const took = await page.evaluate(() => morvane.firstPictureMs - morvane.chosenMs);
      console.log(`# Firefox: ${name} (${(part.start_ms / 1000).toFixed(1)} s): its first picture ${took.toFixed(0)} ms after the choice`);
    }
    await waitInPage(page, () => morvane.framesHeard() > 44100 / 2);
    await page.click('#pause');
    await new Promise((resolve) => setTimeout(resolve, 1000));  // what was rendered plays out
    const held = () => page.evaluate(() => [morvane.clockMs(), morvane.framesHeard(), morvane.pictures()]);
    const a = await held();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(await held(), a);
    await page.click('#pause');
    await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 4, a[1]);
    await page.click('#end');
    assert.equal((await waitForEnd(page)).status, 1);
    assert.deepEqual(errors, []);
  });
});
