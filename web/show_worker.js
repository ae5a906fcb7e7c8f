// The show in a Web Worker: the program runs here, off the page's thread, so that the page's
// painting and layout do not hold up its frames or its mixing. Its sound goes to the AudioWorklet
// (web/sound_worklet.js) through the port the page hands over; its pictures go to the page as
// indexed pixels and a palette (RGBA with reduced flashing), its console, state and files as
// messages. The page tells it the audio context's state and when the context's frames are heard,
// which only the page's thread can ask the context, and how long a picture takes to reach the
// display.
'use strict';

var module = null;
var files = {};  // name -> bytes, or null when the page could not have it
var dataFiles = ['vt.dat', 'intro.xm', 'main.xm'];
var waiting = null;
var pictures = 0;
// The files followed while the run writes them: the bytes of each sent so far, and its decoder
// (a character may be split between two reads).
var followed = {'/trace.txt': {sent: 0, decoder: new TextDecoder()}, '/rows.txt': {sent: 0, decoder: new TextDecoder()}};

// ---- the sound: blocks to the worklet, the context's time from it ------------------------------
// The worklet sends the context's time every few render quanta; a message reaches this thread
// only when the show rests, so one may come late, never early. Of the recent ones, the one that
// came soonest after it was sent maps the context's time to this thread's clock best; between
// messages the time runs on by that clock, standing still a while after the last one (a context
// that stopped rendering sends none).
// From the page (web/worker_show.js, morvaneAudioState): heardAt pairs a context time with the
// time (ms since the epoch, as performance.timeOrigin + performance.now()) at which it is heard,
// where the browser says so (`timestamps`); elsewhere `latency` is how long after the context
// renders a frame it is heard. `display` is how long after the show makes a picture it reaches the
// display (ms).
var audio = {state: 2, timestamps: false, heardAt: null, latency: 0, display: 0, lag: NaN, underrun: -1};
var sound = {port: null, reports: [], last: -1, song: 0};  // song: the output's song of the blocks last sent
var reportWindowMs = 2000, runOnMs = 250;

function takeReport(time) {
  var now = performance.now();
  sound.last = time;
  sound.reports.push({offset: now - time * 1000, at: now});
  while (sound.reports.length > 1 && now - sound.reports[0].at > reportWindowMs) sound.reports.shift();
}

function contextNow() {
  if (sound.last < 0) return 0;
  var offset = Infinity;
  sound.reports.forEach(function (r) { offset = Math.min(offset, r.offset); });
  var t = (performance.now() - offset) / 1000;
  return Math.max(sound.last, Math.min(t, sound.last + runOnMs / 1000));
}

var soundSink = {
  state: function () { return sound.port ? audio.state : 2; },
  now: contextNow,
  // The context time heard when a picture made now reaches the display: the show's clock follows
  // it, so that each picture is seen as its sound is heard. It is never past what was rendered.
  heard: function () {
    // A browser that gives output timestamps has heard nothing until it gives the first one.
    if (sound.last < 0 || (audio.timestamps && !audio.heardAt)) return -1;
    var rendered = contextNow(), t;
    if (audio.heardAt) {
      t = audio.heardAt.contextTime + (performance.timeOrigin + performance.now() + audio.display - audio.heardAt.at) / 1000;
    } else {
      t = rendered - audio.latency + audio.display / 1000;
    }
    return Math.max(0, Math.min(t, rendered));
  },
  perfAt: function (t) {
    var heard = soundSink.heard();
    if (heard < 0) return -1;
    return performance.now() + (t - heard) * 1000;
  },
  lag: function () { return audio.state === 0 ? audio.lag : NaN; },
  underrun: function () { return audio.underrun; },
  play: function (planes, rate, when, song, first) {
    if (!sound.port) return;
    sound.song = song;
    sound.port.postMessage({play: {at: when, planes: planes, song: song, first: first}},
      planes.map(function (p) { return p.buffer; }));
  },
  cut: function (t) {
    if (sound.port) sound.port.postMessage({cut: t});
  },
  // The stop must reach the audio thread before the frame it names is rendered: a little ahead
  // of the context's time, so that a message held up a while still comes in time.
  hold: function () {
    var at = contextNow() + 0.05;
    if (sound.port) sound.port.postMessage({hold: at});
    return at;
  },
};

// ---- what the page is told ------------------------------------------------------------------------
var consoleText = '', consolePending = false;
function write(code) {
  if (code === null || code === undefined) return;
  consoleText += String.fromCharCode(code);
  if (!consolePending) {
    consolePending = true;
    Promise.resolve().then(function () {
      consolePending = false;
      postMessage({console: consoleText});
      consoleText = '';
    });
  }
}

function readText(path) {
  try { return module.FS.readFile(path, {encoding: 'utf8'}); } catch (e) { return null; }
}

// The files a run writes aside (as ".NAME.<pid>.part") until it ends.
function asideName(path) {
  var name = path.slice(1);
  try {
    var found = module.FS.readdir('/').filter(function (f) { return f.indexOf('.' + name + '.') === 0 && /\.part$/.test(f); });
    return found.length ? '/' + found[0] : '';
  } catch (e) { return ''; }
}

