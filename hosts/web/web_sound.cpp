// Web Audio output. Each mixed block is an audio buffer started at its own context time; blocks
// follow each other sample for sample, so the stream is continuous and its frame n is heard at
// a known context time. When the show could not mix in time (the page was in the background, a
// long frame) the next block starts a new stretch a little after the context's present time, and
// the frames of silence in between are counted as late. Silences of the browser's own output
// (its audio thread or the sound server's stream kept from running in time by a busy system) are
// counted as late too: each makes the lag of the context's clock behind the page's grow, and
// Chromium counts those of its audio thread itself.
//
// A browser may hold the audio context suspended for good (no sound output at all: Firefox
// without a sound server) or stop running it in the middle of the show. The context's clock then
// stands still, and a song position taken from it would hold the show on one picture. So when
// the context has not run for a second, the song goes on in a stretch timed by the machine's
// clock instead, silently, as the native program plays without a device; when the context runs
// again, the next stretch is timed by it again, starting where the clock has got to.
//
// The page's pause holds the stream at the frame the context is about to render: the blocks
// scheduled from there on are stopped, what was rendered before plays out (the output's latency),
// and on resume the frames from that one on are played again from the copies kept of the last
// blocks mixed, in a new stretch a little ahead of the context's time, before the mixing goes on.
// Every frame is heard once, none skipped, none twice; the context itself runs on meanwhile, so
// its clock and the output's silences are followed as ever.
#include "hosts/web/web_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "hosts/web/web_time.h"
#include "platform/host.h"
#include "platform/scaled.h"
#include "sound_timing/output_lag_silences.h"

extern "C" {
int morvane_audio_state();
double morvane_audio_now();
double morvane_audio_heard();
double morvane_audio_perf_at(double contextTime);
double morvane_audio_lag();
double morvane_audio_underrun();
// `song` counts the songs this output played, `first` is the song's frame the block begins with:
// what the sound's thread can tell whoever asks which of the show's frames it renders.
void morvane_audio_play(const int16_t* samples, int frames, int channels, int rate, double when, int song,
                        double first);
void morvane_audio_cut(double from);
double morvane_audio_hold();
void morvane_page_sound(int playing);
}

namespace {

constexpr int blockFrames = 2048;  // about 46 ms at 44100 Hz
// Mixed ahead of the context's present time: the page's thread can be kept from running (a
// busy machine, the browser's own work) for longer than a sound thread would be.
constexpr double aheadSeconds = 0.5;
constexpr double startSeconds = 0.03;  // a new stretch starts this far ahead
// A context that has not run for this long plays nothing; the song goes on by the clock.
constexpr int64_t silentAfterNs = 1'000'000'000;
// Mixed ahead of the clock while nothing plays: enough for a stretch on the context to begin
// where the clock will be once it starts.
constexpr double clockAheadSeconds = 0.1;

class WebDeviceOutput;
WebDeviceOutput* active = nullptr;

class WebDeviceOutput final : public SoundDeviceOutput {
 public:
  WebDeviceOutput(TimeBase& clock, int rate, int channels) : clock_(clock), rate_(rate), channels_(channels) {
    active = this;
    silentSinceNs_ = clock_.now();
    countedUnderrun_ = std::max(0.0, morvane_audio_underrun());  // silences before it are not its own
  }
  ~WebDeviceOutput() override {
    detach();
    if (active == this) active = nullptr;
  }

  void attach(SoundPull pull, void* context) override {
    detach();
    pull_ = pull;
    context_ = context;
    mixed_ = 0;
    heard_ = 0;
    ++songs_;
    stretches_.clear();
    kept_.clear();
    held_ = false;
    // A context that plays nothing now plays nothing for the new song either: it starts on the clock.
    if (onClock_) stretches_.push_back({0, double(clock_.now()), true});
    topUp();
  }

  void detach() override {
    if (!pull_) return;
    // The block being heard plays out; the ones after it are dropped.
    const double now = morvane_audio_now();
    morvane_audio_cut(now);
    for (const Block& b : blocks_) {
      if (b.at < now) keptUntil_ = std::max(keptUntil_, b.end);
    }
    blocks_.clear();
    pull_ = nullptr;
  }

  uint64_t framesHeard() override {
    watch();
    return heardNow();
  }

  uint64_t framesMixed() override { return mixed_; }

  // The page pauses: the stream stops at the frame the context renders next.
  void hold() {
    if (held_ || onClock_ || !pull_ || stretches_.empty()) return;
    const double at = morvane_audio_hold();
    const Stretch& s = stretches_.back();
    const double into = std::max(0.0, (at - s.at) * rate_);
    heldFrame_ = std::clamp(s.frame + uint64_t(std::llround(into)), heard_, mixed_);
    blocks_.clear();
    keptUntil_ = 0;
    // The stretch before ends at the held frame; this one starts when the page goes on.
    startStretch({heldFrame_, std::numeric_limits<double>::infinity(), false});
    held_ = true;
  }

