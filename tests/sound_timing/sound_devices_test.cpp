// Sound devices of a real-time machine: a device stays open from song to song, the host's sound
// system starts only when a device is wanted, a missing or lost device is said in one line and
// the song plays on silently in time. And the two pieces behind a device: the mix-ahead ring
// (its map from device frames to stream frames, through dropouts) and the playhead estimate.
#include <gtest/gtest.h>

#include <thread>

#include "platform/machine_core.h"
#include "sound_timing/latency_playhead.h"
#include "sound_timing/mix_ahead.h"
#include "sound_timing/playhead_estimate.h"

namespace {

struct FakeHost;

struct FakeDevice final : SoundDeviceOutput {
  explicit FakeDevice(FakeHost& h) : host(h) {}
  void attach(SoundPull p, void* c) override {
    ++attaches;
    pull = p;
    context = c;
  }
  void detach() override { ++detaches; }
  uint64_t framesHeard() override { return heard; }
  uint64_t framesMixed() override { return mixed; }
  int64_t frameDueNs(uint64_t) override { return -1; }
  bool alive() override;
  uint64_t lateFrames() override { return 0; }
  int rate() const override { return 44100; }
  int channels() const override { return 2; }
  FakeHost& host;
  int attaches = 0, detaches = 0;
  uint64_t heard = 0, mixed = 0;
  SoundPull pull = nullptr;
  void* context = nullptr;
};

struct FakeHost final : HostSound {
  int deviceCount() override { return 1; }
  const char* deviceName(int) override { return "Fake"; }
  std::unique_ptr<SoundDeviceOutput> open(const char*, int, int, TimeBase&) override {
    ++opens;
    if (failOpen) return nullptr;
    auto d = std::make_unique<FakeDevice>(*this);
    last = d.get();
    return d;
  }
  int opens = 0;
  bool failOpen = false, deviceAlive = true;
  FakeDevice* last = nullptr;
};

bool FakeDevice::alive() { return host.deviceAlive; }

void silence(void*, int16_t* samples, int frames) { std::fill(samples, samples + 2 * frames, int16_t(0)); }

struct RealMachine {
  FakeHost* host = nullptr;
  int starts = 0;
  std::unique_ptr<Machine> machine;
  explicit RealMachine(bool hostFails = false, const MachineOptions& options = {}) {
    machine = std::make_unique<Machine>(options, makeTimeBase(false), [this, hostFails](const std::function<bool()>&) {
      ++starts;
      auto h = std::make_unique<FakeHost>();
      h->failOpen = hostFails;
      host = h.get();
      return std::unique_ptr<HostSound>(std::move(h));
    });
  }
  bool open(SoundDevice device = SoundDevice::Automatic, SoundPull pull = silence, void* context = nullptr) {
    SoundRequest r;
    r.device = device;
    r.deviceName = "Fake";
    return machine->openSound(r, pull, context);
  }
};

TEST(SoundDevices, ADeviceStaysOpenFromSongToSong) {
  RealMachine m;
  ASSERT_TRUE(m.open());
  ASSERT_NE(m.host, nullptr);
  FakeDevice* device = m.host->last;
  m.machine->closeSound();
  ASSERT_TRUE(m.open());
  EXPECT_EQ(m.host->opens, 1);
  EXPECT_EQ(m.host->last, device);
  EXPECT_EQ(device->attaches, 2);
  EXPECT_EQ(device->detaches, 1);
}

TEST(SoundDevices, NoDeviceNeverStartsTheHostsSoundSystem) {
  RealMachine m;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(m.open(SoundDevice::None));
  m.machine->closeSound();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m.starts, 0);
}

TEST(SoundDevices, WithoutADeviceOneLineSaysSoOnceAndTheSongKeepsTime) {
  RealMachine m(true);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(m.open());
  const uint64_t before = m.machine->soundFramesHeard();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GT(m.machine->soundFramesHeard(), before + 44100 / 100);
  m.machine->closeSound();
  ASSERT_TRUE(m.open());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "morvane: no sound device; playing without sound\n");
  EXPECT_EQ(m.starts, 1);
}

TEST(SoundDevices, ANamedDeviceThatCannotBeOpenedIsAFailure) {
  RealMachine m(true);
  EXPECT_FALSE(m.open(SoundDevice::Named));
}