// The bytes of the file at `path` from `from` on, or null when it has none there (or is not there).
function bytesFrom(path, from) {
  try {
    var size = module.FS.stat(path).size;
    if (size <= from) return null;
    var stream = module.FS.open(path, 'r');
    try {
      var bytes = new Uint8Array(size - from);
      module.FS.read(stream, bytes, 0, bytes.length, from);
      return bytes;
    } finally {
      module.FS.close(stream);
    }
  } catch (e) {
    return null;
  }
}

// What the followed files gained since they were last sent: only the new bytes are read, ten times
// a second for the whole show.
function followFiles() {
  var grown = {};
  Object.keys(followed).forEach(function (path) {
    var f = followed[path];
    var bytes = bytesFrom(path, f.sent) || bytesFrom(asideName(path), f.sent);
    if (!bytes) return;
    f.sent += bytes.length;
    var text = f.decoder.decode(bytes, {stream: true});
    if (text) grown[path] = text;
  });
  return grown;
}

function status() {
  if (!module) return null;
  return {clockMs: module._morvane_clock_ms(), runningUp: module._morvane_running_up(),
    framesHeard: module._morvane_frames_heard(), lateFrames: module._morvane_late_frames(),
    heldBack: module._morvane_flash_held_back(), pictures: pictures, song: sound.song,
    at: performance.timeOrigin + performance.now()};
}

var statusTimer = null;
function sendStatus() { postMessage({status: status(), files: followFiles()}); }

var rgbaPicture = 0;
function pictureMade(pixels, palette) {
  ++pictures;
  var picture;
  if (pixels) {
    picture = {pixels: module.HEAPU8.slice(pixels, pixels + 64000), palette: module.HEAPU8.slice(palette, palette + 768)};
  } else {
    picture = {rgba: module.HEAPU8.slice(rgbaPicture, rgbaPicture + 320 * 200 * 4)};
  }
  var moved = picture.pixels ? [picture.pixels.buffer, picture.palette.buffer] : [picture.rgba.buffer];
  postMessage({picture: picture, status: status()}, moved);
}

function fileWaiting(path) {
  var name = path.replace(/^(\.?\/)+/, '');
  var pending = dataFiles.indexOf(name) >= 0 && !(name in files);
  var now = pending ? name : null;
  if (now !== waiting) {
    waiting = now;
    postMessage({waiting: now});
  }
  return pending;
}

// A file checksum in the form of the page's (file_checksum.js, which the page puts before this
// script in the worker's), for the files the page asks after.
function checksums(paths) {
  var sums = {};
  paths.forEach(function (p) {
    try { sums[p] = morvaneChecksum(module.FS.readFile(p)); } catch (e) { /* not written */ }
  });
  return sums;
}

// ---- the run --------------------------------------------------------------------------------------
function start(m) {
  importScripts(URL.createObjectURL(new Blob([m.script], {type: 'text/javascript'})));
  files = m.files;
  if (m.soundPort) {
    sound.port = m.soundPort;
    sound.port.onmessage = function (e) { if (e.data.time !== undefined) takeReport(e.data.time); };
  }
  createMorvane({
    noInitialRun: false,
    soundSink: sound.port ? soundSink : null,
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(m.wasm, imports).then(function (instance) { receive(instance, m.wasm); },
        function (e) { postMessage({error: String(e && e.message || e)}); });
      return {};
    },
    preRun: [function (mod) {
      mod.FS.init(function () { return null; }, write, write);
      dataFiles.forEach(function (name) { if (files[name]) mod.FS.writeFile('/' + name, files[name]); });
      Object.keys(m.env).forEach(function (k) { mod.ENV[k] = m.env[k]; });
      module = mod;
      statusTimer = setInterval(sendStatus, 100);
    }],
    filePending: fileWaiting,
    onSound: function (playing) { postMessage({sound: playing}); },
    onStartRefused: function (text) { postMessage({startRefused: text}); },
    onPicture: function (rgba) { rgbaPicture = rgba; },
    onPictureMade: pictureMade,
    onVideoMode: function (graphics) { postMessage({videoMode: graphics}); },
    onFrameSum: function (ms, text) { postMessage({frameSum: [ms, text]}); },
    onShowEnd: function (code) {
      clearInterval(statusTimer);
      if (consoleText) postMessage({console: consoleText});
      consoleText = '';
      var ended = {status: code, state: status(), files: followFiles(), sums: checksums(m.sums || [])};
      ended.trace = readText('/trace.txt') || '';
      ended.rows = readText('/rows.txt') || '';
      if (sound.port) sound.port.close();
      sound.port = null;
      postMessage({ended: ended});
    },
  });
}

onmessage = function (e) {
  var m = e.data;
  if (m.start) start(m.start);
  else if (m.audio) audio = m.audio;
  else if (m.file) {
    files[m.file] = m.bytes;
    if (m.bytes && module) module.FS.writeFile('/' + m.file, m.bytes);
    if (waiting === m.file) fileWaiting(m.file);
  } else if (!module) {
    return;
  } else if (m.key) {
    module._morvane_press_key();
  } else if (m.requestBreak) {
    module._morvane_request_break();
  } else if (m.paused !== undefined) {
    module._morvane_set_paused(m.paused ? 1 : 0);
    postMessage({paused: m.paused, status: status()});
  }
};
