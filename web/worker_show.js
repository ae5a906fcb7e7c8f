// The page's side of a show run in a Web Worker (web/show_worker.js), its sound played by an
// AudioWorklet (web/sound_worklet.js): starts the worker with the program, the data and the
// settings, hands the worklet and the worker the two ends of a channel, tells the worker the
// audio context's state and output latency (which only the page's thread can ask), and keeps
// what the worker sends: the newest picture, the console, the show's counters and files. It
// answers the page as the program on the page's own thread does (web/page.js).
'use strict';

// A worker with its sound in an AudioWorklet needs a secure context (https, or the machine
// itself) for the worklet; elsewhere, as over plain http from another machine, the show runs on
// the page's thread.
function morvaneWorkerPossible() {
  return typeof Worker === 'function' && window.isSecureContext === true && typeof AudioWorkletNode === 'function' &&
    typeof MessageChannel === 'function';
}

// The worker's script, fetched once for the page (every run's worker is made from it): the
// checksum it shares with the page, then the worker itself. A promise of a blob URL.
var morvaneWorkerUrl = null;
function morvaneWorkerScript() {
  if (!morvaneWorkerUrl) {
    morvaneWorkerUrl = Promise.all(['file_checksum.js', 'show_worker.js'].map(function (name) {
      return fetch(name).then(function (r) {
        if (!r.ok) throw new Error('cannot load ' + name);
        return r.text();
      });
    })).then(function (texts) {
      return URL.createObjectURL(new Blob([texts.join('\n')], {type: 'text/javascript'}));
    });
    morvaneWorkerUrl.catch(function () { morvaneWorkerUrl = null; });  // tried again at the next start
  }
  return morvaneWorkerUrl;
}

// The context's worklet node, made once for each context: a promise.
var morvaneSoundNodes = new WeakMap();
function morvaneSoundNode(context) {
  if (!morvaneSoundNodes.has(context)) {
    morvaneSoundNodes.set(context, context.audioWorklet.addModule('sound_worklet.js').then(function () {
      var node = new AudioWorkletNode(context, 'morvane-sound', {numberOfInputs: 0, numberOfOutputs: 1,
        outputChannelCount: [2]});
      node.connect(context.destination);
      return node;
    }));
  }
  return morvaneSoundNodes.get(context);
}

// The audio context as the worker needs it: whether it runs (0), waits (1) or is gone (2); when
// its frames are heard (heardAt where the browser gives output timestamps, once it has one;
// elsewhere latency); how far the context's clock runs behind the page's (it grows by every
// silence of the output); Chromium's own count of those silences. `display`: how long a picture
// takes from the worker to the display (ms).
function morvaneAudioState(context, display) {
  if (!context || context.state === 'closed') {
    return {state: 2, timestamps: false, heardAt: null, latency: 0, display: display, lag: NaN, underrun: -1};
  }
  var heardAt = null;
  if (morvaneAsksTimestamp && context.getOutputTimestamp) {
    var ts = context.getOutputTimestamp();
    if (ts.performanceTime > 0) heardAt = {contextTime: ts.contextTime, at: performance.timeOrigin + ts.performanceTime};
  }
  var stats = context.playbackStats;
  return {state: context.state === 'running' ? 0 : 1, timestamps: morvaneAsksTimestamp && !!context.getOutputTimestamp,
    heardAt: heardAt, latency: morvaneOutputLatency(context),
    display: display, lag: performance.now() / 1000 - context.currentTime,
    underrun: stats && typeof stats.underrunDuration === 'number' ? stats.underrunDuration : -1};
}

// Firefox gives no output timestamp of its own (it pairs the context's time less the output
// latency with the present less that latency), so there the worker takes the output latency off
// the context's time. Firefox asks the sound server for that latency from the page's thread, and
// while its output stream starts the question can block the page's thread for good (seen through
// PulseAudio: the page waits on the audio process, the graph's thread on a lock the page holds).
// So it is asked only once the context has rendered for two seconds (the stream runs by then), and
// then once a second; until then it is taken as 40 ms, what it is through PulseAudio for the depth
// the page asks. 0 in browsers with a timestamp.
var morvaneAsksTimestamp = !/\bGecko\/\d/.test(navigator.userAgent);
var morvaneLatencies = new WeakMap();
function morvaneOutputLatency(context) {
  if (morvaneAsksTimestamp) return 0;
  if (context.state !== 'running' || context.currentTime < 2) return 0.04;
  var known = morvaneLatencies.get(context), now = performance.now();
  if (!known || now - known.askedAt >= 1000) {
    var latency = Number(context.outputLatency);
    known = {latency: latency > 0 && latency < 1 ? latency : 0, askedAt: now};
    morvaneLatencies.set(context, known);
  }
  return known.latency;
}

