// The show's sound on the browser's audio thread (an AudioWorklet): plays the blocks the show's
// worker mixes, each from the context frame it was scheduled for, as a buffer source started at
// that time would, and tells the worker the context's time every few render quanta, from which
// the worker knows what is heard. The page hands it a port to each new run's worker; blocks of a
// run before are dropped then. When the page measures how far the sound is ahead of the pictures,
// it tells the page where each block begins: which of the show's frames are rendered when. Only
// the audio thread runs here: the page's thread, however busy, does not keep the sound from being
// rendered.
'use strict';

// About 23 ms at 44100 Hz between the context's times sent to the worker.
var quantaPerReport = 8;

class MorvaneSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // {from, end (context frames), planes, song, first (the song's frame at from)}
    this.show = null;  // the running worker's port
    this.quanta = 0;
    this.telling = false;  // the page follows which of the show's frames are rendered when
    // From the page: the next run's port, a stop of everything at once (the run ended to be
    // played from another moment), or the wish to be told when each block begins.
    this.port.onmessage = (e) => {
      if (e.data.port) this.attach(e.data.port);
      else if (e.data.stop) this.blocks = [];
      else if (e.data.tell !== undefined) this.telling = e.data.tell;
    };
  }

  attach(port) {
    if (this.show) this.show.close();
    this.blocks = [];
    this.show = port;
    port.onmessage = (e) => this.take(e.data);
  }

  take(m) {
    if (m.play) {
      var from = Math.round(m.play.at * sampleRate);
      this.blocks.push({from: from, end: from + m.play.planes[0].length, planes: m.play.planes, song: m.play.song,
        first: m.play.first, told: false});
    } else if (m.cut !== undefined) {
      var cut = Math.round(m.cut * sampleRate);
      this.blocks = this.blocks.filter((b) => b.from < cut);
    } else if (m.hold !== undefined) {
      // What was rendered already cannot be taken back: the stop is never before the next frame.
      var at = Math.max(Math.round(m.hold * sampleRate), currentFrame);
      this.blocks = this.blocks.filter((b) => b.from < at);
      this.blocks.forEach((b) => { b.end = Math.min(b.end, at); });
    }
  }

  process(inputs, outputs) {
    var out = outputs[0];
    var n = out[0].length, first = currentFrame, last = first + n;
    for (var c = 0; c < out.length; ++c) out[c].fill(0);
    var ended = false;
    for (var k = 0; k < this.blocks.length; ++k) {
      var b = this.blocks[k];
      if (b.end <= last) ended = true;
      if (b.end <= first || b.from >= last) continue;
      var from = Math.max(first, b.from), end = Math.min(last, b.end);
      if (this.telling && !b.told) {
        b.told = true;
        this.port.postMessage({block: {from: b.from, end: b.end, song: b.song, first: b.first}});
      }
      for (var ch = 0; ch < out.length; ++ch) {
        var plane = b.planes[Math.min(ch, b.planes.length - 1)];
        out[ch].set(plane.subarray(from - b.from, end - b.from), from - first);
      }
    }
    if (ended) this.blocks = this.blocks.filter((b) => b.end > last);
    if (this.show && ++this.quanta >= quantaPerReport) {
      this.quanta = 0;
      this.show.postMessage({time: last / sampleRate});
    }
    return true;
  }
}

registerProcessor('morvane-sound', MorvaneSound);
