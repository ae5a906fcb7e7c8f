// What the page's controls are measured against: the contrast of a text colour on its background
// (WCAG 2.x relative luminance) and the boxes of the targets a finger may hit. Run inside the page.
'use strict';

// [{what, ratio, width, height, top, bottom}] of the visible controls and texts in `selectors`.
function measureControls(selectors) {
  function rgb(text) {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
    return m ? {r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4]} : null;
  }
  function luminance(c) {
    const lin = (v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  }
  function background(e) {
    for (let n = e; n; n = n.parentElement) {
      const c = rgb(getComputedStyle(n).backgroundColor);
      if (c && c.a > 0) return c;
    }
    return {r: 255, g: 255, b: 255, a: 1};
  }
  const found = [];
  for (const e of document.querySelectorAll(selectors)) {
    const box = e.getBoundingClientRect();
    if (!box.width || !box.height || getComputedStyle(e).visibility === 'hidden') continue;
    const fg = luminance(rgb(getComputedStyle(e).color)), bg = luminance(background(e));
    found.push({what: e.id || e.textContent.trim() || e.tagName, ratio: (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05),
      width: box.width, height: box.height, top: box.top, bottom: box.bottom, right: box.right});
  }
  return found;
}

module.exports = {measureControls};