// The context time heard at performance time `perf` (ms), as the browser tells it: its output
// timestamp, or its context time less the output latency. The page's view of Firefox's context
// time moves in steps, each some time after the graph got there: of the last two seconds' views,
// the one furthest ahead of the page's clock is taken. NaN when it cannot tell.
var morvaneContextViews = new WeakMap();
function morvaneHeardContextTime(context, perf) {
  if (!context || context.state !== 'running') return NaN;
  if (morvaneAsksTimestamp && context.getOutputTimestamp) {
    var ts = context.getOutputTimestamp();
    if (!(ts.performanceTime > 0)) return NaN;
    return ts.contextTime + (perf - ts.performanceTime) / 1000;
  }
  var now = performance.now(), views = morvaneContextViews.get(context) || [];
  morvaneContextViews.set(context, views);
  views.push({at: now, lead: context.currentTime * 1000 - now});
  while (views.length > 1 && now - views[0].at > 2000) views.shift();
  var lead = -Infinity;
  views.forEach(function (v) { lead = Math.max(lead, v.lead); });
  return (perf + lead) / 1000 - morvaneOutputLatency(context);
}

// An indexed picture (a byte a pixel) in `rgba`, its colours from `palette` (red, green, blue a
// byte each). With `wordsLittleEndian` (every browser's order) each pixel is one 32-bit word, red
// lowest, from a palette of words: a quarter of the stores of filling it byte by byte; elsewhere
// the bytes are filled one by one.
var morvaneLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
var morvanePaletteWords = new Uint32Array(256);
function morvaneIndexedToRgba(pixels, palette, rgba, wordsLittleEndian) {
  if (wordsLittleEndian) {
    var words = new Uint32Array(rgba.buffer, rgba.byteOffset, pixels.length);
    for (var k = 0; k < 256; ++k) {
      morvanePaletteWords[k] = (0xFF000000 | palette[3 * k + 2] << 16 | palette[3 * k + 1] << 8 | palette[3 * k]) >>> 0;
    }
    for (var n = 0; n < pixels.length; ++n) words[n] = morvanePaletteWords[pixels[n]];
    return;
  }
  for (var i = 0, o = 0; i < pixels.length; ++i, o += 4) {
    var c = pixels[i] * 3;
    rgba[o] = palette[c];
    rgba[o + 1] = palette[c + 1];
    rgba[o + 2] = palette[c + 2];
    rgba[o + 3] = 255;
  }
}

