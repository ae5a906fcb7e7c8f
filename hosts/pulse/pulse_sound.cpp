// Sound devices through PulseAudio's own client library, where a PulseAudio server answers (as on
// most Linux desktops; PipeWire serves the same protocol). The stream asks the server for a deep
// buffer: a client thread woken late on a busy machine still finds the sink fed, where SDL's
// driver keeps only one device buffer queued. The server reports how much is queued ahead of the
// speaker, so the playhead follows what is heard whatever the depth (see latency_playhead.h).
// The song is mixed ahead into a ring by a thread of its own; the client's thread only copies.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "hosts/native/signals_blocked.h"
#include "hosts/pulse/pulse_backend.h"
#include "platform/host.h"
#include "sound_timing/latency_playhead.h"
#include "sound_timing/mix_ahead.h"
#include "sound_timing/thread_priority.h"

namespace {

// Sound mixed ahead of the server: how long the mixing thread may be kept from running. More than
// one request, so that a request is answered in one write.
constexpr int aheadMs = 500;
// The latency asked of the server, its queue and the sink's together: how long the client's
// thread may be kept from running before the sink runs dry. It costs nothing else: the pictures
// follow what is heard, and what is queued is dropped when a song starts or stops.
constexpr int bufferMs = 1000;
// The server asks for sound in pieces of at least this much: the client's thread, and the mixing
// thread after it, wake about 1000 / requestMs times a second. Each wake of a thread costs tens
// of microseconds on a virtual machine; the server still holds bufferMs - requestMs when it asks.
constexpr int requestMs = 400;
// How soon a request that the ring could not fill is tried again.
constexpr pa_usec_t retryUs = 5000;

// A server that accepts the connection and never answers (stopped, hung, or not a sound server
// at all) must not hold the show: the connection and each later wait on the server give up after
// this long, and the show plays on without sound.
constexpr pa_usec_t answerWithinUs = 3'000'000;
// How often a wait on the server looks at the break request.
constexpr pa_usec_t breakCheckUs = 50'000;

// Asked while waiting on the server: a break (Ctrl+C, SIGTERM) ends the wait at once.
using StopAsked = std::function<bool()>;

// Waits, with the loop locked, until `done` holds; false when the context has failed, the server
// has not answered within answerWithinUs, or a break was asked for. A timer of the loop wakes the
// wait every breakCheckUs, whatever the server does.
template <typename Done>
bool waitFor(pa_threaded_mainloop* loop, pa_context* context, const StopAsked& stop, Done done,
             bool* gaveUp = nullptr) {
  const pa_usec_t deadline = pa_rtclock_now() + answerWithinUs;
  struct Ticker {
    pa_threaded_mainloop* loop;
    pa_context* context;
    pa_time_event* event = nullptr;
    static void onTick(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
      auto* self = static_cast<Ticker*>(user);
      pa_context_rttime_restart(self->context, self->event, pa_rtclock_now() + breakCheckUs);
      pa_threaded_mainloop_signal(self->loop, 0);
    }
  } ticker{loop, context};
  ticker.event = pa_context_rttime_new(context, pa_rtclock_now() + breakCheckUs, &Ticker::onTick, &ticker);
  bool ok = false;
  for (;;) {
    if (done()) {
      ok = true;
      break;
    }
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) break;
    if (pa_rtclock_now() >= deadline || (stop && stop())) {
      if (gaveUp) *gaveUp = true;
      break;
    }
    pa_threaded_mainloop_wait(loop);
  }
  if (ticker.event) pa_threaded_mainloop_get_api(loop)->time_free(ticker.event);
  return ok;
}

class PulseDeviceOutput final : public SoundDeviceOutput {
 public:
  PulseDeviceOutput(pa_threaded_mainloop* loop, pa_context* context, const StopAsked& stop, TimeBase& clock, int rate,
                    int channels)
      : loop_(loop),
        context_(context),
        stop_(stop),
        clock_(clock),
        rate_(rate),
        channels_(channels),
        mix_(channels, rate * aheadMs / 1000),
        playhead_(rate) {}

  ~PulseDeviceOutput() override {
    pa_threaded_mainloop_lock(loop_);
    if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
    if (stream_) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
      pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    pa_threaded_mainloop_unlock(loop_);
  }

