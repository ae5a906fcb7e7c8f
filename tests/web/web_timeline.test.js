// The page's timeline, pause and bar in Chromium (Debian's /usr/bin/chromium driven by
// playwright-core), served from build/web/ by the plain static server:
// - the timeline lists the parts of the show's own table (parts.json); choosing one in virtual
//   time gives exactly the native run started there (trace, pictures, sound), and in real time
//   plays from there without fetching anything again (the time from the choice to the part's
//   first picture is printed, not asserted); the part playing is marked, keys on the controls
//   are theirs and Tab goes between the picture and the controls;
// - Pause in virtual time holds the clock, and the run equals the native run without a pause; in
//   real time it holds the clock, the picture and the song, through the button and the Media
//   Session, and Play goes on with no silence counted for the pause;
// - the bar: one line on a phone, every control at least 44x44 px, its texts at 4.5:1 or more;
//   full screen takes the picture with the bar, and Escape leaves it without a key for the show;
// - the end text's VT.NFO opens in the page, decoded from code page 437;
// - the share loaded counts every file and only rises; the painting counts start again with a
//   new show and do not count while the page is hidden.
// Settings as for web_show.test.js.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {chromiumPages, waitInPage, waitForEnd} = require('./chromium_page.js');
const {goldenTimes, nativeReference} = require('./native_run.js');
const {measureControls} = require('./page_controls.js');

const nativeDir = process.env.MORVANE_NATIVE_DIR;
const webDir = process.env.MORVANE_WEB_DIR;
const shotsDir = process.env.MORVANE_WEB_SHOTS || os.tmpdir();
const parts = JSON.parse(fs.readFileSync(path.join(__dirname, '../../show/parts.json'), 'utf8')).parts;
const partNamed = (name) => parts.find((p) => p.name === name);

const web = chromiumPages();
const openPage = web.openPage;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const partButton = (name) => `#parts button:text-is("${name}")`;

