// The show in Chromium (Debian's /usr/bin/chromium driven by playwright-core), served from
// build/web/ by a plain static server on 127.0.0.1:
// - virtual time: the page's trace, its pictures at the golden moments and its mixed sound
//   equal a native virtual run's, line for line and checksum for checksum;
// - real time: the title is painted, the audio context runs, the song position moves, a key
//   ends the show with the end text, and the picture is 4:3 and letterboxed at 1280x800;
// - a damaged data file gives the native program's one-line message on the page; a missing one
//   is said before the show starts;
// - `?t=S` starts the show at S: in virtual time the page's trace and its pictures from S on
//   equal the native run's; in real time the picture of S is painted and "Link to this moment"
//   gives a link to where the show is.
// - on the way to a later start, held up by a download that stalls, the link is to the moment
//   asked for; the page says the download stalled, and the show goes on once it comes; a `t=`
//   that is no moment is said in the page's words, and the show plays from its start;
// - the main song may arrive late: the show waits for it, saying so, and plays on unchanged; End,
//   a key or leaving the page end it at once while it waits;
// - a tap on the picture ends the show at the end of the current part, "End" at once; the end
//   screen offers "Play again", which plays the show again, ten times without keeping anything of
//   the shows before;
// - an audio context that never plays: the show goes on by the clock, saying it plays without
//   sound, and follows the sound again once the context plays;
// - silences the browser counts in its output are counted in lateFrames();
// - the "Reduce flashing" checkbox is remembered, no link takes it away, and a reduced show plays.
// Settings: MORVANE_WEB_DIR (the folder), MORVANE_NATIVE_DIR (native build: program and data),
// MORVANE_WEB_SHOTS (where screenshots go).
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {spawnSync} = require('node:child_process');
const {chromiumPages, waitInPage, waitForEnd, showLimitMs} = require('./chromium_page.js');
const {goldenTimes, nativeVirtualRun, nativeReference, assertEqualsNativeRun} = require('./native_run.js');

const webDir = process.env.MORVANE_WEB_DIR;
const nativeDir = process.env.MORVANE_NATIVE_DIR;
const shotsDir = process.env.MORVANE_WEB_SHOTS || os.tmpdir();

const web = chromiumPages();
const openPage = web.openPage;

test('virtual time: the trace, the pictures at the golden moments and the sound equal the native run', async () => {
  const native = nativeReference(nativeDir);
  const {page, errors} = await openPage('?clock=virtual&wav=1&shots=' + goldenTimes.join(','));
  const end = await waitForEnd(page);
  assert.equal(end.state, 'ended');
  await assertEqualsNativeRun(page, end, native);
  assert.deepEqual(errors, []);
  await page.close();
});