  // The page goes on: the frames held back play from a little ahead of the context's time.
  void goOn() {
    if (!held_) return;
    held_ = false;
    const double at = morvane_audio_now() + startSeconds;
    stretches_.back().at = at;
    for (const Kept& k : kept_) {
      const uint64_t end = k.first + blockFrames;
      if (end <= heldFrame_) continue;
      const uint64_t from = std::max(k.first, heldFrame_);
      const double when = at + double(from - heldFrame_) / rate_;
      morvane_audio_play(k.samples.data() + (from - k.first) * uint64_t(channels_), int(end - from), channels_, rate_,
                         when, songs_, double(from));
      blocks_.push_back({when, when + double(end - from) / rate_});
    }
    topUp();
  }

  int64_t frameDueNs(uint64_t frames) override {
    watch();
    if (stretches_.empty()) return -1;
    const Stretch* s = &stretches_.front();
    for (const Stretch& c : stretches_) {
      if (c.frame <= frames) s = &c;
    }
    if (s->onClock) return int64_t(s->at) + scaledUp(int64_t(frames - s->frame), 1'000'000'000, rate_);
    const double at = s->at + double(frames - s->frame) / rate_;
    const double perf = morvane_audio_perf_at(at);
    if (perf < 0) return -1;
    return clock_.now() + int64_t((perf - emscripten_get_now()) * 1e6);
  }

  bool alive() override { return morvane_audio_state() != 2; }
  uint64_t lateFrames() override { return late_ + std::max(lagSilences_.frames(), underrunLate_); }
  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  // Mixes blocks until the output is half a second ahead of the context's time (or, while the
  // song goes by the clock, a little ahead of the clock).
  void topUp() {
    watch();
    countOutputSilences();
    if (!pull_) return;
    if (onClock_) {
      const uint64_t target = heardNow() + uint64_t(clockAheadSeconds * rate_);
      while (mixed_ < target) mix();
      return;
    }
    const double now = morvane_audio_now();
    while (blocks_.size() > 0 && blocks_.front().end < now) blocks_.pop_front();
    if (stretches_.empty() || nextAt() < now + 0.005) {
      const double at = std::max(now + startSeconds, keptUntil_);
      if (!stretches_.empty()) late_ += uint64_t((at - nextAt()) * rate_);
      startStretch({mixed_, at, false});
    }
    while (nextAt() < now + aheadSeconds) {
      const double at = nextAt();
      mix();
      morvane_audio_play(samples_.data(), blockFrames, channels_, rate_, at, songs_, double(mixed_ - blockFrames));
      blocks_.push_back({at, nextAt()});
    }
  }

 private:
  // A stretch of the stream played without a break: on the audio context from context time `at`
  // (seconds), or by the machine clock from machine time `at` (ns) while the context plays nothing.
  struct Stretch {
    uint64_t frame;  // the first frame of the stretch
    double at;
    bool onClock;
  };
  struct Block {
    double at, end;
  };
  // A copy of a block mixed, for the page's pause: `first` is its first frame.
  struct Kept {
    uint64_t first;
    std::vector<int16_t> samples;
  };
  // Enough blocks to cover what is mixed ahead of the context (half a second).
  static constexpr size_t keptBlocks = size_t(aheadSeconds * 48000 / blockFrames) + 4;

  void mix() {
    samples_.resize(size_t(blockFrames) * size_t(channels_));
    pull_(context_, samples_.data(), blockFrames);
    if (kept_.size() == keptBlocks) {
      kept_.front().first = mixed_;
      kept_.front().samples = samples_;
      kept_.push_back(std::move(kept_.front()));
      kept_.pop_front();
    } else {
      kept_.push_back({mixed_, samples_});
    }
    mixed_ += blockFrames;
  }

  void startStretch(const Stretch& s) {
    stretches_.push_back(s);
    // Only the stretches that can still be heard matter.
    while (stretches_.size() > 8) stretches_.pop_front();
  }

  // The context time of the next frame to mix.
  double nextAt() const {
    const Stretch& s = stretches_.back();
    return s.at + double(mixed_ - s.frame) / rate_;
  }

  // The stream's frame that is heard now: the latest stretch that has begun says where it is.
  // Each stretch is timed by its own clock; one that has not begun yet is passed over.
  uint64_t heardNow() {
    const double t = morvane_audio_heard();
    const int64_t nowNs = clock_.now();
    uint64_t frames = heard_;
    for (size_t i = 0; i < stretches_.size(); ++i) {
      const Stretch& s = stretches_[i];
      const bool last = i + 1 == stretches_.size();
      if (s.onClock) {
        if (double(nowNs) < s.at) continue;
        const uint64_t end = last ? std::numeric_limits<uint64_t>::max() : stretches_[i + 1].frame;
        frames = std::min(end, s.frame + uint64_t(scaledDown(nowNs - int64_t(s.at), rate_, 1'000'000'000)));
      } else {
        if (t < 0 || t < s.at) continue;
        const uint64_t end = last ? mixed_ : stretches_[i + 1].frame;
        frames = std::min(end, s.frame + uint64_t((t - s.at) * rate_));
      }
    }
    heard_ = std::max(heard_, frames);  // never goes back
    return heard_;
  }

  // Two counts of the same silences: the browser's own (Chromium's, of the times its audio thread
  // was late) misses those of the sound server's stream, which the lag of the context's clock
  // shows too; the larger is taken.
  void countOutputSilences() {
    if (const double underrun = morvane_audio_underrun(); underrun > countedUnderrun_) {
      underrunLate_ += uint64_t((underrun - countedUnderrun_) * rate_ + 0.5);
      countedUnderrun_ = underrun;
    }
    const double lag = morvane_audio_lag();
    if (std::isnan(lag) || onClock_) {
      lagSilences_.reset();
      return;
    }
    lagSilences_.add(emscripten_get_now() / 1000, lag);
  }

  // Follows whether the context plays: running, and its clock moving. During the page's pause
  // the page holds the context suspended and the machine's clock stands still: nothing to follow.
  void watch() {
    if (webPaused()) return;
    const int64_t nowNs = clock_.now();
    const double contextNow = morvane_audio_now();
    if (contextNow != lastContextNow_) {
      lastContextNow_ = contextNow;
      contextMovedNs_ = nowNs;
    }
    const bool running = morvane_audio_state() == 0;
    const bool playing = running && nowNs - contextMovedNs_ < silentAfterNs;
    if (!onClock_) {
      if (playing) {
        silentSinceNs_ = -1;
      } else if (silentSinceNs_ < 0) {
        silentSinceNs_ = nowNs;
      } else if (nowNs - silentSinceNs_ >= silentAfterNs) {
        goOnClock(nowNs);
      }
    } else if (running && contextMovedNs_ > clockSinceNs_) {
      backToContext(contextNow);
    }
  }

  void goOnClock(int64_t nowNs) {
    const uint64_t heard = heardNow();
    onClock_ = true;
    clockSinceNs_ = nowNs;
    // Nothing scheduled on the context is heard; what it held is dropped.
    morvane_audio_cut(-std::numeric_limits<double>::infinity());
    blocks_.clear();
    keptUntil_ = 0;
    stretches_.clear();
    if (pull_) startStretch({heard, double(nowNs), true});
    morvane_page_sound(0);
  }

  void backToContext(double contextNow) {
    onClock_ = false;
    silentSinceNs_ = -1;
    if (pull_) {
      // The clock goes on until the context reaches the frames mixed ahead of it, so the song
      // position moves on without a jump.
      const uint64_t heard = heardNow();
      while (mixed_ < heard) mix();
      const double lead = std::max(startSeconds, double(mixed_ - heard) / rate_);
      startStretch({mixed_, contextNow + lead, false});
    }
    morvane_page_sound(1);
  }

  TimeBase& clock_;
  const int rate_, channels_;
  SoundPull pull_ = nullptr;
  void* context_ = nullptr;
  uint64_t mixed_ = 0, heard_ = 0, late_ = 0;
  int songs_ = 0;  // the songs attached so far
  std::deque<Stretch> stretches_;
  std::deque<Block> blocks_;
  double keptUntil_ = 0;
  std::deque<Kept> kept_;   // the last blocks mixed
  bool held_ = false;       // paused by the page
  uint64_t heldFrame_ = 0;  // the first frame not played before the pause
  std::vector<int16_t> samples_;
  bool onClock_ = false;
  int64_t silentSinceNs_ = -1;  // when the context was last seen not playing, -1 while it plays
  int64_t clockSinceNs_ = 0;    // when the song went by the clock
  double lastContextNow_ = -1;
  int64_t contextMovedNs_ = 0;            // when the context's clock was last seen moving
  OutputLagSilences lagSilences_{rate_};  // the output's silences, from its clock's lag
  uint64_t underrunLate_ = 0;             // frames of the output's silences, from the browser's own count
  double countedUnderrun_ = 0;            // s of the browser's own count already counted
};

class WebSound final : public HostSound {
 public:
  int deviceCount() override { return 1; }
  const char* deviceName(int) override { return "Web Audio"; }
  std::unique_ptr<SoundDeviceOutput> open(const char*, int rate, int channels, TimeBase& clock) override {
    if (morvane_audio_state() == 2) return nullptr;
    return std::make_unique<WebDeviceOutput>(clock, rate, channels);
  }
};

}  // namespace

std::unique_ptr<HostSound> openWebSound() { return std::make_unique<WebSound>(); }

void serviceWebSound() {
  if (active) active->topUp();
}

void holdWebSound() {
  if (active) active->hold();
}

void goOnWebSound() {
  if (active) active->goOn();
}

double webSoundFramesHeard() { return active ? double(active->framesHeard()) : 0.0; }
