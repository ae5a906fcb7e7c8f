// The browser's own sound output with nothing of the show: a blank page plays a steady tone for
// SECONDS through an audio context made as the show's page makes it (44100 Hz, the same latency
// hint), so that a recording of the sink shows the silences the browser's output makes by itself
// on this machine. Prints the context's latencies where the browser gives them.
// Usage: node browser_tone.js chromium|firefox SECONDS [LATENCY_HINT]
//   (playwright-core and puppeteer-core on NODE_PATH; LATENCY_HINT seconds or a category,
//   0.05 by default, as web/page.js asks)
'use strict';
const {openBrowser, outputFigures, describeOutput} = require('./web_browser.js');

async function main() {
  const [name, seconds, hintArg = '0.05'] = process.argv.slice(2);
  const hint = Number.isNaN(Number(hintArg)) ? hintArg : Number(hintArg);
  const {browser, page} = await openBrowser(name);
  try {
    await page.goto('about:blank');
    await page.evaluate((latencyHint) => {
      const context = new AudioContext({sampleRate: 44100, latencyHint});
      const tone = context.createOscillator();
      const gain = context.createGain();
      gain.gain.value = 0.3;
      tone.connect(gain).connect(context.destination);
      tone.start();
      window.toneContext = context;
    }, hint);
    await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000));
    const output = await page.evaluate(outputFigures, ['toneContext']);
    const r = await page.evaluate(async () => {
      const r = {state: toneContext.state, played: toneContext.currentTime};
      await toneContext.close();  // the tone ends here, not in the middle of the browser's closing
      return r;
    });
    console.log(`${name}, tone, latencyHint ${JSON.stringify(hint)}: ${r.state}, ${r.played.toFixed(1)} s played` +
      describeOutput(output));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