test('?clock=virtual&t=S: the trace, the pictures from S on and the sound equal the native run started at S', async () => {
  const start = '1:05.5';
  const native = nativeReference(nativeDir, {MORVANE_START: start});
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

// On the way to a later start the show runs unseen; here it stops on the way, at the main song,
// which the server holds back. The link is then to the moment asked for, not to one never shown.
test('?t=S with a download that stalls on the way: the link gives S, the page says the download stalled, and the show goes on once it comes', async () => {
  const release = web.server.hold('/main.xm.gz');
  try {
    const {page, errors} = await openPage('?t=1:05.5');
    await page.click('#start');
    await waitInPage(page, () => /^Still loading main\.xm/.test(document.getElementById('notice').textContent));
    assert.ok(await page.evaluate(() => morvane.clockMs()) < 65500, 'on its way to S');
    await page.click('#moment');
    const link = new URL(await page.evaluate(() => location.href));
    assert.equal(link.searchParams.get('t'), '1:05.5');
    assert.equal(await page.getAttribute('#moment-link', 'href'), link.toString());
    // A quarter came, then nothing: said in one line once a while has passed, and the show waits on.
    await waitInPage(page, () => /nothing has arrived/.test(document.getElementById('notice').textContent), undefined, 500);
    assert.match(await page.textContent('#notice'), /^Still loading main\.xm\u2026 2\d %: nothing has arrived for \d+ s$/);
    assert.equal(await page.evaluate(() => morvane.state), 'running');
    release();
    await waitInPage(page, () => morvane.clockMs() > 65500 && document.getElementById('notice').textContent === '');
    await page.click('#moment');
    const later = Number(new URL(await page.evaluate(() => location.href)).searchParams.get('t'));
    assert.ok(later >= 65.5, `t=${later} once the show is there`);
    await page.click('#end');
    assert.match((await waitForEnd(page)).shown, /Shutdown code:1$/);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    release();
  }
});

// A t= that is no moment of the show (the forms it takes are those of MORVANE_START) is said on the
// page in its own words, and the show plays from its start, again too.
for (const bad of ['abc', '-5', '1:75', '60s']) {
  test(`?t=${bad}: the page says what t= takes, and Start and Play again play from the start`, async () => {
    const {page, errors} = await openPage('?t=' + encodeURIComponent(bad));
    const line = `t=${bad} is not a moment of the show: t= takes seconds (such as 190 or 51.5), minutes and ` +
      'seconds (such as 3:10) or a part\'s name (such as Torus). Playing from the start.';
    for (const button of ['#start', '#again']) {
      await page.click(button);
      await waitInPage(page, () => morvane.state === 'ended' || morvane.clockMs() > 1500);
      assert.equal(await page.evaluate(() => morvane.state), 'running', await page.evaluate(() => morvane.console));
      assert.equal(await page.textContent('#notice'), line);
      await page.click('#end');
      const end = await waitForEnd(page);
      assert.equal(end.status, 0);
      assert.doesNotMatch(end.console, /MORVANE_START/);
      // Ended by End a moment after it began: far short of any moment these could be misread as.
      const trace = await page.evaluate(() => morvane.trace());
      assert.ok(Number(trace.match(/^(\d+) shutdown /m)[1]) < 60000, trace);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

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

// A data file that is damaged gives the native program's one line on the page and its status.
// The archive is read when the intro needs its first picture, a song when it starts.
const badFiles = [
  {file: 'vt.dat', what: 'cut short', body: Buffer.alloc(1000)},
  {file: 'main.xm', what: 'not a module', body: Buffer.from('not a module\n'.repeat(10))},
];
for (const bad of badFiles) {
  test(`a ${bad.what} ${bad.file} gives the native program's one-line message on the page`, async () => {
    const native = nativeVirtualRun(nativeDir, {}, {[bad.file]: bad.body});
    fs.rmSync(native.dir, {recursive: true, force: true});
    const reply = bad.body === null ? {status: 404, body: 'not found'} : {status: 200, body: bad.body};
    // The page takes the compressed file when there is one: that one is not there.
    const {page} = await openPage('?clock=virtual', async (p) => {
      await p.route('**/' + bad.file + '.gz', (r) => r.fulfill({status: 404, body: 'not found'}));
      await p.route('**/' + bad.file, (r) => r.fulfill(reply));
    });
    const end = await waitForEnd(page);
    assert.equal(end.status, native.status);
    assert.equal(end.status, 1);
    const nativeLine = native.stdout.trim().split('\n').pop();
    assert.match(nativeLine, new RegExp(bad.file.replace('.', '\\.')));
    assert.equal(end.shown.trim().split('\n').pop(), nativeLine);
    await page.close();
  });
}

// A data file that cannot be downloaded is said at once, in one line, and the show does not
// start: a missing main.xm is not found out only after the whole intro.
for (const file of ['vt.dat', 'intro.xm', 'main.xm']) {
  test(`a missing ${file} is said before the show starts`, async () => {
    const {page, errors} = await openPage('', (p) => p.route(new RegExp(`/${file.replace('.', '\\.')}(\\.gz)?$`),
      (r) => r.fulfill({status: 404, body: 'not found'})));
    const end = await waitForEnd(page);
    assert.equal(end.state, 'failed');
    assert.equal(end.shown.trim(), `morvane: cannot download ${file}; the show cannot start`);
    assert.equal(await page.evaluate(() => morvane.clockMs()), -1, 'the program never ran');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// The program writes its text a character at a time; the page shows it in one rewrite, not one
// per character (a 60 KB setting once froze the page for seconds; the test server takes 8 KB).
test('the console is written in one go', async () => {
  const {page} = await openPage('?clock=virtual&keys=' + '7'.repeat(8000) + 'x', (p) => p.addInitScript(() => {
    window.consoleRewrites = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        const target = r.target.nodeType === 1 ? r.target : r.target.parentNode;
        if (target && target.id === 'console') window.consoleRewrites++;
      }
    }).observe(document, {childList: true, subtree: true, characterData: true});
  }));
  const end = await waitForEnd(page);
  assert.equal(end.status, 1);
  assert.match(end.shown, /morvane: MORVANE_KEYS must be a list of milliseconds/);
  assert.ok(end.shown.length < 300, `the line is cut: ${end.shown.length} characters`);
  const rewrites = await page.evaluate(() => window.consoleRewrites);
  assert.ok(rewrites <= 10, `${rewrites} rewrites of the console`);
  await page.close();
});

test('without JavaScript the page says so in one line', async () => {
  const context = await web.browser.newContext({javaScriptEnabled: false});
  const page = await context.newPage();
  await page.goto(web.address);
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

test('a main song that arrives late: the show waits for it, says so, and plays on as without the wait', async () => {
  const native = nativeReference(nativeDir);
  let release;
  const arrived = new Promise((resolve) => { release = resolve; });
  const {page, errors} = await openPage('?clock=virtual', (p) => p.route('**/main.xm.gz', async (r) => {
    await arrived;
    await r.continue();
  }));
  await waitInPage(page, () => /Still loading main\.xm/.test(document.getElementById('notice').textContent));
  const introLeft = Number(native.trace.match(/^(\d+) leave introPart/m)[1]);
  assert.ok(await page.evaluate(() => morvane.clockMs()) >= introLeft, 'the show waits where it opens the main song');
  release();
  const end = await waitForEnd(page);
  assert.equal(end.status, 0);
  assert.equal(await page.evaluate(() => document.getElementById('notice').textContent), '');
  assert.deepEqual((await page.evaluate(() => morvane.trace())).split('\n'), native.trace.split('\n'));
  assert.deepEqual(errors, []);
  await page.close();
});

// While the show waits for a file on its way there is no part to wait for the end of: End, a key
// and leaving the page end it at once, the orderly way, with the file still held back by the
// server (the main song, after the intro: its code is 1).
const endingsWhileLoading = [
  {how: 'End', act: (page) => page.click('#end')},
  {how: 'a key', act: (page) => page.keyboard.press('x')},
  {how: 'leaving the page', act: (page) => page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false})))},
];
for (const ending of endingsWhileLoading) {
  test(`${ending.how} ends the show at once while it waits for a file still on its way`, async () => {
    const release = web.server.hold('/main.xm.gz');
    try {
      const {page, errors} = await openPage('?t=36');
      await page.click('#start');
      await waitInPage(page, () => /^Still loading main\.xm/.test(document.getElementById('notice').textContent));
      await ending.act(page);
      const end = await waitForEnd(page);
      assert.equal(end.state, 'ended');
      assert.equal(end.status, 1);
      assert.match(end.shown, /Shutdown code:1$/);
      assert.match(await page.evaluate(() => morvane.trace()), / leave introPart [^\n]*\n\d+ shutdown 1\n?$/);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      release();
    }
  });
}

// The ways to end the show from the page, early in the intro: a tap on the picture is a key,
// which the intro sees where it looks at the keyboard (as a native run with a key shows), "End"
// ends it at once, long before. Either way the code is 0. Then "Play again" plays it again.
const endings = [
  {how: 'a tap on the picture', act: (page) => page.mouse.click(640, 400), atOnce: false},
  {how: 'the End button', act: (page) => page.click('#end'), atOnce: true},
];
function shutdownMs(trace) {
  return Number(trace.match(/^(\d+) shutdown /m)[1]);
}
function nativeShutdownAfterKeyAt(ms) {
  const run = nativeVirtualRun(nativeDir, {MORVANE_KEYS: String(ms), MORVANE_TRACE: 'trace.txt'});
  const trace = fs.readFileSync(path.join(run.dir, 'trace.txt'), 'utf8');
  fs.rmSync(run.dir, {recursive: true, force: true});
  return shutdownMs(trace);
}
for (const ending of endings) {
  test(`${ending.how} ends the show; the end screen links the info file and plays again`, async () => {
    const {page, errors} = await openPage('');
    assert.match(await page.textContent('.note'), /ends the show at the end of the current part/);
    await page.click('#start');
    await waitInPage(page, () => morvane.clockMs() > 1500 && !document.getElementById('screen').hidden);
    assert.equal(await page.isVisible('#end'), true);
    await ending.act(page);
    const end = await waitForEnd(page);
    assert.equal(end.status, 0);
    assert.match(end.shown, /VT\.NFO for lots of info\n\nShutdown code:0$/);
    const trace = await page.evaluate(() => morvane.trace());
    assert.match(trace, /enter introPart/);
    assert.match(trace, /shutdown 0\n?$/);
    // Bounds far wider than any delay of a busy machine: the key check is seconds after the tap.
    const keyEnds = nativeShutdownAfterKeyAt(1500);
    if (ending.atOnce) assert.ok(shutdownMs(trace) < keyEnds - 3000, `${trace} (a key: ${keyEnds})`);
    else assert.ok(shutdownMs(trace) > keyEnds - 1000, `${trace} (a key: ${keyEnds})`);
    assert.equal(await page.isVisible('#end'), false);
    // The info file is linked where the page serves it, and the text stays the program's.
    if (fs.existsSync(path.join(webDir, 'VT.NFO'))) {
      await page.waitForSelector('#console a[href="VT.NFO"]');
      assert.equal(await page.textContent('#console a'), 'VT.NFO');
      assert.equal(await page.textContent('#console'), end.shown);
    }
    assert.equal(await page.isVisible('#again'), true);
    await page.click('#again');
    await waitInPage(page, () => morvane.state === 'running' && morvane.clockMs() > 500);
    assert.equal(await page.isVisible('#again'), false);
    await page.click('#end');
    const again = await waitForEnd(page);
    assert.equal(again.status, 0);
    assert.equal(again.shown.match(/Shutdown code/g).length, 1, 'a fresh console');
    assert.match(again.shown, /Shutdown code:0$/);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// What a show leaves behind is let go once it has ended: the page's script heap and the buffers
// behind its typed arrays (the program's files among them, the size of the data files a show)
// stay as they were after the first show, ten shows on. Measured after a forced collection.
test('Play again ten times: the page keeps nothing of the shows before', async () => {
  const {page, errors} = await openPage('');
  const cdp = await page.context().newCDPSession(page);
  async function heapBytes() {
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    assert.equal(typeof heap.backingStorageSize, 'number', 'the browser says what its buffers hold');
    return heap.usedSize + heap.backingStorageSize;
  }
  const oneShow = ['vt.dat', 'intro.xm', 'main.xm'].reduce((n, f) => n + fs.statSync(path.join(webDir, f)).size, 0);
  let first;
  for (let show = 1; show <= 10; ++show) {
    await page.click(show === 1 ? '#start' : '#again');
    await waitInPage(page, () => morvane.state === 'running' && morvane.clockMs() > 1500);
    await page.click('#end');
    await waitForEnd(page);
    if (show === 1) first = await heapBytes();
  }
  const grown = await heapBytes() - first;
  console.log(`# after 1 show: ${(first / 1e6).toFixed(1)} MB; 9 shows later ${(grown / 1e6).toFixed(2)} MB more`);
  assert.ok(grown < oneShow / 2, `${grown} bytes more after nine more shows (a show's files: ${oneShow})`);
  assert.deepEqual(errors, []);
  await page.close();
});

// The audio context of this page stays suspended until the test lets it play, as in a browser
// without a sound output.
async function holdAudio(page) {
  await page.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = function (options) {
      const context = new Real(options);
      context.suspend();
      const resume = context.resume.bind(context);
      context.resume = () => (window.letAudioPlay ? resume() : new Promise(() => {}));
      window.playAudioNow = () => {
        window.letAudioPlay = true;
        return resume();
      };
      return context;
    };
  });
}

test('an audio context that does not play: the show goes on in time without sound, and follows the sound when it comes', async () => {
  const {page, errors} = await openPage('', holdAudio);
  await page.click('#start');
  await waitInPage(page, () => morvane.sound === false);
  assert.equal(await page.evaluate(() => morvane.audio.state), 'suspended');
  assert.match(await page.textContent('#notice'), /^Playing without sound/);
  // The song position moves by the clock: the show reads new rows.
  const before = await page.evaluate(() => morvane.rows().split('\n').length);
  await waitInPage(page, (n) => morvane.rows().split('\n').length > n + 1, before);
  const heard = await page.evaluate(() => morvane.framesHeard());
  await page.evaluate(() => window.playAudioNow());
  await waitInPage(page, () => morvane.sound === true && morvane.audio.state === 'running');
  assert.equal(await page.textContent('#notice'), '');
  await waitInPage(page, (h) => morvane.framesHeard() > h + 44100 / 2, heard);
  await page.click('#end');
  const end = await waitForEnd(page);
  assert.match(end.shown, /Shutdown code:0$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('silences the browser counts in its output are counted in lateFrames()', async () => {
  // The browser's own count, as Chromium keeps it, set by the test instead of a busy machine.
  const {page, errors} = await openPage('', (p) => p.addInitScript(() => {
    window.underrunSeconds = 0;
    Object.defineProperty(AudioContext.prototype, 'playbackStats', {
      get: () => ({underrunDuration: window.underrunSeconds, underrunEvents: 0}),
    });
  }));
  await page.click('#start');
  await waitInPage(page, () => morvane.framesHeard() > 44100 / 2);
  // More than the page could count itself in the test's time, however busy the machine.
  await page.evaluate(() => { window.underrunSeconds = 20; });
  await waitInPage(page, () => morvane.lateFrames() >= 20 * 44100);
  await page.click('#end');
  assert.match((await waitForEnd(page)).shown, /Shutdown code:0$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the footer shows the version and the licence, and the zip holds the folder with index.html at its root, the same bytes from the same sources', async () => {
  const cache = fs.readFileSync(path.join(nativeDir, 'CMakeCache.txt'), 'utf8');
  const version = /^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m.exec(cache)[1];
  const {page, errors} = await openPage('');
  assert.equal((await page.textContent('#version')).trim(), `morvane ${version}`);
  assert.equal(await page.isVisible('#version'), true);
  // The licence links to its texts: the show's and the fonts' of the type in the pictures.
  assert.equal((await page.textContent('#licence')).trim(), 'MIT licence');
  assert.equal(await page.isVisible('#licence'), true);
  const licence = await page.request.get(web.address + await page.getAttribute('#licence', 'href'));
  assert.equal(licence.status(), 200);
  const licenceText = await licence.text();
  for (const part of ['MIT License', 'The morvane developers', 'URW Gothic',
    'As a special exception', 'GNU AFFERO GENERAL PUBLIC LICENSE',
    // What the program links: libxmp and Emscripten's libraries, each with its licence.
    'holds libxmp', 'GNU LESSER GENERAL PUBLIC LICENSE', 'The Emscripten Authors']) {
    assert.ok(licenceText.includes(part), part);
  }
  const icon = await page.request.get(web.address + 'icon.png');
  assert.equal(icon.status(), 200);
  assert.deepEqual(errors, []);
  await page.close();

  const zip = path.join(path.dirname(webDir), `morvane-web-${version}.zip`);
  const listing = spawnSync('python3', ['-c',
    'import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): ' +
    'print(i.filename, i.file_size, oct(i.external_attr >> 16), "%04d-%02d-%02dT%02d:%02d:%02d" % i.date_time, len(i.extra))',
    zip], {encoding: 'utf8'});
  assert.equal(listing.status, 0, listing.stderr);
  const entries = listing.stdout.trim().split('\n').map((l) => l.split(' '));
  const inZip = entries.map(([name, size]) => [name, size]).sort();
  const inFolder = fs.readdirSync(webDir).map((f) => [f, String(fs.statSync(path.join(webDir, f)).size)]).sort();
  assert.deepEqual(inZip, inFolder);
  assert.ok(inZip.some(([name]) => name === 'index.html'));
  // Nothing of the build's time, folder, owner or umask: the entries in name order, each
  // rw-r--r--, with no extra field (where an owner would be), dated the time of the sources (in
  // UTC, to the 2 s a zip date holds).
  const epoch = spawnSync(path.join(__dirname, '..', '..', 'scripts', 'source-date-epoch.sh'), {encoding: 'utf8'});
  assert.equal(epoch.status, 0, epoch.stderr);
  const seconds = Math.max(Number(epoch.stdout), 315532800);
  const date = new Date((seconds - seconds % 2) * 1000).toISOString().slice(0, 19);
  assert.deepEqual(entries.map(([name]) => name), entries.map(([name]) => name).sort());
  for (const [name, , mode, entryDate, extra] of entries) {
    assert.deepEqual([mode, entryDate, extra], ['0o100644', date, '0'], name);
  }
});

test('"Reduce flashing" beside Start is remembered, no link takes it away, and the reduced show plays', async () => {
  const {page, errors} = await openPage('');
  await page.waitForSelector('#start:not([hidden])');
  assert.equal((await page.textContent('#reduce')).trim(), 'Reduce flashing');
  assert.equal(await page.isVisible('#reduce'), true);
  assert.equal(await page.isChecked('#reduce-flashing'), false);
  await page.check('#reduce-flashing');
  await page.reload();
  await page.waitForSelector('#start:not([hidden])');
  assert.equal(await page.isChecked('#reduce-flashing'), true, 'remembered for the next visit');
  // Once reduced flashing is chosen, no link takes it away; a value the page does not know is said.
  const links = [
    ['full', ''],
    ['REDUCED', ''],
    ['on', 'flashing=on is not known: flashing=reduced or flashing=full'],
    ['1', 'flashing=1 is not known: flashing=reduced or flashing=full'],
    ['maybe', 'flashing=maybe is not known: flashing=reduced or flashing=full'],
  ];
  for (const [value, said] of links) {
    await page.goto(web.address + '?flashing=' + value);
    await page.waitForSelector('#start:not([hidden])');
    assert.equal(await page.evaluate(() => morvane.flashing()), 'reduced', '?flashing=' + value);
    assert.equal(await page.isChecked('#reduce-flashing'), true, '?flashing=' + value);
    assert.equal((await page.textContent('#notice')).trim(), said, '?flashing=' + value);
  }
  await page.uncheck('#reduce-flashing');
  await page.goto(web.address + '?flashing=full');
  assert.equal(await page.evaluate(() => morvane.flashing()), 'full');
  await page.goto(web.address + '?flashing=Reduced');
  assert.equal(await page.evaluate(() => morvane.flashing()), 'reduced', 'a link may ask for it');
  // Through the torus's strobe in virtual time with reduced flashing; a key ends it after.
  await page.goto(web.address + '?clock=virtual&flashing=reduced&keys=86000');
  const end = await waitForEnd(page);
  assert.equal(end.state, 'ended');
  assert.equal(end.status, 1);
  assert.ok(await page.evaluate(() => morvane.pictures()) > 100, 'pictures were made');
  assert.ok(await page.evaluate(() => morvane.heldBack()) > 0, 'the limiter held pictures back');
  assert.deepEqual(errors, []);
  await page.close();
});