TEST(SoundDevices, ALostDeviceThatCannotBeOpenedAgainIsSaidAndTheNextSongPlaysSilently) {
  for (SoundDevice kind : {SoundDevice::Automatic, SoundDevice::Named}) {
    RealMachine m;
    ASSERT_TRUE(m.open(kind));
    m.machine->closeSound();
    m.host->deviceAlive = false;  // its sound server ended
    m.host->failOpen = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.open(kind));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "morvane: the sound device is gone and cannot be opened again; playing on without sound\n");
    EXPECT_EQ(m.host->opens, 2);
    const uint64_t before = m.machine->soundFramesHeard();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(m.machine->soundFramesHeard(), before + 44100 / 100);
  }
}

TEST(SoundDevices, ADeviceLostInTheMiddleOfASongLeavesTheSongPlayingOnInTimeFromWhereItWasHeard) {
  RealMachine m;
  ASSERT_TRUE(m.open());
  FakeDevice* device = m.host->last;
  device->heard = 44100;  // a second heard, 0.3 s more mixed ahead
  device->mixed = 44100 + 13230;
  EXPECT_EQ(m.machine->soundFramesHeard(), 44100u);
  testing::internal::CaptureStderr();
  m.host->deviceAlive = false;
  const uint64_t first = m.machine->soundFramesHeard();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint64_t later = m.machine->soundFramesHeard();
  EXPECT_GE(first, 44100u);
  EXPECT_LT(first, 44100u + 44100 / 10);
  EXPECT_GT(later, first + 44100 / 100);
  EXPECT_EQ(device->detaches, 1);
  // Nothing is said until a song wants a device again.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A stream that counts its frames: sample value = frame number (mod 2^15), both channels.
struct Counter {
  int16_t next = 0;
  uint64_t frames = 0;  // pulled so far
  static void pull(void* self, int16_t* samples, int frames) {
    auto* c = static_cast<Counter*>(self);
    c->frames += uint64_t(frames);
    for (int i = 0; i < frames; ++i) {
      samples[2 * i] = samples[2 * i + 1] = c->next;
      c->next = int16_t((c->next + 1) & 0x7FFF);
    }
  }
};

// A run that starts later in the show mixes the song on the way there without any device; at the
// start a device takes over from the first frame not yet mixed, and what the show hears goes on
// from there (the frames mixed on the way count as heard).
TEST(SoundDevices, AtALateStartADeviceTakesTheSongOnFromTheFirstFrameNotYetMixed) {
  for (SoundDevice kind : {SoundDevice::Automatic, SoundDevice::Named}) {
    MachineOptions options;
    options.startNs = 2'000'000'000;
    RealMachine m(false, options);
    Counter song;
    m.machine->idle(500'000'000);
    ASSERT_TRUE(m.open(kind, Counter::pull, &song));
    m.machine->idle(1'000'000'000);
    EXPECT_EQ(m.starts, 0) << "no sound system on the way to the start";
    EXPECT_EQ(m.machine->soundFramesHeard(), 44100u) << "a second of the song heard on the way";
    m.machine->idle(500'000'000);  // to the start exactly
    ASSERT_TRUE(m.machine->live());
    ASSERT_EQ(m.starts, 1);
    ASSERT_NE(m.host->last, nullptr);
    FakeDevice* device = m.host->last;
    EXPECT_EQ(device->attaches, 1);
    EXPECT_EQ(song.frames, uint64_t(1.5 * 44100)) << "mixed exactly up to the start, from the song's start at 0.5 s";
    int16_t frame[2] = {};
    ASSERT_NE(device->pull, nullptr);
    device->pull(device->context, frame, 1);
    EXPECT_EQ(frame[0], int16_t(uint64_t(1.5 * 44100) & 0x7FFF));
    EXPECT_EQ(m.machine->soundFramesHeard(), uint64_t(1.5 * 44100));
    device->heard = 441;
    EXPECT_EQ(m.machine->soundFramesHeard(), uint64_t(1.5 * 44100) + 441);
    m.machine->closeSound();
    EXPECT_EQ(device->detaches, 1);
  }
}

TEST(SoundDevices, AtALateStartWithoutADeviceTheSongPlaysOnInTimeFromWhereItWas) {
  for (bool none : {true, false}) {
    MachineOptions options;
    options.startNs = 1'000'000'000;
    RealMachine m(!none, options);
    Counter song;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.open(none ? SoundDevice::None : SoundDevice::Automatic, Counter::pull, &song));
    m.machine->idle(1'000'000'000);
    ASSERT_TRUE(m.machine->live());
    const uint64_t atStart = m.machine->soundFramesHeard();
    EXPECT_GE(atStart, 44100u);
    EXPECT_LT(atStart, 44100u + 44100u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(m.machine->soundFramesHeard(), atStart + 44100 / 100);
    EXPECT_EQ(m.starts, none ? 0 : 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), none ? "" : "morvane: no sound device; playing without sound\n");
    m.machine->closeSound();
  }
}

TEST(MixAhead, MapsDeviceFramesToTheStreamThroughSilenceBeforeItAndDropouts) {
  MixAhead mix(2, 4096);
  std::vector<int16_t> out(2 * 512);
  mix.read(out.data(), 512, 0);  // nothing attached: silence, no dropout
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(mix.dropouts(), 0u);
  Counter counter;
  mix.attach(&Counter::pull, &counter);
  mix.read(out.data(), 512, 512);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2 * 511], 511);
  EXPECT_EQ(mix.streamFrameAt(300), 0u);  // before the stream
  EXPECT_EQ(mix.streamFrameAt(512 + 100), 100u);
  uint64_t device = 0;
  ASSERT_TRUE(mix.deviceFrameOf(100, device));
  EXPECT_EQ(device, 612u);
  ASSERT_TRUE(mix.deviceFrameOf(2000, device));  // still in the ring
  EXPECT_EQ(device, 2512u);

  // Read more than the ring holds: the rest is silence, a dropout, and the stream waits.
  mix.detach();
  Counter second;
  mix.attach(&Counter::pull, &second);
  std::vector<int16_t> big(2 * 20000);
  mix.read(big.data(), 20000, 1024);
  EXPECT_EQ(mix.dropouts(), 1u);
  EXPECT_GT(mix.dropoutFrames(), 0u);
  const uint64_t real = 20000 - mix.dropoutFrames();
  EXPECT_EQ(big[2 * (real - 1)], int16_t(real - 1));
  EXPECT_EQ(big[2 * real], 0);
  EXPECT_EQ(mix.streamFrameAt(1024 + 19999), real);
  EXPECT_EQ(mix.streamFrameAt(1024 + real - 1), real - 1);
}

