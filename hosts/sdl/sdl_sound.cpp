// Sound devices through SDL. The song is mixed ahead into a ring by a thread of its own; SDL's
// device thread only copies from it. What has been heard is estimated from when the device asks
// for sound (see playhead_estimate.h). A device stays open between songs and plays silence then,
// so a change of song neither waits for a device to close nor for a new one to start.
#include <SDL.h>

#include <atomic>
#include <string>
#include <vector>

#include "hosts/native/signals_blocked.h"
#include "hosts/sdl/quiet_alsa.h"
#include "hosts/sdl/sdl_backend.h"
#include "platform/host.h"
#include "sound_timing/mix_ahead.h"
#include "sound_timing/playhead_estimate.h"

namespace {

// Frames per device buffer: about 46 ms at 44100 Hz. With the mixing off the device thread a
// buffer is a copy, so the device thread is brief whenever it is woken.
constexpr int deviceBufferFrames = 2048;
// Sound mixed ahead of the device: how long the mixing thread may be kept from running.
constexpr int aheadMs = 250;

// The sound queued ahead of what is heard when SDL asks for the next buffer: about nine tenths
// of a buffer, as measured at a PulseAudio null sink through SDL's driver (its monitor recorded,
// each block dated by its first frame): the position is then within a few milliseconds of what
// the sink plays. (Three quarters, found with a recorder that dated blocks by their last frame,
// put it 9 ms ahead.)
constexpr int queuedWhenAsked = deviceBufferFrames * 9 / 10;

class SdlDeviceOutput final : public SoundDeviceOutput {
 public:
  SdlDeviceOutput(TimeBase& clock, int rate, int channels)
      : clock_(clock),
        rate_(rate),
        channels_(channels),
        mix_(channels, rate * aheadMs / 1000),
        playhead_(rate, queuedWhenAsked) {}
  ~SdlDeviceOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  bool open(const char* name) {
    SDL_AudioSpec want = {}, have = {};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels_);
    want.samples = deviceBufferFrames;
    want.callback = &SdlDeviceOutput::callback;
    want.userdata = this;
    // No changes allowed: SDL converts to the device's format, the callback keeps ours.
    device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void attach(SoundPull pull, void* context) override { mix_.attach(pull, context); }
  void detach() override { mix_.detach(); }
  uint64_t framesHeard() override { return mix_.streamFrameAt(playhead_.heard(clock_.now())); }
  uint64_t framesMixed() override { return mix_.streamFramesMixed(); }
  int64_t frameDueNs(uint64_t frames) override {
    uint64_t deviceFrame = 0;
    return mix_.deviceFrameOf(frames, deviceFrame) ? playhead_.dueNs(deviceFrame) : -1;
  }
  bool alive() override { return SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED; }
  uint64_t lateFrames() override { return mix_.dropoutFrames(); }
  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

 private:
  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlDeviceOutput*>(user);
    const int frames = bytes / (2 * self->channels_);
    const uint64_t before = self->taken_;
    self->playhead_.asked(self->clock_.now(), before, frames);
    self->mix_.read(reinterpret_cast<int16_t*>(stream), frames, before);
    self->taken_ = before + uint64_t(frames);
  }

  TimeBase& clock_;
  const int rate_, channels_;
  MixAhead mix_;
  PlayheadEstimate playhead_;
  SDL_AudioDeviceID device_ = 0;
  uint64_t taken_ = 0;  // device frames handed to SDL; only its device thread touches it
};

class SdlSound final : public HostSound {
 public:
  SdlSound() {
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names_.push_back(name ? name : "");
    }
  }
  ~SdlSound() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  int deviceCount() override { return int(names_.size()); }
  const char* deviceName(int index) override { return names_[size_t(index)].c_str(); }
  std::unique_ptr<SoundDeviceOutput> open(const char* name, int rate, int channels, TimeBase& clock) override {
    BreakSignalsBlocked blocked;  // for the device's thread and the mixing thread
    auto out = std::make_unique<SdlDeviceOutput>(clock, rate, channels);
    if (!out->open(name)) return nullptr;
    return out;
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<HostSound> openSdlSound() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  quietAlsaLibrary();
  BreakSignalsBlocked blocked;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  return std::make_unique<SdlSound>();
}
