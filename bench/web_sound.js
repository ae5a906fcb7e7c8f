// Plays the whole show in real time in a headless browser whose sound goes to a PulseAudio
// server (PULSE_SERVER), and prints what the page counted: the frames of silence in lateFrames(),
// and each part's start against the native virtual run's trace (the song position the pictures
// follow is what was heard, so a silence the listener hears delays the parts after it).
// Usage: node web_sound.js WEB_DIR NATIVE_TRACE chromium|firefox [LIVE_TRACE] [--query Q]
//          [--from T --until MS] [--offsets]
//   (playwright-core and puppeteer-core on NODE_PATH); with LIVE_TRACE, a native live run's
//   trace, the part starts are given against it too. --query opens the page with query Q
//   (?worker=0); --from starts the show at T (as t= takes it) and --until ends it with End once
//   the show's clock has passed MS; --offsets prints how far the sound is ahead of the picture.
//   node web_sound.js --compare NATIVE_TRACE OTHER_TRACE prints OTHER's part starts against NATIVE's.
'use strict';
const fs = require('node:fs');
const {serve} = require('../tests/web/serve.js');
const {openBrowser, outputFigures, describeOutput} = require('./web_browser.js');

function enters(trace) {
  const parts = [];
  for (const line of trace.split('\n')) {
    const m = line.match(/^(\d+) enter (\S+)/);
    if (m) parts.push({name: m[2], ms: Number(m[1])});
  }
  return parts;
}

function against(reference, parts) {
  const errors = [];
  for (let i = 0; i < Math.min(reference.length, parts.length); ++i) {
    const d = parts[i].ms - reference[i].ms;
    errors.push(`${parts[i].name} ${d >= 0 ? '+' : ''}${d}`);
  }
  return errors.join(', ');
}

// The sound against the pictures (the page's soundAhead: at each picture painted, how far the
// sound heard as it reached the display was ahead of it): at the first picture of every part, and
// the spread over all pictures.
function describeSoundAhead(ahead, parts) {
  const known = ahead.filter((a) => Number.isFinite(a.aheadMs));
  if (known.length === 0) return `sound ahead of the picture: not known (${ahead.length} pictures painted)`;
  const at = parts.map((p) => {
    const first = ahead.find((a) => a.clockMs >= p.ms);
    return `${p.name} ${first && Number.isFinite(first.aheadMs) ? first.aheadMs.toFixed(0) : '?'}`;
  });
  const sorted = known.map((a) => a.aheadMs).sort((x, y) => x - y);
  const q = (f) => sorted[Math.min(sorted.length - 1, Math.floor(f * sorted.length))].toFixed(0);
  return `sound ahead of the picture (ms) at each part's first picture: ${at.join(', ')}; over ` +
    `${known.length} of ${ahead.length} pictures: 5% ${q(0.05)}, median ${q(0.5)}, 95% ${q(0.95)}, ` +
    `${sorted[0].toFixed(0)} to ${sorted[sorted.length - 1].toFixed(0)}`;
}

async function main() {
  if (process.argv[2] === '--compare') {
    const [a, b] = process.argv.slice(3).map((f) => enters(fs.readFileSync(f, 'utf8')));
    console.log(`part starts against the native virtual run (ms): ${against(a, b)}`);
    return;
  }
  const args = process.argv.slice(2);
  const option = (flag) => {
    const at = args.indexOf(flag);
    if (at < 0) return '';
    const value = args[at + 1];
    args.splice(at, 2);
    return value;
  };
  const followSound = args.indexOf('--offsets') >= 0;
  if (followSound) args.splice(args.indexOf('--offsets'), 1);
  const query = new URLSearchParams(option('--query'));
  const from = option('--from'), until = Number(option('--until') || Infinity);
  if (from) query.set('t', from);
  const [webDir, nativeTrace, name, liveTrace] = args;
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const {browser, page, waitFor} = await openBrowser(name, {polling: 500});
  try {
    await page.goto(address + (String(query) ? '?' + query : ''));
    if (followSound) await page.evaluate(() => { morvane.followSound = true; });
    await page.click('#start');
    if (until < Infinity) {
      await waitFor((ms) => morvane.clockMs() >= ms || morvane.state !== 'running', until);
      await page.evaluate(() => document.getElementById('end').click());
    }
    await waitFor(() => morvane.state === 'ended' || morvane.state === 'failed');
    const r = await page.evaluate(() => ({state: morvane.state, late: morvane.lateFrames(), trace: morvane.trace(),
      console: morvane.console.slice(-20)}));
    const output = await page.evaluate(outputFigures, ['morvane', 'audio']);
    const where = await page.evaluate(() => (morvane.worker ? 'in a worker' : 'on the page\'s thread'));
    console.log(`${name}, ${where}: ${r.state}, "${r.console.trim().split('\n').pop()}"; lateFrames(): ${r.late} ` +
      `(${(r.late / 44.1).toFixed(0)} ms of silence counted)${describeOutput(output)}`);
    const page_ = enters(r.trace);
    console.log(`${name}: part starts against the native virtual run (ms): ` +
      `${against(enters(fs.readFileSync(nativeTrace, 'utf8')), page_)}`);
    if (followSound) {
      const ahead = await page.evaluate(() => morvane.soundAhead());
      console.log(`${name}: ${describeSoundAhead(ahead, page_)}`);
    }
    if (liveTrace) {
      console.log(`${name}: part starts against the native live run (ms): ` +
        `${against(enters(fs.readFileSync(liveTrace, 'utf8')), page_)}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