// A virtual run that the test interrupts, against the native run it must equal.
const virtualCases = [
  {
    name: 'choosing a part in virtual time plays exactly what the native run started at the part plays',
    native: {MORVANE_START: (partNamed('Points').start_ms / 1000).toFixed(3)},
    from: partNamed('Points').start_ms,
    act: async (page) => {
      await waitInPage(page, () => morvane.clockMs() > 20000);
      await page.click(partButton('Points'));
    },
  },
  {
    name: 'Pause in virtual time holds the clock, and the run equals the native run without a pause',
    native: {},
    from: 0,
    act: async (page) => {
      await waitInPage(page, () => morvane.clockMs() > 60000);
      await page.click('#pause');
      assert.equal(await page.textContent('#pause'), 'Play');
      // The show in its worker pauses when the message reaches it.
      await waitInPage(page, () => morvane.standingStill());
      const at = await page.evaluate(() => morvane.clockMs());
      await pause(1500);  // the show would have run tens of seconds meanwhile
      assert.equal(await page.evaluate(() => morvane.clockMs()), at, 'the clock stood still');
      assert.equal(await page.evaluate(() => morvane.state), 'running');
      await page.click('#pause');
      assert.equal(await page.textContent('#pause'), 'Pause');
    },
  },
];
for (const c of virtualCases) {
  test(c.name, async () => {
    const native = nativeReference(nativeDir, c.native);
    const {page, errors} = await openPage('?clock=virtual&wav=1&shots=' + goldenTimes.join(','));
    await page.waitForSelector('#timeline:not([hidden])');
    await c.act(page);
    const end = await waitForEnd(page);
    assert.equal(end.status, 0);
    assert.deepEqual((await page.evaluate(() => morvane.trace())).split('\n'), native.trace.split('\n'));
    const frames = await page.evaluate(() => morvane.frames);
    for (const ms of goldenTimes.filter((t) => t >= c.from)) assert.equal(frames[ms], native.frames[ms], `picture at ${ms} ms`);
    assert.equal(end.console, native.console, 'the console text');
    assert.equal(await page.evaluate(() => morvane.checksum('/show.wav')), native.wav, 'the mixed sound');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the timeline holds the parts of parts.json; choosing one plays from its start at once, fetching nothing again', async () => {
  const {page, errors, fetched} = await openPage('');
  await page.waitForSelector('#timeline:not([hidden])');
  assert.deepEqual(await page.$$eval('#parts button', (b) => b.map((e) => e.textContent)), parts.map((p) => p.name));
  await page.click('#start');
  await waitInPage(page, () => morvane.presented > 0);
  assert.equal(await page.getAttribute(partButton('Intro'), 'aria-current'), 'true');
  const before = fetched.length;
  for (const name of ['Torus', 'Scroller', 'Closing']) {
    const part = partNamed(name);
    await page.click(partButton(name));
    // The new run's first picture: painted after the choice (the run before's was long before).
    await waitInPage(page, () => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs);
    assert.ok(await page.evaluate(() => morvane.clockMs()) >= part.start_ms);
    const took = await page.evaluate(() => morvane.firstPictureMs - morvane.chosenMs);
    console.log(`# Chromium: ${name} (${(part.start_ms / 1000).toFixed(1)} s): its first picture ${took.toFixed(0)} ms after the choice`);
    await waitInPage(page, (n) => document.querySelector('#parts button[aria-current="true"]').textContent === n, name);
    assert.equal(await page.$$eval('#parts button[aria-current]', (b) => b.length), 1);
    const shown = await page.textContent('#now');
    assert.match(shown, /^\d:\d\d$/);
    const [m, s] = shown.split(':').map(Number);
    assert.ok((m * 60 + s) * 1000 >= part.start_ms - 1000, `${shown} shown in ${name}`);
  }
  assert.deepEqual(fetched.slice(before).filter((f) => /\.(js|wasm|gz|dat|xm|json)$/.test(f)), [], 'nothing fetched again');
  // The range plays from the moment chosen on it (a change, as a release or an arrow key makes).
  await page.$eval('#seek', (e) => {
    e.value = '100000';
    e.dispatchEvent(new Event('change'));
  });
  await waitInPage(page, () => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs && morvane.clockMs() >= 100000);
  assert.equal(await page.getAttribute(partButton('Points'), 'aria-current'), 'true');
  await page.click('#end');
  assert.equal((await waitForEnd(page)).status, 1);
  assert.deepEqual(errors, []);
  await page.close();
});

test('keys on the controls are theirs, Tab goes between the picture and the controls, and the picture takes the show\'s keys', async () => {
  const {page, errors} = await openPage('');
  await page.waitForSelector('#timeline:not([hidden])');
  await page.click('#start');
  await waitInPage(page, () => morvane.presented > 0);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stage', 'the picture has the focus');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), parts[0].name);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), parts[2].name);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stage');
  assert.equal(await page.evaluate(() => morvane.keysPressed), 0, 'Tab and the arrows were no keys for the show');
  // Enter on a part plays from it; on the range, the arrows move it and play from there.
  await page.keyboard.press('Tab');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await waitInPage(page, () => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs);
  assert.ok(await page.evaluate(() => morvane.clockMs()) >= parts[1].start_ms);
  assert.equal(await page.evaluate(() => morvane.keysPressed), 0);
  const chosen = await page.evaluate(() => morvane.chosenMs);
  await page.focus('#seek');
  await page.keyboard.press('ArrowRight');
  await waitInPage(page, (c) => morvane.chosenMs > c && morvane.firstPictureMs > morvane.chosenMs, chosen);
  assert.equal(await page.evaluate(() => morvane.keysPressed), 0);
  // A key on the picture is the show's: the show ends where it next looks at the keys, with the
  // code of a key in the main show (played to its end, it would give 0).
  await page.focus('#stage');
  await page.keyboard.press('x');
  assert.equal(await page.evaluate(() => morvane.keysPressed), 1, 'a key on the picture is the show\'s');
  assert.equal((await waitForEnd(page)).status, 1);
  assert.match(await page.evaluate(() => morvane.trace()), /leave \w+Part[^\n]*\n\d+ shutdown 1\n?$/);
  assert.deepEqual(errors, []);
  await page.close();
});

// The handlers the page gives the Media Session, kept where the test can call them, as the
// system's media keys would.
function keepMediaHandlers(page) {
  return page.addInitScript(() => {
    window.mediaHandlers = {};
    const set = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
    navigator.mediaSession.setActionHandler = (action, handler) => {
      window.mediaHandlers[action] = handler;
      set(action, handler);
    };
  });
}

