// The page's accessibility as axe-core reads it (WCAG 2.x A and AA rules and its best practices),
// in Chromium (Debian's /usr/bin/chromium driven by playwright-core) served from build/web/ by the
// plain static server: before Start, while the show plays, paused, and with VT.NFO open, on a
// desktop window and on a phone. Each state has no violation; a failure lists each rule with the
// elements it found.
// Settings as for web_show.test.js.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {chromiumPages, waitInPage} = require('./chromium_page.js');

const axeScript = require.resolve('axe-core/axe.min.js');
const web = chromiumPages();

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
    await waitInPage(page, () => morvane.state === 'running' && morvane.presented > 0);
  }},
  {name: 'paused', reach: async (page) => {
    await page.click('#pause');
    await waitInPage(page, () => document.getElementById('pause').textContent.includes('Play'));
  }},
  {name: 'ended, VT.NFO open', reach: async (page) => {
    await page.click('#end');
    await waitInPage(page, () => morvane.state === 'ended');
    await page.click('#console a[href="VT.NFO"]');
    await page.waitForSelector('#info[open]');
  }},
];

for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844}]) {
  test(`axe-core finds no violation at ${viewport.width}x${viewport.height}: ${states.map((s) => s.name).join(', ')}`, async () => {
    const {page, errors} = await web.openPage('', {viewport});
    for (const state of states) {
      await state.reach(page);
      assert.deepEqual(await violations(page), [], state.name);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}
