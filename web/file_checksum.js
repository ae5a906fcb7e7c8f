// "<bytes> <FNV-1a 64>" of a file the program wrote, in the form of the whole-show check (whose
// start value is 1469598103934665603): for the page's tests, on the page's thread and in the
// show's worker alike. The 64-bit product in 32-bit halves, the prime being 2^40 + 0x1b3.
'use strict';

function morvaneChecksum(bytes) {
  var hi = 0x14650fb0, lo = 0x739d0383;
  for (var i = 0; i < bytes.length; ++i) {
    lo = (lo ^ bytes[i]) >>> 0;
    var m = lo * 0x1b3;
    hi = (Math.imul(hi, 0x1b3) + Math.floor(m / 0x100000000) + (lo << 8)) >>> 0;
    lo = m >>> 0;
  }
  return bytes.length + ' ' + hi.toString(16).padStart(8, '0') + lo.toString(16).padStart(8, '0');
}
