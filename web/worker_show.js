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

// The audio context as the worker needs it: whether it runs (0), waits (1) or is gone (2); how
// long after the context renders a frame it is heard; how far the context's clock runs behind
// the page's (it grows by every silence of the output); Chromium's own count of those silences.
// Firefox's output timestamp may block the page's thread (see hosts/web/morvane_web.js): there
// the context's time is taken as heard, as on the page's thread.
var morvaneAsksTimestamp = !/\bGecko\/\d/.test(navigator.userAgent);
function morvaneAudioState(context) {
  if (!context || context.state === 'closed') return {state: 2, delay: 0, lag: NaN, underrun: -1};
  var delay = 0;
  if (morvaneAsksTimestamp && context.getOutputTimestamp) {
    var ts = context.getOutputTimestamp();
    if (ts.performanceTime > 0) {
      var heard = ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
      delay = Math.max(0, context.currentTime - heard);
    }
  }
  var stats = context.playbackStats;
  return {state: context.state === 'running' ? 0 : 1, delay: delay,
    lag: performance.now() / 1000 - context.currentTime,
    underrun: stats && typeof stats.underrunDuration === 'number' ? stats.underrunDuration : -1};
}

// how: {script (the program's text), wasm (compiled), files (name -> bytes), env, audio (the
// context or null), sums (paths whose checksums are wanted at the end), on: {console, videoMode,
// frameSum, sound, startRefused, waiting, ended, failed}}.
function morvaneWorkerShow(how) {
  var on = how.on;
  var worker = null, node = null, audioTimer = null, done = false;
  var status = {clockMs: -1, runningUp: 0, framesHeard: 0, lateFrames: 0, heldBack: 0, pictures: 0};
  var texts = {'/trace.txt': '', '/rows.txt': ''}, sums = {};
  var latest = null, generation = 0;
  var queued = [];  // what the page says before the worker is there
  var still = false;  // the worker has paused the show
  var rgba = new Uint8ClampedArray(320 * 200 * 4);
  // The picture's pixels as one 32-bit word each, filled from a palette of words: a quarter of the
  // stores of filling it byte by byte. The words are little-endian (R lowest), as in every browser;
  // elsewhere the bytes are filled one by one.
  var rgbaWords = new Uint32Array(rgba.buffer), paletteWords = new Uint32Array(256);
  var littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

  function take(m) {
    if (m.status) status = m.status;
    if (m.files) Object.keys(m.files).forEach(function (p) { texts[p] += m.files[p]; });
    if (m.picture) {
      latest = m.picture;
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
  function sendAudio() { send({audio: morvaneAudioState(how.audio)}); }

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
    // The newest picture as RGBA when it is newer than `seen` (a generation): {generation, rgba}.
    newPicture: function (seen) {
      if (!latest || generation === seen) return null;
      if (latest.rgba) {
        rgba.set(latest.rgba);
      } else if (littleEndian) {
        var colours = latest.palette, indices = latest.pixels;
        for (var k = 0; k < 256; ++k) {
          paletteWords[k] = (0xFF000000 | colours[3 * k + 2] << 16 | colours[3 * k + 1] << 8 | colours[3 * k]) >>> 0;
        }
        for (var n = 0; n < indices.length; ++n) rgbaWords[n] = paletteWords[indices[n]];
      } else {
        var pal = latest.palette, px = latest.pixels;
        for (var i = 0, o = 0; i < px.length; ++i, o += 4) {
          var c = px[i] * 3;
          rgba[o] = pal[c];
          rgba[o + 1] = pal[c + 1];
          rgba[o + 2] = pal[c + 2];
          rgba[o + 3] = 255;
        }
      }
      return {generation: generation, rgba: rgba};
    },
  };
}
