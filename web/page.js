// The page around the show: loads the program and the data as soon as it opens, starts the show
// on the visitor's click (browsers let a page play sound only after a gesture), paints the
// picture at 4:3 sharp and letterboxed, passes keys and taps on, shows the console in text mode
// and the end text at the end, with the way to play again.
// `?clock=virtual` runs the show in virtual time at once, as fast as it can; `?shots=ms,...`
// gives checksums of the pictures at those times; `?keys=ms,...` presses keys in virtual time
// and `?wav=1` keeps the mixed sound as a WAV file in the program's file system. `?t=SECONDS`
// (or M:SS, or a part's name) starts the show at that moment (MORVANE_START; one that is no
// moment is said, and the show plays from its start); "Link to this moment" puts the link to the
// moment on screen into the address bar, copies it and shows it.
// `?flashing=reduced` turns reduced flashing on; the "Reduce flashing" checkbox turns it on and off
// and the page remembers it for the next visit. No link turns a remembered choice of reduced
// flashing off (`?flashing=full` is the default, nothing more), and a value the page does not
// know is said and changes nothing.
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
  var notice = document.getElementById('notice');
  var endButton = document.getElementById('end');
  var againButton = document.getElementById('again');
  var reduceLabel = document.getElementById('reduce');
  var reduceBox = document.getElementById('reduce-flashing');
  var flashingKey = 'morvane.flashing';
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
    missedFrames: 0,     // display frames that passed without an animation frame while a newer picture waited
    pictures: function () { return picture ? module.HEAPU32[picture.generation >> 2] : 0; },  // pictures made
    audio: null,
    sound: null,         // false while the song goes on silently in time (the browser plays none), then true when it plays again
    firstPictureMs: -1,  // when the first picture was painted, in ms since the page began to open
    startedMs: -1,       // when the program started, in ms since the page began to open
    ended: null,
    trace: function () { return readFile('/trace.txt'); },
    // The song readings are written aside (as "/.rows.txt.<pid>.part") until the show ends.
    rows: function () { return readFile('/rows.txt') || readFile(asideName('/', 'rows.txt')); },
    framesHeard: function () { return module ? module._morvane_frames_heard() : 0; },
    checksum: checksum,
    clockMs: function () { return module ? module._morvane_clock_ms() : -1; },
    lateFrames: function () { return module ? module._morvane_late_frames() : 0; },
    heldBack: function () { return module ? module._morvane_flash_held_back() : 0; },  // refreshes reduced flashing held back
    start: start,
    momentLink: momentLink,
  };

  function newRun() {
    state.ended = new Promise(function (resolve) { finished = resolve; });
  }
  newRun();

  function asideName(folder, name) {
    try {
      var found = module.FS.readdir(folder).filter(function (f) {
        return f.indexOf('.' + name + '.') === 0 && /\.part$/.test(f);
      });
      return found.length ? folder + found[0] : '';
    } catch (e) { return ''; }
  }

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

  // One line under the picture, the first of these that has something to say: a file the show
  // waits for or a download that has stalled, the sound, the page's t=.
  var fileLine = '', soundLine = '', startLine = '', flashingLine = '';
  function showNotice() { notice.textContent = fileLine || soundLine || startLine || flashingLine; }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This page needs WebAssembly, which this browser does not run.');
    state.state = 'failed';
    return;
  }

  // ---- the console: everything the program writes, as the text screen would show it ----------
  // The program writes a character at a time; the page is rewritten once for all that came
  // since the last rewrite (at the end of the program's current slice of work), not once per
  // character, so a long line costs one rewrite.
  var consolePending = false;
  function showConsole() {
    consolePending = false;
    consoleView.textContent = state.console;
  }
  function write(code) {
    if (code === null || code === undefined) return;
    state.console += String.fromCharCode(code);
    if (!consolePending) {
      consolePending = true;
      Promise.resolve().then(showConsole);
    }
  }
  function writeText(text) {
    state.console += text;
    showConsole();
  }

  // ---- the picture ----------------------------------------------------------------------------
  // The canvas holds the picture at its own 320x200 and the browser's compositor scales it to the
  // 4:3 box, nearest neighbour (image-rendering: pixelated): every pixel stays sharp and the page
  // paints 64,000 pixels a picture. Where the browser composites on the processor, as without a
  // GPU, blending the pixels' edges (a whole-multiple canvas scaled down smoothly, as the window
  // does) cost twice the CPU of the whole page, for a difference of at most one screen pixel in a
  // pixel's width.
  canvas.width = 320;
  canvas.height = 200;
  var screenContext = canvas.getContext('2d', {alpha: false});
  var picture = null;  // where the program keeps the RGBA picture and its generation
  var paintedGeneration = -1;
  var layoutDirty = true;

  function layout() {
    var w = stage.clientWidth, h = stage.clientHeight;
    var cw = w, ch = h;
    if (w * 3 > h * 4) cw = Math.floor(h * 4 / 3); else ch = Math.floor(w * 3 / 4);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
    layoutDirty = false;
  }
  window.addEventListener('resize', function () { layoutDirty = true; });
  document.addEventListener('fullscreenchange', function () { layoutDirty = true; });

  // The display's frame period is the median gap between the last 64 animation frames; a gap of
  // several periods means the browser let display frames pass (its thread was busy). A hidden
  // page gets no animation frames at all, which is not a miss.
  var gaps = [], lastFrameAt = -1;
  function framePeriod() {
    if (gaps.length < 8) return 1000 / 60;
    var sorted = gaps.slice().sort(function (a, b) { return a - b; });
    return sorted[sorted.length >> 1];
  }
  function countMissedFrames(now, newer) {
    if (lastFrameAt >= 0 && now > lastFrameAt) {
      var gap = now - lastFrameAt;
      if (newer) state.missedFrames += Math.max(0, Math.round(gap / framePeriod()) - 1);
      gaps.push(gap);
      if (gaps.length > 64) gaps.shift();
    }
    lastFrameAt = now;
  }
  document.addEventListener('visibilitychange', function () { lastFrameAt = -1; });

  function paint(now) {
    requestAnimationFrame(paint);
    state.animationFrames++;
    if (!picture || canvas.hidden) {
      lastFrameAt = -1;
      return;
    }
    if (!virtual && state.state === 'running') module._morvane_scan_out_due();
    var generation = module.HEAPU32[picture.generation >> 2];
    countMissedFrames(now, generation !== paintedGeneration);
    if (generation === paintedGeneration && !layoutDirty) return;
    if (layoutDirty) layout();
    if (generation !== paintedGeneration) {
      var rgba = new Uint8ClampedArray(module.HEAPU8.buffer, picture.rgba, 320 * 200 * 4);
      screenContext.putImageData(new ImageData(rgba, 320, 200), 0, 0);
      paintedGeneration = generation;
      if (state.presented++ === 0) state.firstPictureMs = performance.now();
    }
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
    pressKey();
  });

  // A tap or click on the picture is a key: on a phone it is the only one there is. As on the
  // original, the show looks at the keyboard between its parts, so it ends at the end of the
  // current part.
  stage.addEventListener('pointerdown', function (e) {
    if (state.state !== 'running' || e.button !== 0 || e.target.closest('a, button')) return;
    pressKey();
  });

  // While the show waits for a file still on its way there is no part to end at the end of: a key
  // then ends the show at once, as End does.
  function pressKey() {
    if (waitingFor) module._morvane_request_break();
    else module._morvane_press_key();
  }

  // "End" ends the show at once the orderly way, as closing the window does natively: the end
  // text and the code a key would give at that moment.
  endButton.addEventListener('click', function (e) {
    e.currentTarget.blur();
    if (module && state.state === 'running') module._morvane_request_break();
  });

  // An error in the program stops the show: said on the page, and the state says so.
  window.addEventListener('error', function (e) {
    if (state.state !== 'running' && state.state !== 'loading') return;
    state.state = 'failed';
    showPicture(false);
    writeText('\nmorvane: the show stopped: ' + (e.message || e.error));
    finished(null);
  });

  // Leaving the page ends the show the orderly way, as closing the window does.
  window.addEventListener('pagehide', function () {
    if (module && state.state === 'running') module._morvane_request_break();
  });

  // ---- a link to the moment on screen ---------------------------------------------------------
  // The machine clock is the show's time: the link starts a new visit there, to a tenth of a
  // second, with the page's other settings kept. On the way to a later start the machine runs
  // unseen through the moments before it, and what the viewer waits for is the moment asked for:
  // the link gives the t= this show started with (the address may show a later link by now).
  var momentButton = document.getElementById('moment');
  var momentView = document.getElementById('moment-link');
  function momentLink() {
    var ms = state.clockMs();
    if (ms < 0) return null;
    var link = new URL(location.href);
    if (module._morvane_running_up()) link.searchParams.set('t', params.get('t'));
    else link.searchParams.set('t', (Math.floor(ms / 100) / 10).toFixed(1));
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

  // ---- loading ----------------------------------------------------------------------------------
  // Everything loads as soon as the page opens, one after the other in the order the show needs
  // it, so that each arrives as early as it can: the program (needed at the click), then
  // intro.xm and vt.dat (the program opens them in this order after its first second), then
  // main.xm (first needed well into the show). The show starts as soon as the program is there; where it
  // opens a data file still on its way it waits for it, and the page says so. Each file is
  // fetched as NAME.gz and decompressed here, so that any static server sends it small; where
  // there is no .gz (or no decompression in the browser) NAME itself is fetched.
  // A download that brings nothing for stalledAfterMs (a server that stopped sending, a network
  // gone) is said on the page; the page goes on waiting for it, and what comes later is used as
  // usual. Long enough that a slow but moving download never looks stalled.
  var stalledAfterMs = 10000;
  var files = {};     // name -> bytes; null: cannot be had; absent: still on its way
  var progress = {};  // name -> {loaded, total} in bytes as sent, and when a byte last came (movedAt)
  var dataFiles = ['vt.dat', 'intro.xm', 'main.xm'];
  var firstNeeded = ['morvane.wasm', 'intro.xm', 'vt.dat'];

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = function () { reject(new Error('cannot load ' + src)); };
      document.head.appendChild(s);
    });
  }

  function download(url, counted) {
    counted.movedAt = performance.now();
    return fetch(url).then(function (r) {
      counted.movedAt = performance.now();
      if (!r.ok) return null;
      counted.total = Number(r.headers.get('Content-Length')) || 0;
      if (!r.body || !r.body.getReader) {
        return r.arrayBuffer().then(function (b) { counted.loaded = b.byteLength; return new Uint8Array(b); });
      }
      var reader = r.body.getReader(), chunks = [], size = 0;
      function next() {
        return reader.read().then(function (part) {
          if (part.done) {
            var bytes = new Uint8Array(size), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes;
          }
          chunks.push(part.value);
          size += part.value.length;
          counted.loaded = size;
          counted.movedAt = performance.now();
          showProgress();
          return next();
        });
      }
      return next();
    }).catch(function () { return null; });
  }

  // A server may already have taken the compression off (it sent the .gz with a gzip encoding).
  function gunzip(bytes) {
    if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return Promise.resolve(bytes);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }

  // ---- reduced flashing -------------------------------------------------------------------------
  function remembered() {
    try { return localStorage.getItem(flashingKey); } catch (e) { return null; }
  }
  function remember(choice) {
    try { localStorage.setItem(flashingKey, choice); } catch (e) { /* storage off: not remembered */ }
  }
  // A link may ask for reduced flashing, never take away a viewer's own choice of it: only the
  // viewer's click turns it off. A value the page does not know changes nothing and is said.
  var asked = params.get('flashing');
  var askedFor = asked === null ? '' : asked.trim().toLowerCase();
  reduceBox.checked = remembered() === 'reduced' || askedFor === 'reduced';
  if (asked !== null && askedFor !== 'reduced' && askedFor !== 'full') {
    var named = asked.length > 20 ? asked.slice(0, 20) + '\u2026' : asked;
    flashingLine = 'flashing=' + named + ' is not known: flashing=reduced or flashing=full';
    showNotice();
  }
  reduceBox.addEventListener('change', function () { remember(reduceBox.checked ? 'reduced' : 'full'); });
  state.flashing = function () { return reduceBox.checked ? 'reduced' : 'full'; };

  // A file that cannot be had is left out; the show then says so as the native program does.
  function fetchFile(name) {
    var counted = progress[name] = {loaded: 0, total: 0, movedAt: performance.now()};
    var small = typeof DecompressionStream === 'function' ?
      download(name + '.gz', counted).then(function (b) { return b && gunzip(b); }).catch(function () { return null; }) :
      Promise.resolve(null);
    return small.then(function (bytes) {
      if (bytes) return bytes;
      counted.loaded = counted.total = 0;
      return download(name, counted);
    }).then(function (bytes) {
      files[name] = bytes;
      if (waitingFor === name) waitingFor = null;
      if (!bytes && dataFiles.indexOf(name) >= 0) missingFile(name);
      // Arrived while the show runs: into the running program's file system.
      if (bytes && module && state.state === 'running' && dataFiles.indexOf(name) >= 0) module.FS.writeFile('/' + name, bytes);
      showProgress();
      return bytes;
    });
  }

  function percentOf(names) {
    var loaded = 0, total = 0;
    names.forEach(function (n) {
      var c = progress[n];
      if (!c) return;
      loaded += c.loaded;
      total += Math.max(c.total, c.loaded);
    });
    return total > 0 ? Math.floor(loaded * 100 / total) : 0;
  }

  // The files come one after the other: the one on its way now, or null.
  function onItsWay() {
    for (var name in progress) if (!(name in files)) return name;
    return null;
  }

  function showProgress() {
    var waiting = firstNeeded.filter(function (n) { return !(n in files); });
    if (state.state === 'idle' || state.state === 'loading') {
      say(waiting.length ? 'Loading\u2026 ' + percentOf(firstNeeded) + ' %' : '');
    }
    var name = onItsWay();
    var still = name && performance.now() - progress[name].movedAt;
    if (name && still >= stalledAfterMs) {
      fileLine = (name === waitingFor ? 'Still loading ' : 'Loading ') + name + '\u2026 ' + percentOf([name]) +
        ' %: nothing has arrived for ' + Math.floor(still / 1000) + ' s';
    } else {
      fileLine = waitingFor ? 'Still loading ' + waitingFor + '\u2026 ' + percentOf([waitingFor]) + ' %' : '';
    }
    showNotice();
  }

  // A data file that cannot be downloaded is said at once: before the visitor starts the show it
  // does not start; while it runs, the program says its own line when it comes to the file.
  function missingFile(name) {
    writeText('morvane: cannot download ' + name + (state.state === 'idle' ? '; the show cannot start' : '') + '\n');
    consoleView.hidden = false;
    if (state.state !== 'idle') return;
    state.state = 'failed';
    startButton.hidden = true;
    front.hidden = true;
    finished(null);
  }

  var program = loadScript('morvane.js');
  var wasmBytes = fetchFile('morvane.wasm');
  var compiled = wasmBytes.then(function (bytes) {
    if (!bytes) throw new Error('cannot load morvane.wasm');
    return WebAssembly.compile(bytes);
  });
  // A stalled download brings no event to look at: the page looks once a second until all are in.
  var stallWatch = setInterval(showProgress, 1000);
  wasmBytes.then(function () { return fetchFile('intro.xm'); })
    .then(function () { return fetchFile('vt.dat'); })
    .then(function () { return fetchFile('main.xm'); })
    .then(stopStallWatch, stopStallWatch);
  function stopStallWatch() { clearInterval(stallWatch); }

  // Asked by the program before it opens a data file; while the answer is yes it waits.
  var waitingFor = null;
  function filePending(path) {
    var name = path.replace(/^(\.?\/)+/, '');
    var pending = dataFiles.indexOf(name) >= 0 && !(name in files);
    waitingFor = pending ? name : null;
    showProgress();
    return pending;
  }

  // ---- sound --------------------------------------------------------------------------------------
  // Made inside the visitor's click, so that the browser lets it play. Its output buffers are
  // asked to be 50 ms deep: through PulseAudio, Chromium's 'playback' buffers (23 ms, 72 ms to
  // the speaker) and 30 ms ones ran dry for a buffer or two in every whole show on a quiet 2-core
  // machine; 50 ms ones (140-160 ms to the speaker) in one of six. The pictures follow the song as
  // it is heard, so the deeper output costs only this: the new song at the change of song is
  // heard that much later, and the parts after it start that much later.
  function makeAudioContext() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    try {
      var context = new Context({sampleRate: 44100, latencyHint: 0.05});
      context.resume().catch(function () {});
      return context;
    } catch (e) {
      return null;
    }
  }

  // When the browser plays nothing (no sound output) the show goes on in time without sound.
  function soundPlays(playing) {
    state.sound = playing;
    soundLine = playing ? '' : 'Playing without sound: the browser plays none here.';
    showNotice();
  }

  // ---- starting and running ---------------------------------------------------------------------
  function start() {
    if (state.state !== 'idle' && state.state !== 'ended') return;
    if (state.state === 'ended') resetForAnotherRun();
    state.state = 'loading';
    startButton.hidden = true;
    reduceLabel.hidden = true;
    againButton.hidden = true;
    showProgress();
    if (!virtual) state.audio = makeAudioContext();
    Promise.all([program, compiled]).then(function (loaded) {
      var wasmModule = loaded[1];
      return createMorvane({
        audio: state.audio,
        noInitialRun: false,
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(wasmModule, imports).then(function (instance) { receive(instance, wasmModule); },
            function (e) { fail(e); });
          return {};
        },
        preRun: [function (m) {
          m.FS.init(function () { return null; }, write, write);
          dataFiles.forEach(function (name) {
            if (files[name]) m.FS.writeFile('/' + name, files[name]);
          });
          m.ENV.MORVANE_TRACE = '/trace.txt';
          if (params.get('t')) m.ENV.MORVANE_START = params.get('t');
          m.ENV.MORVANE_FLASHING = state.flashing();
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
          state.startedMs = performance.now();
          front.hidden = true;
          consoleView.hidden = false;
          momentButton.hidden = false;
          endButton.hidden = false;
          state.state = 'running';
          say('');
        }],
        filePending: filePending,
        onSound: soundPlays,
        onStartRefused: startRefused,
        onPicture: function (rgba, generation) { picture = {rgba: rgba, generation: generation}; },
        onVideoMode: showPicture,
        onFrameSum: function (ms, text) { state.frames[ms] = text; },
        onShowEnd: showEnded,
      });
    }).catch(fail);
  }

  // The program takes the same moments as MORVANE_START; one it refuses is said here in the page's
  // words (the value cut short: an address can be long), and the show plays from its start.
  function startRefused(text) {
    var shown = text.length > 20 ? text.slice(0, 20) + '\u2026' : text;
    startLine = 't=' + shown + ' is not a moment of the show: t= takes seconds (such as 190 or 51.5) or ' +
      'minutes and seconds (such as 3:10). Playing from the start.';
    showNotice();
  }

  function fail(e) {
    if (state.state === 'failed') return;
    state.state = 'failed';
    front.hidden = false;
    say('The show could not start: ' + (e && e.message ? e.message : e));
    finished(null);
  }

  // ---- the end -------------------------------------------------------------------------------------
  // The program's end text stays as it is; the file it names is offered as a link when the page
  // serves it, and the show can be played again.
  function showEnded(status) {
    state.status = status;
    state.state = 'ended';
    showPicture(false);
    endButton.hidden = true;
    momentButton.hidden = true;
    waitingFor = null;
    soundLine = startLine = '';
    showProgress();
    if (document.fullscreenElement) document.exitFullscreen();
    if (state.audio) state.audio.close();
    linkInfoFile();
    againButton.hidden = virtual;
    if (!virtual) againButton.focus();
    finished(status);
  }

  function linkInfoFile() {
    var text = state.console, name = 'VT.NFO';
    if (text.indexOf(name) < 0) return;
    fetch(name, {method: 'HEAD'}).then(function (r) {
      if (!r.ok || state.console !== text) return;
      consoleView.textContent = '';
      text.split(name).forEach(function (piece, i) {
        if (i > 0) {
          var link = document.createElement('a');
          link.href = name;
          link.textContent = name;
          consoleView.appendChild(link);
        }
        consoleView.appendChild(document.createTextNode(piece));
      });
    }).catch(function () {});
  }

  function resetForAnotherRun() {
    module = null;
    picture = null;
    paintedGeneration = -1;
    state.status = null;
    state.console = '';
    state.frames = {};
    state.audio = null;
    state.sound = null;
    consoleView.textContent = '';
    newRun();
  }

  requestAnimationFrame(paint);
  againButton.addEventListener('click', function (e) {
    e.currentTarget.blur();
    start();
  });
  if (virtual) {
    start();
  } else {
    showProgress();
    startButton.hidden = false;
    reduceLabel.hidden = false;
    startButton.addEventListener('click', start);
    startButton.focus();
  }
})();
