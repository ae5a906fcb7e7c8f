// Plays the show in real time in a headless browser from build/web/ and measures, over the dot
// torus (show time 51.3 s to 84.9 s): the pictures the page painted per second against those the
// show made and the browser's animation frames; of the display frames at which a newer picture
// waited, the share that showed it (a display frame the browser let pass is one that did not);
// and the CPU time of all of the browser's
// processes per second of wall time. With --first-picture (Chromium only) it instead opens the
// page over a network of 10 Mbit/s and 40 ms latency, clicks at once, and prints when the first
// picture was painted. With --jumps it instead chooses each part on the timeline in turn, as a
// viewer would while the show plays, and prints the time from each choice to its first picture.
// Usage: node web_page.js WEB_DIR [--browser chromium|firefox] [--first-picture | --jumps] [--query Q]
//   (--query opens the page with query Q, such as ?worker=0: the show on the page's thread)
//   (playwright-core and puppeteer-core on NODE_PATH)
'use strict';
const fs = require('node:fs');
const {serve} = require('../tests/web/serve.js');
const {openBrowser} = require('./web_browser.js');

const torus = {from: 51328, to: 84928};
const margin = 500;  // ms inside the part, clear of its first and last pictures

function cpuTicks(rootPid) {
  // utime + stime of all descendants of the process (not itself), in clock ticks.
  const parent = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch (e) { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p > 1; p = parent.get(p)) {
      if (p === rootPid) {
        total += t;
        break;
      }
    }
  }
  return total;
}

async function measureTorus(name, address, query) {
  const {browser, page, waitFor} = await openBrowser(name);
  try {
    const pid = process.pid;  // the browser runs as this process's child
    await page.goto(address + query);
    await page.click('#start');
    const sample = async () => {
      const s = await page.evaluate(() => ({clock: morvane.clockMs(), presented: morvane.presented,
        made: morvane.pictures(), frames: morvane.animationFrames, missed: morvane.missedFrames}));
      return {...s, wall: Date.now(), ticks: cpuTicks(pid)};
    };
    await waitFor((t) => morvane.clockMs() >= t, torus.from + margin);
    const a = await sample();
    await waitFor((t) => morvane.clockMs() >= t, torus.to - margin);
    const b = await sample();
    const wall = (b.wall - a.wall) / 1000;
    const hz = 100;  // USER_HZ
    const late = await page.evaluate(() => morvane.lateFrames());
    const where = await page.evaluate(() => (morvane.worker ? 'in a worker' : 'on the page\'s thread'));
    console.log(`${name}, the show ${where}: torus, ${((b.clock - a.clock) / 1000).toFixed(1)} s of show time in ${wall.toFixed(1)} s of wall time`);
    const rate = (k) => (b[k] - a[k]) / wall;
    // A display frame could show a new picture when one waited for it: at an animation frame
    // (painted then) or at a display frame the browser let pass without one (missed).
    const painted = b.presented - a.presented, missed = b.missed - a.missed;
    console.log(`${name}: pictures painted per second: ${rate('presented').toFixed(1)} (made by the show: ` +
      `${rate('made').toFixed(1)}, animation frames: ${rate('frames').toFixed(1)})`);
    console.log(`${name}: display frames with a newer picture waiting: ${(painted / wall).toFixed(1)} a second painted, ` +
      `${(missed / wall).toFixed(1)} passed without it; shown: ${(painted / (painted + missed) * 100).toFixed(1)}%`);
    console.log(`${name}: CPU (all processes): ${((b.ticks - a.ticks) / hz / wall * 100).toFixed(0)}% of one core`);
    console.log(`${name}: sound: ${late} frames of silence so far because the mixing was late (both songs)`);
  } finally {
    await browser.close();
  }
}

async function measureFirstPicture(address, query) {
  const {browser, page, waitFor} = await openBrowser('chromium');
  try {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40,
      downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
    await page.goto(address + query, {waitUntil: 'commit'});
    await page.click('#start');
    const clickedMs = await page.evaluate(() => performance.now());
    await waitFor(() => morvane.firstPictureMs >= 0);
    const firstMs = await page.evaluate(() => morvane.firstPictureMs);
    console.log(`chromium, 10 Mbit/s, 40 ms: clicked ${clickedMs.toFixed(0)} ms after opening; ` +
      `first picture ${firstMs.toFixed(0)} ms after opening`);
  } finally {
    await browser.close();
  }
}

async function measureJumps(name, address, query, webDir) {
  const parts = JSON.parse(fs.readFileSync(`${webDir}/parts.json`, 'utf8')).parts;
  const {browser, page, waitFor} = await openBrowser(name);
  try {
    await page.goto(address + query);
    await page.click('#start');
    await waitFor(() => morvane.presented > 0);
    const took = [];
    // From the last part back, so that no choice is of the part already playing.
    for (const part of [...parts].reverse()) {
      await page.evaluate((n) => [...document.querySelectorAll('#parts button')].find((b) => b.textContent === n).click(),
        part.name);
      await waitFor(() => morvane.state === 'running' && morvane.firstPictureMs > morvane.chosenMs);
      took.push(`${part.name} ${(await page.evaluate(() => morvane.firstPictureMs - morvane.chosenMs)).toFixed(0)}`);
    }
    const where = await page.evaluate(() => (morvane.worker ? 'in a worker' : 'on the page\'s thread'));
    console.log(`${name}, the show ${where}: ms from choosing a part to its first picture: ${took.join(', ')}`);
  } finally {
    await browser.close();
  }
}

async function main() {
  const args = process.argv.slice(2);
  const webDir = args[0];
  const at = args.indexOf('--browser');
  const name = at > 0 ? args[at + 1] : 'chromium';
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  try {
    const query = args.includes('--query') ? args[args.indexOf('--query') + 1] : '';
    if (args.includes('--first-picture')) await measureFirstPicture(address, query);
    else if (args.includes('--jumps')) await measureJumps(name, address, query, webDir);
    else await measureTorus(name, address, query);
  } finally {
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