  bool open(const char* sink) {
    const pa_sample_spec spec = {PA_SAMPLE_S16NE, uint32_t(rate_), uint8_t(channels_)};
    pa_threaded_mainloop_lock(loop_);
    stream_ = pa_stream_new(context_, "morvane", &spec, nullptr);
    if (!stream_) {
      pa_threaded_mainloop_unlock(loop_);
      return false;
    }
    pa_stream_set_state_callback(stream_, &PulseDeviceOutput::onState, this);
    pa_stream_set_write_callback(stream_, &PulseDeviceOutput::onWrite, this);
    pa_stream_set_latency_update_callback(stream_, &PulseDeviceOutput::onTiming, this);
    pa_stream_set_suspended_callback(stream_, &PulseDeviceOutput::onTiming, this);
    pa_stream_set_underflow_callback(stream_, &PulseDeviceOutput::onTiming, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(bufferMs) * 1000, &spec));
    // Playback never waits to fill up again after running dry: a late client costs only the
    // silence it caused.
    attr.prebuf = 0;
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(requestMs) * 1000, &spec));
    attr.fragsize = uint32_t(-1);
    // The latency asked for is the whole way to the speaker (the sink's buffer included), and the
    // reported timing runs on between the server's reports.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE);
    bool ok = pa_stream_connect_playback(stream_, sink, &attr, flags, nullptr, nullptr) == 0 &&
              waitFor(loop_, context_, stop_,
                      [this] {
                        const pa_stream_state_t s = pa_stream_get_state(stream_);
                        return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
                      }) &&
              pa_stream_get_state(stream_) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(loop_);
    return ok;
  }

  // What the server holds queued when a song starts or stops is silence between songs, or the
  // end of a song that the show has stopped: it is dropped, so that the song starts as soon as the
  // sink can play it and stops when the show stops it. The client's thread writes nothing while
  // the lock is held, so nothing of the new stream is written before the drop.
  void attach(SoundPull pull, void* context) override {
    pa_threaded_mainloop_lock(loop_);
    mix_.attach(pull, context);
    dropQueued();
    pa_threaded_mainloop_unlock(loop_);
  }
  void detach() override {
    pa_threaded_mainloop_lock(loop_);
    mix_.detach();
    dropQueued();
    pa_threaded_mainloop_unlock(loop_);
  }
  uint64_t framesHeard() override { return mix_.streamFrameAt(playhead_.heard(clock_.now())); }
  uint64_t framesMixed() override { return mix_.streamFramesMixed(); }
  int64_t frameDueNs(uint64_t frames) override {
    uint64_t deviceFrame = 0;
    return mix_.deviceFrameOf(frames, deviceFrame) ? playhead_.dueNs(deviceFrame) : -1;
  }
  bool alive() override { return !gone_.load(std::memory_order_relaxed); }
  uint64_t lateFrames() override { return mix_.dropoutFrames(); }
  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

 private:
  static void onState(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseDeviceOutput*>(user);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->gone_.store(true);
    pa_threaded_mainloop_signal(self->loop_, 0);
  }

  static void onWrite(pa_stream*, size_t bytes, void* user) { static_cast<PulseDeviceOutput*>(user)->write(bytes); }
  static void onTiming(pa_stream*, void* user) { static_cast<PulseDeviceOutput*>(user)->publish(); }

  // Writes as much of what the server asks for as the ring has ready. The server asks for a whole
  // buffer at once when a song starts, before the mixing thread has had time to fill the ring:
  // the rest is written as it is mixed, a few milliseconds later, rather than as silence.
  void write(size_t) {
    if (!raised_) {
      raised_ = true;
      raiseSoundThreadPriority();
    }
    const size_t frameBytes = size_t(2 * channels_);
    size_t wanted = pa_stream_writable_size(stream_);
    if (wanted == size_t(-1)) return;
    while (wanted >= frameBytes) {
      const uint64_t ready = mix_.readyFrames();
      if (ready == 0) break;
      void* data = nullptr;
      size_t n = size_t(std::min<uint64_t>(wanted, ready * frameBytes));
      if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data) break;
      n = std::min<size_t>(n, size_t(std::min<uint64_t>(wanted, ready * frameBytes)));
      n -= n % frameBytes;
      if (n == 0) {
        pa_stream_cancel_write(stream_);
        break;
      }
      const int frames = int(n / frameBytes);
      mix_.read(static_cast<int16_t*>(data), frames, written_);
      if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
      written_ += uint64_t(frames);
      wanted -= n;
    }
    if (wanted >= frameBytes) retryLater();
    publish();
  }

  void retryLater() {
    const pa_usec_t at = pa_rtclock_now() + retryUs;
    if (retry_) {
      pa_context_rttime_restart(context_, retry_, at);
    } else {
      retry_ = pa_context_rttime_new(context_, at, &PulseDeviceOutput::onRetry, this);
    }
  }
  static void onRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
    static_cast<PulseDeviceOutput*>(user)->write(0);
  }

  void dropQueued() {
    if (pa_operation* o = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(o);
  }

  // What is heard now: what was written less what the server says is queued ahead of the speaker.
  void publish() {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream_, &latency, &negative) != 0) return;  // no timing yet
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    const bool playing = timing && timing->playing && pa_stream_is_suspended(stream_) != 1 &&
                         pa_stream_is_corked(stream_) != 1;
    const uint64_t queued = uint64_t(__int128(latency) * rate_ / 1'000'000);
    const uint64_t heard = negative ? written_ + queued : (queued > written_ ? 0 : written_ - queued);
    playhead_.publish(clock_.now(), heard, written_, playing);
  }

  pa_threaded_mainloop* const loop_;
  pa_context* const context_;
  const StopAsked& stop_;
  TimeBase& clock_;
  const int rate_, channels_;
  MixAhead mix_;
  LatencyPlayhead playhead_;
  pa_stream* stream_ = nullptr;
  pa_time_event* retry_ = nullptr;
  std::atomic<bool> gone_{false};
  // The client thread's own.
  uint64_t written_ = 0;  // device frames written to the server
  bool raised_ = false;
};

