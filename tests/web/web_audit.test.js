// The page's accessibility as axe-core reads it (WCAG 2.x A and AA rules and its best practices),
// in Chromium (Debian's /usr/bin/chromium driven by playwright-core) served from build/web/ by the
// plain static server: before Start, while the show plays, paused, and with VT.NFO open, on a
// desktop window and on a phone. Each state has no violation; a failure lists each rule with the
// elements it found.
// Settings as for web_show.test.js.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {chromium} = require('playwright-core');
const {serve} = require('./serve.js');

const webDir = process.env.MORVANE_WEB_DIR;
const axeScript = require.resolve('axe-core/axe.min.js');
const waitLimitMs = 3 * 60 * 1000;  // so that a hung page fails instead of hanging CI

let server, address, browser;

before(async () => {
  assert.ok(webDir, 'MORVANE_WEB_DIR must be set');
  address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const wait = (page, predicate) => page.waitForFunction(predicate, null, {timeout: waitLimitMs, polling: 100});

// The violations axe-core finds in the page as it is now, one line per rule and element.
async function violations(page) {
  await page.addScriptTag({path: axeScript});
  const found = await page.evaluate(async () => {
    const result = await axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']}});
    return result.violations;
  });
  return found.flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`));
}

// Each state is reached from the one before it in the same page.
const states = [
  {name: 'before Start', reach: (page) => page.waitForSelector('#start:not([hidden])')},
  {name: 'playing', reach: async (page) => {
    await page.click('#start');
    await wait(page, () => morvane.state === 'running' && morvane.presented > 0);
  }},
  {name: 'paused', reach: async (page) => {
    await page.click('#pause');
    await wait(page, () => document.getElementById('pause').textContent.includes('Play'));
  }},
  {name: 'ended, VT.NFO open', reach: async (page) => {
    await page.click('#end');
    await wait(page, () => morvane.state === 'ended');
    await page.click('#console a[href="VT.NFO"]');
    await page.waitForSelector('#info[open]');
  }},
];

for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844}]) {
  test(`axe-core finds no violation at ${viewport.width}x${viewport.height}: ${states.map((s) => s.name).join(', ')}`, async () => {
    const page = await browser.newPage({viewport});
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(address);
    for (const state of states) {
      await state.reach(page);
      assert.deepEqual(await violations(page), [], state.name);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}