const pauseWays = [
  {how: 'the button', pause: (page) => page.click('#pause'), play: (page) => page.click('#pause')},
  {how: 'the Media Session', pause: (page) => page.evaluate(() => mediaHandlers.pause()),
    play: (page) => page.evaluate(() => mediaHandlers.play())},
];
for (const way of pauseWays) {
  test(`Pause through ${way.how} in real time holds the clock, the picture and the song; Play goes on from there`, async () => {
    const {page, errors} = await openPage('?t=51.5', {setup: keepMediaHandlers});
    assert.equal(await page.evaluate(() => navigator.mediaSession.metadata.title), 'morvane');
    await page.click('#start');
    await waitInPage(page, () => morvane.presented > 0 && morvane.framesHeard() > 44100 / 2);
    await way.pause(page);
    // What the output had rendered before plays out (its latency, well under a second), then the
    // song stands still with the clock and the picture.
    await pause(1000);
    const held = () => page.evaluate(() => ({clock: morvane.clockMs(), heard: morvane.framesHeard(), pictures: morvane.pictures(),
      paused: morvane.paused, session: navigator.mediaSession.playbackState}));
    const a = await held();
    await pause(1500);
    const b = await held();
    assert.deepEqual(b, a);
    assert.deepEqual([a.paused, a.session], [true, 'paused']);
    const late = await page.evaluate(() => morvane.lateFrames());
    await way.play(page);
    await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 2, a.heard);
    assert.equal(await page.evaluate(() => navigator.mediaSession.playbackState), 'playing');
    assert.ok(await page.evaluate(() => morvane.clockMs()) > a.clock);
    // The pause is no silence of the output: what was counted as late grew by far less than it.
    const lateAfter = await page.evaluate(() => morvane.lateFrames());
    assert.ok(lateAfter - late < 44100 / 2, `${lateAfter - late} frames counted late across the pause`);
    await page.click('#end');
    assert.equal((await waitForEnd(page)).status, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// The controls as a finger and an eye meet them, on a phone and on a laptop; screenshots of each.
const screens = [
  {name: 'phone', viewport: {width: 390, height: 844}},
  {name: 'laptop', viewport: {width: 1280, height: 800}},
];
for (const screen of screens) {
  test(`the bar on a ${screen.name} (${screen.viewport.width}x${screen.viewport.height}): one line, targets of 44x44 px, texts at 4.5:1`, async () => {
    const {page, errors} = await openPage('', {viewport: screen.viewport});
    await page.waitForSelector('#timeline:not([hidden])');
    await page.click('#start');
    await waitInPage(page, () => morvane.presented > 0 && morvane.clockMs() > 6000);
    await page.click('#moment');  // the link shows in the line above the bar
    const bar = await page.evaluate(measureControls, '#bar > *');
    assert.ok(bar.length >= 6, JSON.stringify(bar));
    const top = Math.max(...bar.map((c) => c.top)), bottom = Math.min(...bar.map((c) => c.bottom));
    assert.ok(top < bottom, `one line: ${JSON.stringify(bar)}`);
    assert.ok(Math.max(...bar.map((c) => c.right)) <= screen.viewport.width, 'within the screen');
    const targets = await page.evaluate(measureControls, '#bar button, #bar a, #timeline button, #timeline input');
    for (const t of targets) assert.ok(t.width >= 44 && t.height >= 44, `${t.what}: ${t.width}x${t.height}`);
    const texts = await page.evaluate(measureControls, '#version, #licence, #notice, #moment-link, #now, #parts button, #bar button');
    for (const t of texts) assert.ok(t.ratio >= 4.5, `${t.what}: contrast ${t.ratio.toFixed(2)}`);
    await page.screenshot({path: path.join(shotsDir, `web-bar-${screen.viewport.width}x${screen.viewport.height}.png`)});
    await page.click('#end');
    await waitForEnd(page);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('full screen takes the picture with the bar; Escape leaves it and the show goes on', async () => {
  const {page, errors} = await openPage('');
  await page.click('#start');
  await waitInPage(page, () => morvane.presented > 0);
  await page.click('#fullscreen');
  await waitInPage(page, () => document.fullscreenElement && document.fullscreenElement.id === 'player');
  for (const control of ['#pause', '#end', '#parts button']) assert.equal(await page.isVisible(control), true, control);
  await page.keyboard.press('Escape');
  await waitInPage(page, () => !document.fullscreenElement);
  assert.equal(await page.evaluate(() => morvane.keysPressed), 0, 'Escape was no key for the show');
  assert.equal(await page.evaluate(() => morvane.state), 'running');
  await page.click('#end');
  await waitForEnd(page);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the end text\'s VT.NFO opens in the page, decoded from code page 437', async () => {
  const {page, errors} = await openPage('?clock=virtual&keys=500');
  await waitForEnd(page);
  const decoded = await page.evaluate(() => [[0x41, 0x0d, 0x0a, 0x42], [0x80, 0x9b, 0xb0, 0xc9, 0xcd, 0xdb, 0xe1, 0xf8, 0xfe, 0xff],
    [0x41, 0x1a, 0x42]].map((b) => morvane.fromCodePage437(b)));
  assert.deepEqual(decoded, ['A\nB', '\u00c7\u00a2\u2591\u2554\u2550\u2588\u00df\u00b0\u25a0\u00a0', 'A']);
  const file = path.join(webDir, 'VT.NFO');
  if (fs.existsSync(file)) {
    await page.click('#console a[href="VT.NFO"]');
    await page.waitForSelector('#info[open]');
    const bytes = fs.readFileSync(file);
    assert.equal(await page.textContent('#info-text'), await page.evaluate((b) => morvane.fromCodePage437(b), [...bytes]));
    assert.match(await page.textContent('#info-text'), /morvane/);
    assert.equal(page.url(), web.address + '?clock=virtual&keys=500', 'the page stays');
    await page.click('#info-close');
    assert.equal(await page.isVisible('#info'), false);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the share loaded counts every file, the main song too, and only rises', async () => {
  const release = web.server.hold('/main.xm.gz');
  try {
    const {page, errors} = await openPage('', {setup: (p) => p.addInitScript(() => {
      window.loadingSaid = [];
      document.addEventListener('DOMContentLoaded', () => {
        const status = document.getElementById('status');
        new MutationObserver(() => window.loadingSaid.push(status.textContent)).observe(status, {childList: true, characterData: true, subtree: true});
      });
    })});
    await page.waitForSelector('#start:not([hidden])');
    // The first files are in, the main song is a quarter there: the page is not done loading.
    await waitInPage(page, () => /^Loading\u2026 \d+ %$/.test(document.getElementById('status').textContent) && morvane.loaded() > 50);
    assert.ok(await page.evaluate(() => morvane.loaded()) < 100);
    release();
    await waitInPage(page, () => document.getElementById('status').textContent === '');
    const said = (await page.evaluate(() => window.loadingSaid)).filter((t) => t).map((t) => Number(/(\d+) %/.exec(t)[1]));
    assert.ok(said.length > 1, JSON.stringify(said));
    for (let i = 1; i < said.length; ++i) assert.ok(said[i] >= said[i - 1], `rises only: ${said}`);
    assert.equal(await page.evaluate(() => morvane.loaded()), 100);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    release();
  }
});

test('the painting counts start again with Play again and do not count while the page is hidden', async () => {
  const {page, errors} = await openPage('', {setup: (p) => p.addInitScript(() => {
    window.seemHidden = false;
    Object.defineProperty(document, 'visibilityState', {get: () => (window.seemHidden ? 'hidden' : 'visible')});
  })});
  await page.click('#start');
  await waitInPage(page, () => morvane.presented > 5 && morvane.animationFrames > 5);
  await page.evaluate(() => { window.seemHidden = true; document.dispatchEvent(new Event('visibilitychange')); });
  const hidden = await page.evaluate(() => [morvane.presented, morvane.animationFrames, morvane.missedFrames]);
  await pause(1000);
  assert.deepEqual(await page.evaluate(() => [morvane.presented, morvane.animationFrames, morvane.missedFrames]), hidden);
  await page.evaluate(() => { window.seemHidden = false; document.dispatchEvent(new Event('visibilitychange')); });
  await waitInPage(page, (n) => morvane.animationFrames > n, hidden[1]);
  await page.click('#end');
  await waitForEnd(page);
  const again = await page.evaluate(() => {
    document.getElementById('again').click();
    return [morvane.presented, morvane.animationFrames, morvane.missedFrames, morvane.firstPictureMs];
  });
  assert.deepEqual(again, [0, 0, 0, -1]);
  await waitInPage(page, () => morvane.presented > 0);
  await page.click('#end');
  await waitForEnd(page);
  assert.deepEqual(errors, []);
  await page.close();
});