struct Sink {
  std::string name, description;
};

class PulseSound final : public HostSound {
 public:
  explicit PulseSound(StopAsked stop) : stop_(std::move(stop)) {}
  ~PulseSound() override {
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // False when no server could be used; `gaveUp` then tells whether one was there but did not
  // answer in time (or a break came first).
  bool connect(bool& gaveUp) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "morvane");
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseSound::onState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    {
      BreakSignalsBlocked blocked;
      if (pa_threaded_mainloop_start(loop_) < 0) return false;
    }
    pa_threaded_mainloop_lock(loop_);
    bool ok = waitFor(
        loop_, context_, stop_, [this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, &gaveUp);
    if (ok) {
      pa_operation* listing = pa_context_get_sink_info_list(context_, &PulseSound::onSink, this);
      ok = listing && waitFor(
                          loop_, context_, stop_,
                          [listing] { return pa_operation_get_state(listing) != PA_OPERATION_RUNNING; }, &gaveUp);
      if (listing) pa_operation_unref(listing);
    }
    pa_threaded_mainloop_unlock(loop_);
    return ok;
  }

  int deviceCount() override { return int(sinks_.size()); }
  const char* deviceName(int index) override { return sinks_[size_t(index)].description.c_str(); }

  std::unique_ptr<SoundDeviceOutput> open(const char* name, int rate, int channels, TimeBase& clock) override {
    const char* sink = nullptr;  // the server's default
    if (name) {
      for (const Sink& s : sinks_) {
        if (s.description == name || s.name == name) sink = s.name.c_str();
      }
      if (!sink) return nullptr;
    }
    BreakSignalsBlocked blocked;  // for the mixing thread
    auto out = std::make_unique<PulseDeviceOutput>(loop_, context_, stop_, clock, rate, channels);
    if (!out->open(sink)) return nullptr;
    return out;
  }

 private:
  static void onState(pa_context*, void* user) {
    pa_threaded_mainloop_signal(static_cast<PulseSound*>(user)->loop_, 0);
  }
  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    if (eol == 0 && info) {
      self->sinks_.push_back({info->name ? info->name : "", info->description ? info->description : ""});
    }
    pa_threaded_mainloop_signal(self->loop_, 0);
  }

  StopAsked stop_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::vector<Sink> sinks_;
};

}  // namespace

std::unique_ptr<HostSound> openPulseSound(std::function<bool()> stop, bool& silentServer) {
  silentServer = false;
  auto sound = std::make_unique<PulseSound>(std::move(stop));
  if (!sound->connect(silentServer)) return nullptr;
  return sound;
}
