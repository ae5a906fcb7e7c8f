// What the Chromium tests share: the plain static server on build/web/ and Debian's Chromium
// (playwright-core), started before a file's tests and stopped after them, a page opened on the
// server, and the waits on the page's state (window.morvane).
// Settings: MORVANE_WEB_DIR (the folder), MORVANE_NATIVE_DIR (the native build).
'use strict';
const {before, after} = require('node:test');
const assert = require('node:assert/strict');
const {chromium} = require('playwright-core');
const {serve} = require('./serve.js');

// Limits only so that a hung page fails instead of hanging CI; nothing is measured against them.
// A real-time show is over in 200 s whatever the load.
const showLimitMs = 5 * 60 * 1000;

// Registers the file's before and after; the returned object's server, address and browser are
// there once the tests run.
function chromiumPages() {
  const web = {server: null, address: null, browser: null};
  before(async () => {
    assert.ok(process.env.MORVANE_WEB_DIR && process.env.MORVANE_NATIVE_DIR, 'MORVANE_WEB_DIR and MORVANE_NATIVE_DIR must be set');
    web.address = await new Promise((resolve) => { web.server = serve(process.env.MORVANE_WEB_DIR, 0, resolve); });
    web.browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
    });
  });
  after(async () => {
    if (web.browser) await web.browser.close();
    if (web.server) web.server.close();
  });
  // A page at the server's `query`; `how` is {viewport, setup} or the setup alone (run on the page
  // before it opens). Errors of the page and the paths it fetched are kept.
  web.openPage = async (query, how = {}) => {
    const {viewport = {width: 1280, height: 800}, setup} = typeof how === 'function' ? {setup: how} : how;
    const page = await web.browser.newPage({viewport});
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    if (setup) await setup(page);
    await page.goto(web.address + query);
    return {page, errors, fetched};
  };
  return web;
}

// Waits for `predicate(arg)` in the page; a show that stopped on an error fails the wait at once.
function waitInPage(page, predicate, arg, polling = 100) {
  const source = `(() => {
    if (window.morvane && morvane.state === 'failed') throw new Error('the show stopped: ' + morvane.console.slice(-300));
    return (${predicate.toString()})(${JSON.stringify(arg === undefined ? null : arg)});
  })()`;
  return page.waitForFunction(source, null, {timeout: showLimitMs, polling});
}

// Waits for the show to end or fail: its state, status, console and the console as shown.
async function waitForEnd(page) {
  await page.waitForFunction(() => window.morvane && (window.morvane.state === 'ended' || window.morvane.state === 'failed'),
    null, {timeout: showLimitMs, polling: 250});
  return page.evaluate(() => ({state: morvane.state, status: morvane.status, console: morvane.console,
    shown: document.getElementById('console').hidden ? '' : document.getElementById('console').textContent}));
}

module.exports = {chromiumPages, waitInPage, waitForEnd, showLimitMs};
