// Sound devices through SDL: the device pulls the mixed song from its own thread; what has been
// heard is estimated from what was pulled, the device's buffer and the time since the last pull.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/machine_core.h"
#include "platform/sdl_backend.h"

namespace {

// This is a monotonic clock, so the pull stamps and framesHeard's reading measure the same span
// even if the wall clock moves.
int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SdlDeviceOutput final : public SoundDeviceOutput {
 public:
  SdlDeviceOutput(SoundPull pull, void* context) : pull_(pull), context_(context) {}
  ~SdlDeviceOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  // The device is asked for 16-bit native-endian samples in 1024-frame buffers. The rate, channel
  // count and buffer size actually used are read back from `have`.
  bool open(const char* name, int rate, int channels) {
    SDL_AudioSpec want = {}, have = {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    want.samples = 1024;
    want.callback = &SdlDeviceOutput::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device_ == 0) return false;
    rate_ = have.freq;
    channels_ = have.channels;
    bufferFrames_ = have.samples;
    // The stamp is set before unpausing, so a framesHeard call before the first callback counts
    // from the open; with nothing pulled it clamps to 0.
    lastPullNs_.store(steadyNs());
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  uint64_t framesHeard() override {
    const int64_t pulled = int64_t(pulled_.load());
    // The time since the last pull, in frames: 10 ms at 44100 Hz gives 441.
    const int64_t since = (steadyNs() - lastPullNs_.load()) * rate_ / 1'000'000'000;
    // The last pull starts playing once the device's buffer ahead of it has drained.
    int64_t heard = pulled - 2 * int64_t(bufferFrames_) + std::min<int64_t>(since, bufferFrames_);
    if (heard < 0) heard = 0;
    return uint64_t(heard);
  }

 private:
  // This runs on SDL's audio thread, so the count and the stamp it leaves for framesHeard are
  // atomics.
  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlDeviceOutput*>(user);
    // Each sample is two bytes, so a frame takes 2 * channels bytes.
    const int frames = bytes / (2 * self->channels_);
    self->pull_(self->context_, reinterpret_cast<int16_t*>(stream), frames);
    self->pulled_.fetch_add(uint64_t(frames));
    self->lastPullNs_.store(steadyNs());
  }

  SoundPull pull_;
  void* context_;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100, channels_ = 2, bufferFrames_ = 1024;
  std::atomic<uint64_t> pulled_{0};
  std::atomic<int64_t> lastPullNs_{0};
};

class SdlSound final : public HostSound {
 public:
  // Device names are copied once, here. deviceName then indexes this list and needs 0 <= index <
  // deviceCount().
  SdlSound() {
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names_.push_back(name ? name : "");
    }
  }
  // This pairs with the SDL_InitSubSystem in openSdlSound.
  ~SdlSound() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  int deviceCount() override { return int(names_.size()); }
  const char* deviceName(int index) override { return names_[size_t(index)].c_str(); }
  std::unique_ptr<SoundDeviceOutput> open(const char* name, int rate, int channels, SoundPull pull,
                                          void* context) override {
    auto out = std::make_unique<SdlDeviceOutput>(pull, context);
    if (!out->open(name, rate, channels)) return nullptr;
    return out;
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<HostSound> openSdlSound() {
  // The hint keeps SDL from installing its own SIGINT/SIGTERM handlers, which would take the
  // program's break signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A host without sound yields null rather than a device list.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  return std::make_unique<SdlSound>();
}
