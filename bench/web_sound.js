// Plays the whole show in real time in a headless browser whose sound goes to a PulseAudio
// server (PULSE_SERVER), and prints what the page counted: the frames of silence in lateFrames(),
// and each part's start against the native virtual run's trace (the song position the pictures
// follow is what was heard, so a silence the listener hears delays the parts after it).
// Usage: node web_sound.js WEB_DIR NATIVE_TRACE chromium|firefox
//   (playwright-core and puppeteer-core on NODE_PATH)
'use strict';
const fs = require('node:fs');
const {serve} = require('../tests/web/serve.js');
const {openBrowser} = require('./web_browser.js');

function enters(trace) {
  const parts = [];
  for (const line of trace.split('\n')) {
    const m = line.match(/^(\d+) enter (\S+)/);
    if (m) parts.push({name: m[2], ms: Number(m[1])});
  }
  return parts;
}

async function main() {
  const [webDir, nativeTrace, name] = process.argv.slice(2);
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const {browser, page, waitFor} = await openBrowser(name, {polling: 500});
  try {
    await page.goto(address);
    await page.click('#start');
    await waitFor(() => morvane.state === 'ended' || morvane.state === 'failed');
    const r = await page.evaluate(() => ({state: morvane.state, late: morvane.lateFrames(), trace: morvane.trace(),
      console: morvane.console.slice(-20)}));
    console.log(`${name}: ${r.state}, "${r.console.trim().split('\n').pop()}"; lateFrames(): ${r.late} ` +
      `(${(r.late / 44.1).toFixed(0)} ms of silence counted)`);
    const native = enters(fs.readFileSync(nativeTrace, 'utf8'));
    const page_ = enters(r.trace);
    const errors = [];
    for (let i = 0; i < Math.min(native.length, page_.length); ++i) {
      errors.push(`${page_[i].name} ${page_[i].ms - native[i].ms >= 0 ? '+' : ''}${page_[i].ms - native[i].ms}`);
    }
    console.log(`${name}: part starts against the native virtual run (ms): ${errors.join(', ')}`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
