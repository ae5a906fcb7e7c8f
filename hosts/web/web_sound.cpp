// Web Audio output. Each mixed block is an audio buffer started at its own context time; blocks
// follow each other sample for sample, so the stream is continuous and its frame n is heard at
// a known context time. When the show could not mix in time (the page was in the background, a
// long frame) the next block starts a new stretch a little after the context's present time, and
// the frames of silence in between are counted as late.
#include "hosts/web/web_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/machine_core.h"

extern "C" {
int morvane_audio_state();
double morvane_audio_now();
double morvane_audio_heard();
double morvane_audio_perf_at(double contextTime);
void morvane_audio_play(const int16_t* samples, int frames, int channels, int rate, double when);
void morvane_audio_cut(double from);
}

namespace {

constexpr int blockFrames = 2048;       // about 46 ms at 44100 Hz
// Mixed ahead of the context's present time: the page's thread can be kept from running (a
// busy machine, the browser's own work) for longer than a sound thread would be.
constexpr double aheadSeconds = 0.5;
constexpr double startSeconds = 0.03;   // a new stretch starts this far ahead

class WebDeviceOutput;
WebDeviceOutput* active = nullptr;

class WebDeviceOutput final : public SoundDeviceOutput {
 public:
  WebDeviceOutput(TimeBase& clock, int rate, int channels) : clock_(clock), rate_(rate), channels_(channels) {
    active = this;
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
    stretches_.clear();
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
    const double t = morvane_audio_heard();
    if (t < 0 || stretches_.empty()) return heard_;
    uint64_t frames = 0;
    for (size_t i = 0; i < stretches_.size(); ++i) {
      const Stretch& s = stretches_[i];
      if (t < s.at) break;
      const uint64_t end = i + 1 < stretches_.size() ? stretches_[i + 1].frame : mixed_;
      frames = std::min(end, s.frame + uint64_t((t - s.at) * rate_));
    }
    heard_ = std::max(heard_, frames);  // never goes back
    return heard_;
  }

  uint64_t framesMixed() override { return mixed_; }

  int64_t frameDueNs(uint64_t frames) override {
    if (stretches_.empty()) return -1;
    const Stretch* s = &stretches_.front();
    for (const Stretch& c : stretches_) {
      if (c.frame <= frames) s = &c;
    }
    const double at = s->at + double(frames - s->frame) / rate_;
    const double perf = morvane_audio_perf_at(at);
    if (perf < 0) return -1;
    return clock_.now() + int64_t((perf - emscripten_get_now()) * 1e6);
  }

  bool alive() override { return morvane_audio_state() != 2; }
  uint64_t lateFrames() override { return late_; }
  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  // Mixes blocks until the output is a quarter of a second ahead of the context's time.
  void topUp() {
    if (!pull_) return;
    const double now = morvane_audio_now();
    while (blocks_.size() > 0 && blocks_.front().end < now) blocks_.pop_front();
    if (stretches_.empty() || nextAt() < now + 0.005) {
      const double at = std::max(now + startSeconds, keptUntil_);
      if (!stretches_.empty()) late_ += uint64_t((at - nextAt()) * rate_);
      stretches_.push_back({mixed_, at});
      // Only the stretches that can still be heard matter.
      while (stretches_.size() > 8) stretches_.pop_front();
    }
    while (nextAt() < now + aheadSeconds) {
      samples_.resize(size_t(blockFrames) * size_t(channels_));
      pull_(context_, samples_.data(), blockFrames);
      const double at = nextAt();
      morvane_audio_play(samples_.data(), blockFrames, channels_, rate_, at);
      mixed_ += blockFrames;
      blocks_.push_back({at, nextAt()});
    }
  }

 private:
  struct Stretch {
    uint64_t frame;  // the first frame of the stretch
    double at;       // its context time
  };
  struct Block {
    double at, end;
  };
  // The context time of the next frame to mix.
  double nextAt() const {
    const Stretch& s = stretches_.back();
    return s.at + double(mixed_ - s.frame) / rate_;
  }

  TimeBase& clock_;
  const int rate_, channels_;
  SoundPull pull_ = nullptr;
  void* context_ = nullptr;
  uint64_t mixed_ = 0, heard_ = 0, late_ = 0;
  std::deque<Stretch> stretches_;
  std::deque<Block> blocks_;
  double keptUntil_ = 0;
  std::vector<int16_t> samples_;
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

double webSoundFramesHeard() { return active ? double(active->framesHeard()) : 0.0; }