TEST(PlayheadEstimate, TheEarliestAskSetsThePlayheadLateAsksDoNotMoveItBack) {
  PlayheadEstimate p(1000, 100);  // 1000 frames a second: 1 ms a frame
  EXPECT_EQ(p.heard(0), 0u);
  EXPECT_EQ(p.dueNs(0), -1);
  // Asks for 100 frames every 100 ms; the third comes 30 ms late.
  const int64_t ms = 1'000'000;
  p.asked(1000 * ms, 0, 100);
  p.asked(1100 * ms, 100, 100);
  EXPECT_EQ(p.heard(1100 * ms), 0u);  // 100 asked before, 100 queued
  EXPECT_EQ(p.heard(1150 * ms), 50u);
  p.asked(1230 * ms, 200, 100);
  EXPECT_EQ(p.heard(1230 * ms), 130u);  // runs on from the early asks, not from the late one
  EXPECT_EQ(p.dueNs(150), 1250 * ms + 1);
  // Never past what the device was given.
  EXPECT_EQ(p.heard(2000 * ms), 300u);
  // A long silence of the device (suspended) restarts the estimate; it never goes back.
  p.asked(5000 * ms, 300, 100);
  EXPECT_EQ(p.heard(5000 * ms), 300u);
  EXPECT_EQ(p.heard(5050 * ms), 300u);
  p.asked(5100 * ms, 400, 100);
  EXPECT_EQ(p.heard(5150 * ms), 350u);
}

TEST(LatencyPlayhead, RunsOnWhilePlayingStandsOtherwiseNeverPassesWhatWasWrittenNorGoesBack) {
  LatencyPlayhead p(1000);  // 1000 frames a second: 1 ms a frame
  const int64_t ms = 1'000'000;
  EXPECT_EQ(p.heard(0), 0u);
  EXPECT_EQ(p.dueNs(10), -1);
  p.publish(1000 * ms, 100, 300, true);
  struct Case {
    int64_t atMs;
    uint64_t heard;
  };
  for (const Case& c : {Case{1000, 100}, Case{1050, 150}, Case{1200, 300}, Case{1500, 300}}) {
    EXPECT_EQ(p.heard(c.atMs * ms), c.heard) << c.atMs;
  }
  EXPECT_EQ(p.dueNs(250), 1150 * ms);
  // A later reading behind what was returned (the server's report moved back a little): held.
  p.publish(1600 * ms, 280, 400, true);
  EXPECT_EQ(p.heard(1600 * ms), 300u);
  EXPECT_EQ(p.heard(1650 * ms), 330u);
  // Suspended: it stands, and no due time can be given.
  p.publish(1700 * ms, 380, 400, false);
  EXPECT_EQ(p.heard(1900 * ms), 380u);
  EXPECT_EQ(p.dueNs(390), -1);
}

}  // namespace
