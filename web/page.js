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
// The timeline under the picture lists the show's parts (parts.json, the show's own table) and
// the moment; choosing a part or a moment plays the show from there: a new run of the program
// started at that moment, with the files already fetched. Pause (the button, or the system's media
// keys through the Media Session) holds the show's clock, its picture and its sound; Play goes on
// from the same refresh and sample.
// `?flashing=reduced` turns reduced flashing on; the "Reduce flashing" checkbox turns it on and off
// and the page remembers it for the next visit. No link turns a remembered choice of reduced
// flashing off (`?flashing=full` is the default, nothing more), and a value the page does not
// know is said and changes nothing.
// The show runs in a Web Worker with its sound in an AudioWorklet (web/worker_show.js) where the
// browser has both (a secure context); elsewhere, or with `?worker=0`, on the page's own thread.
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
  var pauseButton = document.getElementById('pause');
  var flashingKey = 'morvane.flashing';
  var module = null;  // the program on the page's thread, or the show in its worker: see runOnThread
  var finished;
  var inWorker = params.get('worker') !== '0' && typeof morvaneWorkerPossible === 'function' && morvaneWorkerPossible();
  var startAt = params.get('t');  // the moment the running show started at, as MORVANE_START takes it
  var jumpTo = null;               // the moment to play from once the running show has ended

  var state = window.morvane = {
    state: 'idle',
    clock: virtual ? 'virtual' : 'real',
    worker: inWorker,    // whether the show runs in a Web Worker
    status: null,
    console: '',
    frames: {},
    presented: 0,        // pictures painted
    animationFrames: 0,  // the browser's animation frames
    missedFrames: 0,     // display frames that passed without an animation frame while a newer picture waited
    pictures: function () { return module ? module.pictures() : 0; },  // pictures made
    audio: null,
    sound: null,         // false while the song goes on silently in time (the browser plays none), then true when it plays again
    firstPictureMs: -1,  // when the first picture was painted, in ms since the page began to open
    startedMs: -1,       // when the program started, in ms since the page began to open
    ended: null,
    trace: function () { return module ? module.readFile('/trace.txt') : ''; },
    rows: function () { return module ? module.readFile('/rows.txt') : ''; },
    framesHeard: function () { return module ? module.framesHeard() : 0; },
    checksum: function (path) { return module ? module.checksum(path) : ''; },
    clockMs: function () { return module ? module.clockMs() : -1; },
    lateFrames: function () { return module ? module.lateFrames() : 0; },
    heldBack: function () { return module ? module.heldBack() : 0; },  // refreshes reduced flashing held back
    start: start,
    momentLink: momentLink,
    paused: false,
    // Set before Start to measure, at every picture painted in the worker with sound, how far the
    // sound heard as it reaches the display is ahead of it: soundAhead() gives [{clockMs, song,
    // aheadMs}] of the run's pictures so far (song: the output's songs counted from 1).
    followSound: false,
    shownPictures: [],
    soundAhead: function () {
      return state.shownPictures.map(function (p) {
        return {clockMs: p.made.clockMs, song: p.made.song, aheadMs: module ? module.soundAhead(p.made, p.heard) : NaN};
      });
    },
    // Whether a pause has taken hold: the show's clock stands still (at once on the page's thread,
    // in the worker once it has had the message).
    standingStill: function () { return !!module && module.standingStill(); },
    pause: pause,
    play: play,
    playFrom: playFrom,  // plays the show from a moment (ms), as the timeline does
    chosenMs: -1,        // when a part or a moment was last chosen, in ms since the page began to open
    keysPressed: 0,      // keys and taps passed on to the show
    parts: null,         // the show's parts as parts.json holds them, once fetched
  };

  function newRun() {
    state.ended = new Promise(function (resolve) { finished = resolve; });
  }
  newRun();

  // The program on the page's thread, answering as the show in a worker does (worker_show.js).
  function runOnThread(m) {
    var still = false;
    function readFile(path) {
      try { return m.FS.readFile(path, {encoding: 'utf8'}); } catch (e) { return ''; }
    }
    // The files a run writes aside (as "/.NAME.<pid>.part") until it ends.
    function asideName(path) {
      try {
        var found = m.FS.readdir('/').filter(function (f) { return f.indexOf('.' + path.slice(1) + '.') === 0 && /\.part$/.test(f); });
        return found.length ? '/' + found[0] : '';
      } catch (e) { return ''; }
    }
    return {
      worker: false,
      pressKey: function () { m._morvane_press_key(); },
      requestBreak: function () { m._morvane_request_break(); },
      setPaused: function (on) {
        m._morvane_set_paused(on ? 1 : 0);
        still = on;
      },
      standingStill: function () { return still; },
      clockMs: function () { return m._morvane_clock_ms(); },
      runningUp: function () { return !!m._morvane_running_up(); },
      framesHeard: function () { return m._morvane_frames_heard(); },
      lateFrames: function () { return m._morvane_late_frames(); },
      heldBack: function () { return m._morvane_flash_held_back(); },
      pictures: function () { return picture ? m.HEAPU32[picture.generation >> 2] : 0; },
      scanOutDue: function () { m._morvane_scan_out_due(); },
      addFile: function (name, bytes) { if (bytes) m.FS.writeFile('/' + name, bytes); },
      readFile: function (path) { return readFile(path) || readFile(asideName(path)); },
      checksum: function (path) {
        try { return morvaneChecksum(m.FS.readFile(path)); } catch (e) { return ''; }
      },
      // What is scheduled on the context is this program's.
      silence: function () {
        var playing = m.morvaneSources || [];
        playing.forEach(function (entry) {
          try { entry.node.stop(); } catch (e) { /* not started */ }
          entry.node.disconnect();
        });
        playing.length = 0;
      },
      newPicture: function (seen) {
        if (!picture) return null;
        var generation = m.HEAPU32[picture.generation >> 2];
        if (generation === seen) return null;
        return {generation: generation, rgba: new Uint8ClampedArray(m.HEAPU8.buffer, picture.rgba, 320 * 200 * 4)};
      },
    };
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
    showMoment();
    // A hidden page paints nothing anyone sees: its frames are not counted.
    if (document.visibilityState === 'hidden') {
      lastFrameAt = -1;
      return;
    }
    state.animationFrames++;
    if (!module || canvas.hidden) {
      lastFrameAt = -1;
      return;
    }
    if (!virtual && state.state === 'running') module.scanOutDue();
    // A picture painted now reaches the display at the display frame after this one.
    var shownAt = now + framePeriod();
    var newer = module.newPicture(paintedGeneration, shownAt);
    if (!newer && paintedGeneration < 0) {
      lastFrameAt = -1;
      return;
    }
    countMissedFrames(now, !!newer);
    if (!newer && !layoutDirty) return;
    if (layoutDirty) layout();
    if (newer) {
      screenContext.putImageData(new ImageData(newer.rgba, 320, 200), 0, 0);
      paintedGeneration = newer.generation;
      if (state.presented++ === 0) state.firstPictureMs = performance.now();
      if (state.followSound && newer.made) {
        state.shownPictures.push({made: newer.made, heard: module.heardAt(shownAt)});
      }
    }
  }

  function showPicture(graphics) {
    canvas.hidden = !graphics;
    consoleView.hidden = graphics;
    if (graphics) layoutDirty = true;
  }

  // ---- fullscreen and keys --------------------------------------------------------------------
  // The picture goes full screen with the controls below it, so that End and Pause stay at hand.
  var player = document.getElementById('player');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (player.requestFullscreen) player.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', function (e) {
    toggleFullscreen();
    backToShow(e);
  });

  // After a click or tap on a control the next key goes to the show (the picture takes the
  // focus); a control worked from the keyboard keeps it, so that Tab goes on from there.
  function backToShow(e) {
    if (e && e.detail > 0) stage.focus({preventScroll: true});
  }

  // A key is the show's where the picture or nothing in particular has the focus; on a control it
  // is the control's. Tab moves between the picture and the controls and is never the show's;
  // in full screen Escape only leaves full screen, as the browser does with it.
  function keyForShow(e) {
    if (e.key === 'Tab') return false;
    if (e.key === 'Escape' && document.fullscreenElement) return false;
    var t = e.target;
    if (t === stage || stage.contains(t)) return !t.closest || !t.closest('button, input, a, label');
    return t === document.body || t === document.documentElement || t === document || t === window;
  }

  // Whether the focus was last moved from the keyboard (Tab) or by a pointer: the picture's focus
  // ring is drawn only for the keyboard.
  window.addEventListener('keydown', function (e) { if (e.key === 'Tab') document.body.classList.add('keyboard'); }, true);
  window.addEventListener('pointerdown', function () { document.body.classList.remove('keyboard'); }, true);

  var modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock', 'Fn'];
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.key === 'Escape' && document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});  // where the browser has not done it itself
      return;
    }
    if (state.state !== 'running' || modifiers.indexOf(e.key) >= 0 || e.key === 'F12' || !keyForShow(e)) return;
    e.preventDefault();
    pressKey();
  });

  // A tap or click on the picture is a key: on a phone it is the only one there is. As on the
  // original, the show looks at the keyboard between its parts, so it ends at the end of the
  // current part.
  stage.addEventListener('pointerdown', function (e) {
    if (state.state !== 'running' || e.button !== 0 || e.target.closest('a, button, input, label')) return;
    pressKey();
  });

  // While the show waits for a file still on its way there is no part to end at the end of: a key
  // then ends the show at once, as End does.
  function pressKey() {
    state.keysPressed++;
    if (waitingFor) module.requestBreak();
    else module.pressKey();
  }

  // "End" ends the show at once the orderly way, as closing the window does natively: the end
  // text and the code a key would give at that moment.
  endButton.addEventListener('click', function (e) {
    backToShow(e);
    if (module && state.state === 'running') {
      if (state.paused) play();
      module.requestBreak();
    }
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
    if (module && state.state === 'running') module.requestBreak();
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
    if (module.runningUp()) link.searchParams.set('t', startAt);
    else link.searchParams.set('t', (Math.floor(ms / 100) / 10).toFixed(1));
    return link.toString();
  }
  momentButton.addEventListener('click', function (e) {
    backToShow(e);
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
  var allFiles = ['morvane.js', 'morvane.wasm', 'intro.xm', 'vt.dat', 'main.xm'];
  var compressed = typeof DecompressionStream === 'function';

  // The sizes of the files as the build made them (NAME and NAME.gz), which the page is given in
  // a meta element: the share loaded counts every file from the start, so it only rises.
  var builtSizes = {};
  (function () {
    var meta = document.querySelector('meta[name="morvane-files"]');
    (meta ? meta.content : '').split(/\s+/).forEach(function (entry) {
      var m = /^([\w.]+)=(\d+)$/.exec(entry);
      if (m) builtSizes[m[1]] = Number(m[2]);
    });
  })();
  function expectedSize(name) {
    if (compressed && builtSizes[name + '.gz']) return builtSizes[name + '.gz'];
    return builtSizes[name] || 0;
  }

  // The program's script is fetched as the data is, so that its bytes are counted too, and run
  // once it is in.
  var programText = '';
  function loadProgram() {
    return fetchFile('morvane.js', {plain: true}).then(function (bytes) {
      if (!bytes) throw new Error('cannot load morvane.js');
      var script = document.createElement('script');
      programText = script.textContent = new TextDecoder().decode(bytes);
      document.head.appendChild(script);
      files['morvane.js'] = true;  // run: its bytes are not kept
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
  function fetchFile(name, how) {
    var counted = progress[name] = {loaded: 0, total: 0, movedAt: performance.now()};
    var small = compressed && !(how && how.plain) ?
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
      if (module && state.state === 'running' && dataFiles.indexOf(name) >= 0) module.addFile(name, bytes);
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

  // Of every file, the bytes in against the bytes there are (as the server says, else as built):
  // a whole per cent, never less than shown before, 100 only once all are in.
  var loadedShown = 0;
  function percentLoaded() {
    var loaded = 0, total = 0, all = true;
    allFiles.forEach(function (n) {
      var c = progress[n];
      var size = c && c.total ? Math.max(c.total, c.loaded) : Math.max(expectedSize(n), c ? c.loaded : 0);
      total += size;
      if (n in files) loaded += size;
      else {
        all = false;
        if (c) loaded += Math.min(c.loaded, size);
      }
    });
    var percent = all ? 100 : total > 0 ? Math.min(99, Math.floor(loaded * 100 / total)) : 0;
    loadedShown = Math.max(loadedShown, percent);
    return loadedShown;
  }
  state.loaded = percentLoaded;

  // The files come one after the other: the one on its way now, or null.
  function onItsWay() {
    for (var name in progress) if (!(name in files)) return name;
    return null;
  }

  function showProgress() {
    var percent = percentLoaded();
    if (state.state === 'idle' || state.state === 'loading') say(percent < 100 ? 'Loading\u2026 ' + percent + ' %' : '');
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

  var program = loadProgram();
  if (inWorker) morvaneWorkerScript().catch(function () { /* said when the show starts */ });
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
  // Starts the show at its start, or at the moment of the address's t= (`at` null), or at `at`
  // (a moment as MORVANE_START takes it).
  function start(at) {
    if (state.state !== 'idle' && state.state !== 'ended') return;
    if (state.state === 'ended') resetForAnotherRun();
    startAt = typeof at === 'string' ? at : params.get('t');
    state.state = 'loading';
    startButton.hidden = true;
    reduceLabel.hidden = true;
    againButton.hidden = true;
    showProgress();
    // A show started from the timeline plays on the context of the show before it, which the
    // visitor's gesture of long ago let play.
    if (!virtual && !state.audio) state.audio = makeAudioContext();
    Promise.all([program, compiled]).then(function (loaded) {
      if (inWorker) startInWorker(loaded[1]);
      else startOnThread(loaded[1]);
    }).catch(fail);
  }

  // What the program is told through its environment.
  function environment() {
    var env = {MORVANE_TRACE: '/trace.txt', MORVANE_FLASHING: state.flashing()};
    if (startAt) env.MORVANE_START = startAt;
    if (virtual) {
      env.MORVANE_CLOCK = 'virtual';
      if (params.get('keys')) env.MORVANE_KEYS = params.get('keys');
      if (params.get('wav')) env.MORVANE_WAV = '/show.wav';
    } else {
      env.MORVANE_ROWS = '/rows.txt';
    }
    if (params.get('shots')) {
      env.MORVANE_SHOTS = 'page';  // the page takes checksums instead of files
      env.MORVANE_SHOT_AT = params.get('shots');
    }
    return env;
  }

  function running(runner) {
    module = runner;
    state.startedMs = performance.now();
    front.hidden = true;
    consoleView.hidden = false;
    momentButton.hidden = false;
    endButton.hidden = false;
    pauseButton.hidden = false;
    showPaused(false);
    state.state = 'running';
    say('');
  }

  function startOnThread(wasmModule) {
    createMorvane({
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
        var env = environment();
        Object.keys(env).forEach(function (k) { m.ENV[k] = env[k]; });
        running(runOnThread(m));
      }],
      filePending: filePending,
      onSound: soundPlays,
      onStartRefused: startRefused,
      onPicture: function (rgba, generation) { picture = {rgba: rgba, generation: generation}; },
      onVideoMode: showPicture,
      onFrameSum: function (ms, text) { state.frames[ms] = text; },
      onShowEnd: showEnded,
    });
  }

  // The worker gets the data files the page has so far; the others follow as they come.
  function startInWorker(wasmModule) {
    var have = {};
    dataFiles.forEach(function (name) { if (name in files) have[name] = files[name]; });
    running(morvaneWorkerShow({
      script: programText, wasm: wasmModule, files: have, env: environment(), audio: state.audio,
      sums: params.get('wav') ? ['/show.wav'] : [], followSound: state.followSound,
      on: {
        console: function (text) {
          state.console += text;
          showConsole();
        },
        videoMode: showPicture,
        frameSum: function (ms, text) { state.frames[ms] = text; },
        sound: soundPlays,
        startRefused: startRefused,
        waiting: function (name) {
          waitingFor = name;
          showProgress();
        },
        ended: showEnded,
        failed: function (e) {
          if (state.state !== 'running') return;
          state.state = 'failed';
          showPicture(false);
          writeText('\nmorvane: the show stopped: ' + (e && e.message ? e.message : e));
          finished(null);
        },
      },
    }));
  }

  // The program takes the same moments as MORVANE_START; one it refuses is said here in the page's
  // words (the value cut short: an address can be long), and the show plays from its start.
  function startRefused(text) {
    var shown = text.length > 20 ? text.slice(0, 20) + '\u2026' : text;
    startLine = 't=' + shown + ' is not a moment of the show: t= takes seconds (such as 190 or 51.5), ' +
      'minutes and seconds (such as 3:10) or a part\'s name (such as Torus). Playing from the start.';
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
    waitingFor = null;
    soundLine = startLine = '';
    showPaused(false);
    if (jumpTo !== null) {
      // Ended to be played from another moment: its sound stops, and the next run follows at once.
      silence();
      var at = jumpTo;
      jumpTo = null;
      finished(status);
      Promise.resolve().then(function () { start(at); });
      return;
    }
    showPicture(false);
    endButton.hidden = true;
    momentButton.hidden = true;
    pauseButton.hidden = true;
    showProgress();
    if (document.fullscreenElement) document.exitFullscreen();
    if (state.audio) state.audio.close();
    state.audio = null;
    linkInfoFile();
    againButton.hidden = virtual;
    if (!virtual) againButton.focus();
    finished(status);
  }

  // The file named in the end text opens in the page (a link to it where the page serves it).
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
          link.addEventListener('click', function (e) {
            if (!infoDialog.showModal) return;  // no dialog in this browser: the file itself
            e.preventDefault();
            showInfoFile(name);
          });
          consoleView.appendChild(link);
        }
        consoleView.appendChild(document.createTextNode(piece));
      });
    }).catch(function () {});
  }

  // The information file is DOS text: code page 437, the upper half of which is below (the lower
  // half is ASCII), CR LF line ends.
  var infoDialog = document.getElementById('info');
  var infoText = document.getElementById('info-text');
  var cp437High = '\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5' +
    '\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192' +
    '\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb' +
    '\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510' +
    '\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567' +
    '\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580' +
    '\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229' +
    '\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';
  function fromCodePage437(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += bytes[i] < 0x80 ? String.fromCharCode(bytes[i]) : cp437High[bytes[i] - 0x80];
    return text.replace(/\r\n/g, '\n').replace(/\x1a[\s\S]*$/, '');  // up to DOS's end of file
  }
  state.fromCodePage437 = fromCodePage437;
  function showInfoFile(name) {
    fetch(name).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    }).then(function (b) {
      infoText.textContent = fromCodePage437(new Uint8Array(b));
      if (!infoDialog.open) infoDialog.showModal();
    }).catch(function () { location.href = name; });
  }
  document.getElementById('info-close').addEventListener('click', function () { infoDialog.close(); });

  // Everything of the show before goes; the counts of painting start again.
  function resetForAnotherRun() {
    module = null;
    picture = null;
    paintedGeneration = -1;
    state.status = null;
    state.console = '';
    state.frames = {};
    state.sound = null;
    state.presented = 0;
    state.animationFrames = 0;
    state.missedFrames = 0;
    state.shownPictures = [];
    state.firstPictureMs = -1;
    lastFrameAt = -1;
    gaps = [];
    consoleView.textContent = '';
    newRun();
  }

  // The sound of a show that ended to be played from another moment stops at once.
  function silence() {
    if (module) module.silence();
  }

  // ---- playing from a moment --------------------------------------------------------------------
  // The show plays from a moment by a new run of the program started there (MORVANE_START): the
  // machine runs the show unseen up to it, in virtual time, so that the pictures and the sound from
  // there on are exactly those of a whole show. The files fetched stay; a running show ends first,
  // the orderly way, and the next run follows at once.
  function playFrom(ms) {
    var at = (Math.max(0, Math.round(ms)) / 1000).toFixed(3);
    state.chosenMs = performance.now();
    if (state.state === 'running') {
      jumpTo = at;
      if (state.paused) play();
      module.requestBreak();
    } else if (state.state === 'idle' || state.state === 'ended') {
      start(at);
    } else if (state.state === 'loading') {
      startAt = at;  // the program is not there yet: it starts at the moment chosen
    }
  }

  // ---- pause ------------------------------------------------------------------------------------
  // Paused, the machine's clock stands still and the show rests, and the sound stops at the frame
  // the audio context was about to render (hosts/web); Play goes on from the same refresh and the
  // same frame.
  function pause() {
    if (state.state !== 'running' || state.paused) return;
    module.setPaused(true);
    showPaused(true);
  }
  function play() {
    if (!state.paused) return;
    if (module) module.setPaused(false);
    showPaused(false);
  }
  function showPaused(paused) {
    state.paused = paused;
    pauseButton.firstChild.textContent = paused ? 'Play' : 'Pause';
    pauseButton.className = paused ? 'icon-play' : 'icon-pause';
    if ('mediaSession' in navigator) {
      navigator.mediaSession.playbackState = state.state === 'running' ? (paused ? 'paused' : 'playing') : 'none';
    }
  }
  pauseButton.addEventListener('click', function (e) {
    if (state.paused) play(); else pause();
    backToShow(e);
  });
  if ('mediaSession' in navigator) {
    try {
      navigator.mediaSession.metadata = new MediaMetadata({title: 'morvane', artist: 'Vantorel', album: 'a demo',
        artwork: [{src: 'icon.png', sizes: '48x48', type: 'image/png'}]});
      navigator.mediaSession.setActionHandler('play', play);
      navigator.mediaSession.setActionHandler('pause', pause);
    } catch (e) { /* a browser without these actions: the button does it */ }
  }

  // ---- the timeline -----------------------------------------------------------------------------
  // The parts as the show's table (parts.json, the file the native build reads too) names them,
  // each a button that plays from its start; the range plays from any second; the moment on
  // screen as m:ss, and the part it is in marked as the current one.
  var timeline = document.getElementById('timeline');
  var partList = document.getElementById('parts');
  var seek = document.getElementById('seek');
  var nowView = document.getElementById('now');
  var partButtons = [];
  var seeking = false;  // the range is held by the visitor: the moment does not move it

  function minutesSeconds(ms) {
    var s = Math.floor(ms / 1000);
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }

  fetch('parts.json').then(function (r) { return r.ok ? r.json() : null; }).then(function (table) {
    if (!table || !Array.isArray(table.parts) || !table.parts.length) return;
    state.parts = table.parts;
    table.parts.forEach(function (part, i) {
      var item = document.createElement('li');
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = part.name;
      button.title = part.name + ' from ' + minutesSeconds(part.start_ms);
      button.addEventListener('click', function (e) {
        playFrom(part.start_ms);
        backToShow(e);
      });
      // The parts are one stop of Tab; the arrows go from part to part (Home and End to the
      // first and the last).
      button.tabIndex = i === 0 ? 0 : -1;
      button.addEventListener('keydown', function (e) {
        var last = partButtons.length - 1;
        var to = {ArrowRight: i + 1, ArrowDown: i + 1, ArrowLeft: i - 1, ArrowUp: i - 1, Home: 0, End: last}[e.key];
        if (to === undefined) return;
        e.preventDefault();
        to = Math.max(0, Math.min(last, to));
        partButtons.forEach(function (b, k) { b.tabIndex = k === to ? 0 : -1; });
        partButtons[to].focus();
      });
      item.appendChild(button);
      partList.appendChild(item);
      partButtons.push(button);
    });
    seek.max = String(table.parts[table.parts.length - 1].start_ms);
    timeline.hidden = false;
    layoutDirty = true;
  }).catch(function () { /* no table: no timeline */ });

  seek.addEventListener('pointerdown', function () { seeking = true; });
  seek.addEventListener('input', function () {
    seeking = true;
    nowView.textContent = minutesSeconds(Number(seek.value));
  });
  seek.addEventListener('change', function () {
    seeking = false;
    playFrom(Number(seek.value));
  });
  seek.addEventListener('blur', function () { seeking = false; });

  // The moment on screen: where the machine's clock is, or the moment asked for while the show
  // runs up to it unseen.
  var shownSecond = -1, shownPart = -1;
  function showMoment() {
    if (!state.parts) return;
    var ms = 0;
    if (state.state === 'running' && module) {
      ms = module.runningUp() ? momentOf(startAt) : module.clockMs();
    } else if (state.state === 'loading' && startAt) {
      ms = momentOf(startAt);
    }
    var part = -1;
    state.parts.forEach(function (p, i) { if (p.start_ms <= ms) part = i; });
    if (state.state !== 'running') part = -1;
    if (part !== shownPart) {
      partButtons.forEach(function (b, i) {
        if (i === part) b.setAttribute('aria-current', 'true'); else b.removeAttribute('aria-current');
      });
      shownPart = part;
      scrollToPart(partButtons[part]);
    }
    var second = Math.floor(ms / 1000);
    if (second !== shownSecond && !seeking) {
      shownSecond = second;
      nowView.textContent = minutesSeconds(ms);
      seek.value = String(Math.min(ms, Number(seek.max)));
      seek.setAttribute('aria-valuetext', minutesSeconds(ms));
    }
  }
  // On a narrow screen the parts scroll sideways: the current one is brought into view.
  function scrollToPart(button) {
    if (!button) return;
    var left = button.offsetLeft - partList.offsetLeft;
    if (left < partList.scrollLeft || left + button.offsetWidth > partList.scrollLeft + partList.clientWidth) {
      partList.scrollLeft = left - 8;
    }
  }
  // A moment as the page passes it on (seconds, or a part's name): ms, 0 where it cannot tell.
  function momentOf(text) {
    if (!text) return 0;
    var named = (state.parts || []).filter(function (p) { return p.name.toLowerCase() === String(text).trim().toLowerCase(); });
    if (named.length) return named[0].start_ms;
    var m = /^(?:(\d+):)?(\d+(?:\.\d*)?)$/.exec(String(text).trim());
    return m ? ((m[1] ? Number(m[1]) * 60 : 0) + Number(m[2])) * 1000 : 0;
  }

  requestAnimationFrame(paint);
  againButton.addEventListener('click', function (e) {
    start();
    backToShow(e);
  });
  if (virtual) {
    start();
  } else {
    showProgress();
    startButton.hidden = false;
    reduceLabel.hidden = false;
    startButton.addEventListener('click', function (e) {
      start();
      backToShow(e);
    });
    startButton.focus();
  }
})();
