// The browser the page benchmarks drive, and a page on it: Debian's Chromium through
// playwright-core or Firefox ESR through puppeteer-core, with sound left on (it must reach the
// sound server) and one waitFor(fn, arg) for both drivers, polling every `polling` ms; and the
// figures an audio context gives of its own output.
'use strict';

async function openBrowser(name, {polling = 50} = {}) {
  if (name === 'firefox') {
    const puppeteer = require('puppeteer-core');
    const browser = await puppeteer.launch({browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      protocolTimeout: 10 * 60 * 1000,
      extraPrefsFirefox: {'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0}});
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    return {browser, page, waitFor: (fn, arg) => page.waitForFunction(fn, {timeout: 0, polling}, arg)};
  }
  const {chromium} = require('playwright-core');
  // Playwright mutes Chromium unless told not to.
  const browser = await chromium.launch({executablePath: '/usr/bin/chromium', ignoreDefaultArgs: ['--mute-audio'],
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox']});
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  return {browser, page, waitFor: (fn, arg) => page.waitForFunction(fn, arg, {timeout: 0, polling})};
}

// Run in the page (page.evaluate(outputFigures, PATH)): the figures the audio context at
// window[PATH[0]][PATH[1]]... gives of its output, where the browser gives them: Chromium's own
// count of the times its output ran dry, and the context's latencies (Firefox asks the sound
// server for outputLatency from the page's thread: not asked there).
function outputFigures(path) {
  const context = path.reduce((o, k) => (o ? o[k] : null), window);
  if (!context) return {latency: null, underruns: null};
  const stats = context.playbackStats;
  return {latency: /\bGecko\/\d/.test(navigator.userAgent) ? null : [context.baseLatency, context.outputLatency],
    underruns: stats ? [stats.underrunEvents, stats.underrunDuration] : null};
}

// Those figures as the end of a printed line ('' where the browser gives none).
function describeOutput({latency, underruns}) {
  return (underruns ? `; the browser's own count: ${underruns[0]} underruns, ${(underruns[1] * 1000).toFixed(0)} ms` : '') +
    (latency ? `; latency base ${(latency[0] * 1000).toFixed(0)} ms, output ${(latency[1] * 1000).toFixed(0)} ms` : '');
}

module.exports = {openBrowser, outputFigures, describeOutput};
