// The browser the page benchmarks drive, and a page on it: Debian's Chromium through
// playwright-core or Firefox ESR through puppeteer-core, with sound left on (it must reach the
// sound server) and one waitFor(fn, arg) for both drivers, polling every `polling` ms.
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

module.exports = {openBrowser};