// how: {script (the program's text), wasm (compiled), files (name -> bytes), env, audio (the
// context or null), sums (paths whose checksums are wanted at the end), followSound (measure
// how far the sound is ahead of each picture), on: {console, videoMode, frameSum, sound,
// startRefused, waiting, ended, failed}}.
function morvaneWorkerShow(how) {
  var on = how.on;
  var worker = null, node = null, audioTimer = null, done = false;
  var status = {clockMs: -1, runningUp: 0, framesHeard: 0, lateFrames: 0, heldBack: 0, pictures: 0};
  var texts = {'/trace.txt': '', '/rows.txt': ''}, sums = {};
  var latest = null, generation = 0;
  var queued = [];  // what the page says before the worker is there
  var still = false;  // the worker has paused the show
  var blocksTold = [];  // with how.followSound, the blocks the worklet began to render, in order
  // How long the last pictures took from the worker's making them to the display (ms); the
  // worker times the pictures by their median. A picture is painted at the next animation frame
  // and shown at the display frame after it: about a frame and a half at first.
  var displayDelays = [], displayDelay = 25;
  var rgba = new Uint8ClampedArray(320 * 200 * 4);

  function take(m) {
    if (m.status) status = m.status;
    if (m.files) Object.keys(m.files).forEach(function (p) { texts[p] += m.files[p]; });
    if (m.picture) {
      latest = m.picture;
      latest.made = m.status;
      ++generation;
    }
    if (m.paused !== undefined) still = m.paused;
    if (m.console !== undefined) on.console(m.console);
    if (m.videoMode !== undefined) on.videoMode(m.videoMode);
    if (m.frameSum) on.frameSum(m.frameSum[0], m.frameSum[1]);
    if (m.sound !== undefined) on.sound(m.sound);
    if (m.startRefused !== undefined) on.startRefused(m.startRefused);
    if (m.waiting !== undefined) on.waiting(m.waiting);
    if (m.error) stop(new Error(m.error));
    if (m.ended) {
      status = m.ended.state || status;
      status.clockMs = -1;
      texts['/trace.txt'] = m.ended.trace;
      texts['/rows.txt'] = m.ended.rows;
      sums = m.ended.sums;
      finish();
      on.ended(m.ended.status);
    }
  }

  function finish() {
    done = true;
    clearInterval(audioTimer);
    if (worker) worker.terminate();
  }
  function stop(e) {
    if (done) return;
    finish();
    on.failed(e);
  }

  function send(m) {
    if (done) return;
    if (worker) worker.postMessage(m);
    else queued.push(m);
  }
  function sendAudio() { send({audio: morvaneAudioState(how.audio, displayDelay)}); }
  function pictureShown(made, shownAt) {
    if (!made || !made.at || !(shownAt > 0)) return;
    displayDelays.push(performance.timeOrigin + shownAt - made.at);
    if (displayDelays.length > 32) displayDelays.shift();
    if (displayDelays.length < 8) return;
    var sorted = displayDelays.slice().sort(function (a, b) { return a - b; });
    displayDelay = Math.max(0, Math.min(100, sorted[sorted.length >> 1]));
  }

  Promise.all([morvaneWorkerScript(), how.audio ? morvaneSoundNode(how.audio) : null]).then(function (made) {
    if (done) return;
    node = made[1];
    worker = new Worker(made[0]);
    worker.onmessage = function (e) { if (!done) take(e.data); };
    worker.onerror = function (e) {
      e.preventDefault();
      stop(new Error(e.message || 'the show\'s worker failed'));
    };
    var moved = [], soundPort = null;
    if (node) {
      var channel = new MessageChannel();
      node.port.postMessage({port: channel.port1}, [channel.port1]);
      if (how.followSound) {
        node.port.onmessage = function (e) {
          if (!e.data.block) return;
          blocksTold.push(e.data.block);
        };
      }
      node.port.postMessage({tell: !!how.followSound});
      soundPort = channel.port2;
      moved.push(soundPort);
      sendAudio();
      audioTimer = setInterval(sendAudio, 50);
    }
    worker.postMessage({start: {script: how.script, wasm: how.wasm, files: how.files, env: how.env, sums: how.sums,
      soundPort: soundPort}}, moved);
    queued.forEach(function (m) { worker.postMessage(m); });
    queued = [];
  }).catch(stop);

  return {
    worker: true,
    pressKey: function () { send({key: true}); },
    requestBreak: function () { send({requestBreak: true}); },
    setPaused: function (on) {
      still = false;
      send({paused: !!on});
    },
    standingStill: function () { return still; },
    clockMs: function () { return status.clockMs; },
    runningUp: function () { return !!status.runningUp; },
    framesHeard: function () { return status.framesHeard; },
    lateFrames: function () { return status.lateFrames; },
    heldBack: function () { return status.heldBack; },
    pictures: function () { return status.pictures; },
    scanOutDue: function () {},
    addFile: function (name, bytes) { send({file: name, bytes: bytes}); },
    readFile: function (path) { return texts[path] || ''; },
    checksum: function (path) { return sums[path] || ''; },
    // The sound still to play stops at once (the run ended to be played from another moment).
    silence: function () { if (node) node.port.postMessage({stop: true}); },
    // The newest picture as RGBA when it is newer than `seen` (a generation), to be shown at
    // performance time `shownAt`: {generation, rgba, made (the show's counters when it was made)}.
    newPicture: function (seen, shownAt) {
      if (!latest || generation === seen) return null;
      pictureShown(latest.made, shownAt);
      if (latest.rgba) rgba.set(latest.rgba);
      else morvaneIndexedToRgba(latest.pixels, latest.palette, rgba, morvaneLittleEndian);
      return {generation: generation, rgba: rgba, made: latest.made};
    },
    // The context time heard at performance time `perf` (ms), as the browser says: NaN when it
    // cannot tell.
    heardAt: function (perf) { return morvaneHeardContextTime(how.audio, perf); },
    // How far the sound heard at context time `heard` is ahead of the picture `made` (the show's
    // counters when it made it), in ms: what a viewer sees as the picture coming late (negative:
    // early). The worklet says which of the show's frames each of its blocks holds: the song's
    // frame heard is read from the last of the picture's song's blocks begun by then (or, before
    // the song is heard, back from its first). NaN when they cannot be matched.
    soundAhead: function (made, heard) {
      if (!made || isNaN(heard)) return NaN;
      var rate = how.audio.sampleRate, frame = Math.round(heard * rate), from = null;
      for (var k = 0; k < blocksTold.length; ++k) {
        var b = blocksTold[k];
        if (b.song !== made.song) continue;
        if (!from || b.from <= frame) from = b;
        if (b.from > frame) break;
      }
      if (!from) return NaN;
      return (from.first + (frame - from.from) - made.framesHeard) / rate * 1000;
    },
  };
}
