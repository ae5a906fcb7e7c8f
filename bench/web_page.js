// Plays the show in real time in headless Chromium from build/web/ and measures, over the dot
// torus (show time 51.3 s to 84.9 s): the pictures the page painted per second, and the CPU time
// of all of Chromium's processes (browser, renderer, GPU, audio) per second of wall time.
// Usage: node web_page.js WEB_DIR  (playwright-core on NODE_PATH)
'use strict';
const fs = require('node:fs');
const {chromium} = require('playwright-core');
const {serve} = require('../tests/web/serve.js');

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

async function main() {
  const webDir = process.argv[2];
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
  try {
    const pid = process.pid;  // Chromium runs as this process's child
    const page = await browser.newPage({viewport: {width: 1280, height: 800}});
    await page.goto(address);
    await page.click('#start');
    const sample = async () => {
      const s = await page.evaluate(() => ({clock: morvane.clockMs(), presented: morvane.presented,
        made: morvane.pictures(), frames: morvane.animationFrames}));
      return {...s, wall: Date.now(), ticks: cpuTicks(pid)};
    };
    const waitForClock = (ms) => page.waitForFunction((t) => morvane.clockMs() >= t, ms, {timeout: 0, polling: 50});
    await waitForClock(torus.from + margin);
    const a = await sample();
    await waitForClock(torus.to - margin);
    const b = await sample();
    const wall = (b.wall - a.wall) / 1000;
    const hz = 100;  // USER_HZ
    const late = await page.evaluate(() => morvane.lateFrames());
    console.log(`torus, ${((b.clock - a.clock) / 1000).toFixed(1)} s of show time in ${wall.toFixed(1)} s of wall time`);
    const rate = (k) => ((b[k] - a[k]) / wall).toFixed(1);
    console.log(`pictures painted per second: ${rate('presented')} (made by the show: ${rate('made')}, ` +
      `animation frames: ${rate('frames')})`);
    console.log(`Chromium CPU (all processes): ${((b.ticks - a.ticks) / hz / wall * 100).toFixed(0)}% of one core`);
    console.log(`sound: ${late} frames of silence so far because the mixing was late (both songs)`);
    // How far behind the context's clock what is heard runs: the latency the song position allows for.
    const lag = await page.evaluate(() => {
      const a = morvane.audio, ts = a.getOutputTimestamp();
      const heard = ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
      return {behind: (a.currentTime - heard) * 1000, base: a.baseLatency * 1000, output: a.outputLatency * 1000};
    });
    console.log(`audio: heard ${lag.behind.toFixed(1)} ms behind the context's clock (base latency ` +
      `${lag.base.toFixed(1)} ms, output latency ${lag.output.toFixed(1)} ms)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
