// The page around the show: loads the data and the program, starts it on the visitor's click
// (browsers let a page play sound only after a gesture), paints the picture at 4:3 sharp and
// letterboxed, passes keys on, shows the console in text mode and the end text at the end.
// `?clock=virtual` runs the show in virtual time at once, as fast as it can; `?shots=ms,...`
// gives checksums of the pictures at those times; `?keys=ms,...` presses keys in virtual time
// and `?wav=1` keeps the mixed sound as a WAV file in the program's file system. `?t=SECONDS`
// (or M:SS) starts the show at that moment (MORVANE_START); "Link to this moment" puts the link
// to the moment on screen into the address bar, copies it and shows it.
// The state is on window.morvane for tests.
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  var virtual = params.get('clock') === 'virtual';
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var consoleView = document.getElementById('console');
  var front = document.getElementById('front');
  var startButton = document.getElementById('start');
  var statusLine = document.getElementById('status');
  var module = null;
  var finished;

  var state = window.morvane = {
    state: 'idle',
    clock: virtual ? 'virtual' : 'real',
    status: null,
    console: '',
    frames: {},
    presented: 0,        // pictures painted
    animationFrames: 0,  // the browser's animation frames
    pictures: function () { return picture ? module.HEAPU32[picture.generation >> 2] : 0; },  // pictures made
    audio: null,
    ended: new Promise(function (resolve) { finished = resolve; }),
    trace: function () { return readFile('/trace.txt'); },
    rows: function () { return readFile('/rows.txt'); },
    framesHeard: function () { return module ? module._morvane_frames_heard() : 0; },
    checksum: checksum,
    clockMs: function () { return module ? module._morvane_clock_ms() : -1; },
    lateFrames: function () { return module ? module._morvane_late_frames() : 0; },
    start: start,
    momentLink: momentLink,
  };

  function readFile(path) {
    try { return module ? module.FS.readFile(path, {encoding: 'utf8'}) : ''; } catch (e) { return ''; }
  }

  // "<bytes> <FNV-1a 64>" of a file the program wrote, in the form of the whole-show check (whose
  // start value is 1469598103934665603); the 64-bit product in 32-bit halves, the prime being
  // 2^40 + 0x1b3.
  function checksum(path) {
    var bytes;
    try { bytes = module.FS.readFile(path); } catch (e) { return ''; }
    var hi = 0x14650fb0, lo = 0x739d0383;
    for (var i = 0; i < bytes.length; ++i) {
      lo = (lo ^ bytes[i]) >>> 0;
      var m = lo * 0x1b3;
      hi = (Math.imul(hi, 0x1b3) + Math.floor(m / 0x100000000) + (lo << 8)) >>> 0;
      lo = m >>> 0;
    }
    return bytes.length + ' ' + hi.toString(16).padStart(8, '0') + lo.toString(16).padStart(8, '0');
  }

  function say(text) { statusLine.textContent = text; }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This page needs WebAssembly, which this browser does not run.');
    state.state = 'failed';
    return;
  }

  // ---- the console: everything the program writes, as the text screen would show it ----------
  function write(code) {
    if (code === null || code === undefined) return;
    state.console += String.fromCharCode(code);
    consoleView.textContent = state.console;
  }

  // ---- the picture --------------------------------------------------------------------------
  // Scaled as in the window: nearest to whole multiples at least as large as the 4:3 box (the
  // canvas's own pixels), then smoothly down to the box by the browser's compositor (the canvas's
  // CSS size), so pixels stay sharp and evenly sized and the page's thread does one copy.
  var source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  var sourceContext = source.getContext('2d');
  var image = sourceContext.createImageData(320, 200);
  var screenContext = null;
  var picture = null;  // where the program keeps the RGBA picture and its generation
  var paintedGeneration = -1;
  var layoutDirty = true;

  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var w = stage.clientWidth, h = stage.clientHeight;
    var cw = w, ch = h;
    if (w * 3 > h * 4) cw = Math.floor(h * 4 / 3); else ch = Math.floor(w * 3 / 4);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
    var kx = Math.max(1, Math.ceil(cw * ratio / 320)), ky = Math.max(1, Math.ceil(ch * ratio / 200));
    if (canvas.width !== 320 * kx || canvas.height !== 200 * ky) {
      canvas.width = 320 * kx;
      canvas.height = 200 * ky;
      screenContext = canvas.getContext('2d', {alpha: false});
    }
    layoutDirty = false;
  }
  window.addEventListener('resize', function () { layoutDirty = true; });
  document.addEventListener('fullscreenchange', function () { layoutDirty = true; });

  function paint() {
    requestAnimationFrame(paint);
    state.animationFrames++;
    if (!picture || canvas.hidden) return;
    var generation = module.HEAPU32[picture.generation >> 2];
    if (generation === paintedGeneration && !layoutDirty) return;
    if (layoutDirty) layout();
    if (generation !== paintedGeneration) {
      image.data.set(module.HEAPU8.subarray(picture.rgba, picture.rgba + 320 * 200 * 4));
      sourceContext.putImageData(image, 0, 0);
      paintedGeneration = generation;
      state.presented++;
    }
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function showPicture(graphics) {
    canvas.hidden = !graphics;
    consoleView.hidden = graphics;
    if (graphics) layoutDirty = true;
  }

  // ---- fullscreen and keys --------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', function (e) {
    toggleFullscreen();
    e.currentTarget.blur();  // the next key goes to the show, not to the button
  });

  var modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock', 'Fn'];
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (state.state !== 'running' || modifiers.indexOf(e.key) >= 0 || e.key === 'F12') return;
    e.preventDefault();
    module._morvane_press_key();
  });

  // An error in the program stops the show: said on the page, and the state says so.
  window.addEventListener('error', function (e) {
    if (state.state !== 'running' && state.state !== 'loading') return;
    state.state = 'failed';
    showPicture(false);
    write(10);
    ('morvane: the show stopped: ' + (e.message || e.error)).split('').forEach(function (c) { write(c.charCodeAt(0)); });
    finished(null);
  });

  // Leaving the page ends the show the orderly way, as closing the window does.
  window.addEventListener('pagehide', function () {
    if (module && state.state === 'running') module._morvane_request_break();
  });

  // ---- a link to the moment on screen ---------------------------------------------------------
  // The machine clock is the show's time: the link starts a new visit there, to a tenth of a
  // second, with the page's other settings kept.
  var momentButton = document.getElementById('moment');
  var momentView = document.getElementById('moment-link');
  function momentLink() {
    var ms = state.clockMs();
    if (ms < 0) return null;
    var link = new URL(location.href);
    link.searchParams.set('t', (Math.floor(ms / 100) / 10).toFixed(1));
    return link.toString();
  }
  momentButton.addEventListener('click', function (e) {
    e.currentTarget.blur();  // the next key goes to the show, not to the button
    var link = momentLink();
    if (!link) return;
    history.replaceState(null, '', link);
    momentView.href = link;
    momentView.textContent = link;
    momentView.hidden = false;
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(link).catch(function () {});
  });

  // ---- loading and starting ---------------------------------------------------------------------
  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = function () { reject(new Error('cannot load ' + src)); };
      document.head.appendChild(s);
    });
  }

  // A file that cannot be had is left out; the show then says so as the native program does.
  function fetchData(name) {
    return fetch(name).then(function (r) {
      return r.ok ? r.arrayBuffer().then(function (b) { return new Uint8Array(b); }) : null;
    }).catch(function () { return null; });
  }

  var program = loadScript('morvane.js');
  var data = Promise.all(['vt.dat', 'intro.xm', 'main.xm'].map(function (name) {
    return fetchData(name).then(function (bytes) { return {name: name, bytes: bytes}; });
  }));

  function start() {
    if (state.state !== 'idle') return;
    state.state = 'loading';
    startButton.hidden = true;
    say('Loading\u2026');
    if (!virtual) {
      // Made inside the click, so that the browser lets it play.
      var Context = window.AudioContext || window.webkitAudioContext;
      if (Context) {
        try {
          state.audio = new Context({sampleRate: 44100});
          state.audio.resume();
        } catch (e) {
          state.audio = null;
        }
      }
    }
    Promise.all([program, data]).then(function (loaded) {
      var files = loaded[1];
      return createMorvane({
        audio: state.audio,
        noInitialRun: false,
        preRun: [function (m) {
          m.FS.init(function () { return null; }, write, write);
          files.forEach(function (f) { if (f.bytes) m.FS.writeFile('/' + f.name, f.bytes); });
          m.ENV.MORVANE_TRACE = '/trace.txt';
          if (params.get('t')) m.ENV.MORVANE_START = params.get('t');
          if (virtual) {
            m.ENV.MORVANE_CLOCK = 'virtual';
            if (params.get('keys')) m.ENV.MORVANE_KEYS = params.get('keys');
            if (params.get('wav')) m.ENV.MORVANE_WAV = '/show.wav';
          } else {
            m.ENV.MORVANE_ROWS = '/rows.txt';
          }
          if (params.get('shots')) {
            m.ENV.MORVANE_SHOTS = 'page';  // the page takes checksums instead of files
            m.ENV.MORVANE_SHOT_AT = params.get('shots');
          }
          module = m;
          front.hidden = true;
          consoleView.hidden = false;
          momentButton.hidden = false;
          state.state = 'running';
        }],
        onPicture: function (rgba, generation) { picture = {rgba: rgba, generation: generation}; },
        onVideoMode: showPicture,
        onFrameSum: function (ms, text) { state.frames[ms] = text; },
        onShowEnd: function (status) {
          state.status = status;
          state.state = 'ended';
          showPicture(false);
          momentButton.hidden = true;
          if (document.fullscreenElement) document.exitFullscreen();
          if (state.audio) state.audio.close();
          finished(status);
        },
      });
    }).catch(function (e) {
      state.state = 'failed';
      front.hidden = false;
      say('The show could not start: ' + e.message);
      finished(null);
    });
  }

  requestAnimationFrame(paint);
  if (virtual) {
    start();
  } else {
    say('');
    startButton.hidden = false;
    startButton.addEventListener('click', start);
    startButton.focus();
  }
})();
