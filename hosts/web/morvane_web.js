// The page's side of the web backend: rests of the show's thread (Asyncify sleeps that a timer,
// a message or a wake ends) and the Web Audio output. On the page's thread the page creates the
// audio context on the visitor's gesture and hands it over as Module.audio; in a worker
// (web/show_worker.js) there is no context, and Module.soundSink answers for it instead: it
// sends the blocks to an AudioWorklet and follows the context's time from its messages.
mergeInto(LibraryManager.library, {
  morvane_rest__deps: ['$Asyncify'],
  morvane_rest: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var timer = null;
      function resume() {
        if (done) return;
        done = true;
        if (timer !== null) clearTimeout(timer);
        Module.morvaneResume = null;
        wakeUp();
      }
      Module.morvaneResume = resume;
      if (ms > 0) {
        timer = setTimeout(resume, ms);
      } else {
        // A message is not held back like a nested zero timer (at least 4 ms).
        if (!Module.morvaneChannel) {
          Module.morvaneChannel = new MessageChannel();
          Module.morvaneChannel.port1.onmessage = function() {
            if (Module.morvaneResume) Module.morvaneResume();
          };
        }
        Module.morvaneChannel.port2.postMessage(0);
      }
    });
  },

  // Called from inside the program while the show rests: the show resumes in a task of its own.
  morvane_wake: function() {
    if (Module.morvaneResume) {
      var resume = Module.morvaneResume;
      Promise.resolve().then(resume);
    }
  },

  // 0: running, 1: not running yet (suspended), 2: no context or closed.
  morvane_audio_state: function() {
    if (Module.soundSink) return Module.soundSink.state();
    var ctx = Module.audio;
    if (!ctx || ctx.state === 'closed') return 2;
    return ctx.state === 'running' ? 0 : 1;
  },

  // The context time that the next render quantum will have.
  morvane_audio_now: function() {
    if (Module.soundSink) return Module.soundSink.now();
    return Module.audio ? Module.audio.currentTime : 0;
  },

  // The context's output timestamp: a context time and the performance time (ms) at which it
  // leaves the speaker. Firefox answers outputLatency, and getOutputTimestamp which it builds on
  // it, by asking the sound server from the page's thread, and while its output stream starts
  // that question can block the page's thread for good (seen through PulseAudio: the page waits
  // on the audio process, the graph's thread on a lock the page holds). Its timestamp pairs the
  // context's time less that latency with the present less that latency, so run on to the
  // present it gives the context's time anyway: there that is taken as heard, without asking.
  // The pictures lead the sound by the output latency, about 40 ms through PulseAudio.
  // null where the browser has no timestamp.
  $morvaneOutputTimestamp: function(ctx) {
    if (Module.morvaneAsksTimestamp === undefined) {
      Module.morvaneAsksTimestamp = !/\bGecko\/\d/.test(navigator.userAgent);
    }
    if (!Module.morvaneAsksTimestamp) return {contextTime: ctx.currentTime, performanceTime: performance.now()};
    return ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
  },

  // The context time of what leaves the speaker now. The output timestamp pairs a context time
  // with the performance time at which it is heard (the browser takes the device's latency off);
  // it runs on at the context's rate until the next one. -1 before the output has played.
  morvane_audio_heard__deps: ['$morvaneOutputTimestamp'],
  morvane_audio_heard: function() {
    if (Module.soundSink) return Module.soundSink.heard();
    var ctx = Module.audio;
    if (!ctx) return -1;
    var ts = morvaneOutputTimestamp(ctx);
    if (ts) {
      if (ts.performanceTime > 0) {
        var t = ts.contextTime;
        if (ctx.state === 'running') t += (performance.now() - ts.performanceTime) / 1000;
        return Math.min(t, ctx.currentTime);
      }
    }
    if (ctx.currentTime <= 0) return -1;
    return Math.max(0, ctx.currentTime - (ctx.outputLatency || 0) - (ctx.baseLatency || 0));
  },

  // How far the context's clock runs behind the page's (performance time less context time, in
  // seconds; NaN while it does not run). It grows by the length of every stretch the audio
  // thread could not render in time, which the output filled with silence.
  morvane_audio_lag: function() {
    if (Module.soundSink) return Module.soundSink.lag();
    var ctx = Module.audio;
    if (!ctx || ctx.state !== 'running') return NaN;
    return performance.now() / 1000 - ctx.currentTime;
  },

  // The seconds of sound the browser's output could not render in time since the context
  // began, which the listener heard as silence (Chromium's playback statistics, brought up to
  // date about once a second); -1 where the browser does not count them.
  morvane_audio_underrun: function() {
    if (Module.soundSink) return Module.soundSink.underrun();
    var stats = Module.audio ? Module.audio.playbackStats : null;
    return stats && typeof stats.underrunDuration === 'number' ? stats.underrunDuration : -1;
  },

  // The performance time (ms) at which context time t will be heard; -1 when unknown.
  morvane_audio_perf_at__deps: ['$morvaneOutputTimestamp'],
  morvane_audio_perf_at: function(t) {
    if (Module.soundSink) return Module.soundSink.perfAt(t);
    var ctx = Module.audio;
    if (!ctx) return -1;
    var ts = morvaneOutputTimestamp(ctx);
    if (!ts || !(ts.performanceTime > 0)) return -1;
    return ts.performanceTime + (t - ts.contextTime) * 1000;
  },

  // Plays `frames` interleaved 16-bit frames from the program's memory at context time `when`;
  // they are the frames of the output's song number `song` from `first` on.
  morvane_audio_play: function(ptr, frames, channels, rate, when, song, first) {
    if (Module.soundSink) {
      var planes = [];
      for (var p = 0; p < channels; ++p) planes.push(new Float32Array(frames));
      var at = ptr >> 1;
      for (var f = 0; f < frames; ++f) {
        for (var q = 0; q < channels; ++q) planes[q][f] = HEAP16[at++] / 32768;
      }
      return Module.soundSink.play(planes, rate, when, song, first);
    }
    var ctx = Module.audio;
    if (!ctx) return;
    var buffer = ctx.createBuffer(channels, frames, rate);
    var first = ptr >> 1;
    for (var c = 0; c < channels; ++c) {
      var out = buffer.getChannelData(c);
      for (var i = 0; i < frames; ++i) out[i] = HEAP16[first + i * channels + c] / 32768;
    }
    var node = ctx.createBufferSource();
    node.buffer = buffer;
    node.connect(Module.audioOut || ctx.destination);
    node.start(when);
    var playing = Module.morvaneSources || (Module.morvaneSources = []);
    var entry = {node: node, at: when};
    playing.push(entry);
    node.onended = function() {
      var k = playing.indexOf(entry);
      if (k >= 0) playing.splice(k, 1);
    };
  },

  // Stops every buffer that would start at or after context time t.
  morvane_audio_cut: function(t) {
    if (Module.soundSink) return Module.soundSink.cut(t);
    var playing = Module.morvaneSources || [];
    for (var k = playing.length - 1; k >= 0; --k) {
      if (playing[k].at >= t) {
        try { playing[k].node.stop(); } catch (e) {}
        playing[k].node.disconnect();
        playing.splice(k, 1);
      }
    }
  },

  // The page pauses: every buffer stops where the context renders next (one that has begun stops
  // there, the later ones at once); what was rendered before plays out. Gives that context time.
  morvane_audio_hold: function() {
    if (Module.soundSink) return Module.soundSink.hold();
    var ctx = Module.audio;
    if (!ctx) return 0;
    var at = ctx.currentTime;
    var playing = Module.morvaneSources || [];
    for (var k = playing.length - 1; k >= 0; --k) {
      try { playing[k].node.stop(Math.max(at, playing[k].at)); } catch (e) {}
      if (playing[k].at >= at) {
        playing[k].node.disconnect();
        playing.splice(k, 1);
      }
    }
    return at;
  },

  // The page: the picture's buffers, the display mode, frame checksums, the end of the show.
  morvane_page_picture: function(rgba, generation) {
    if (Module.onPicture) Module.onPicture(rgba, generation);
  },
  // A new picture was made: its indexed pixels and 8-bit palette, both null with reduced flashing
  // (then the RGBA picture holds it).
  morvane_page_picture_made: function(pixels, palette) {
    if (Module.onPictureMade) Module.onPictureMade(pixels, palette);
  },
  morvane_page_video_mode: function(graphics) {
    if (Module.onVideoMode) Module.onVideoMode(!!graphics);
  },
  morvane_page_frame_sum: function(ms, text) {
    if (Module.onFrameSum) Module.onFrameSum(ms, UTF8ToString(text));
  },
  // The show is over and rests no more. A port with a listener stays alive while its channel is
  // open, and through the listener it would keep this whole program (its memory, its files) for
  // as long as the page lives: closed, the page keeps nothing of a show it plays again.
  morvane_page_ended: function(status) {
    if (Module.morvaneChannel) {
      Module.morvaneChannel.port1.close();
      Module.morvaneChannel = null;
    }
    if (Module.onShowEnd) Module.onShowEnd(status);
  },
  // Whether the audio context plays (0: the song goes on by the clock, silently).
  morvane_page_sound: function(playing) {
    if (Module.onSound) Module.onSound(!!playing);
  },
  // The page's t= is no moment of the show (the text as given): the show plays from its start.
  morvane_page_start_refused: function(text) {
    if (Module.onStartRefused) Module.onStartRefused(UTF8ToString(text));
  },
  // Whether the page is still downloading the data file the program is about to open.
  morvane_page_file_pending: function(path) {
    return Module.filePending && Module.filePending(UTF8ToString(path)) ? 1 : 0;
  },
});
