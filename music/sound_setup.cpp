// Choosing the sound output: the settings from the environment, automatic detection, and the
// interactive setup on the terminal (device, mixing rate, output mode). The setup reads whole
// lines, so it works the same from a keyboard and from piped input.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/sound_settings.h"
#include "platform/machine.h"

int32_t kitErrorCode = kitOk;

void initSound() {
  kitErrorCode = kitOk;
  const char* text = std::getenv("MORVANE_SOUND");
  if (!text || !*text) return;
  std::string error;
  if (!parseSoundSettings(text, soundSettings, error)) {
    // Said as every other setting's mistake is: one line on stderr.
    std::fflush(stdout);
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    endProcess(1);
  }
}

void autodetectSound() {
  // The device itself is opened when a song starts; without one the song plays silently in time.
  kitErrorCode = kitOk;
}

namespace {

enum class Answer { Chosen, Default, Leave };

// Reads one answer: a number from 1 to count, Enter for the default, or q / Esc / end of input
// to leave. Asks again after anything else.
Answer ask(int count, int& choice) {
  for (;;) {
    std::fputs("Choice: ", stdout);
    std::fflush(stdout);
    char line[256];
    if (!std::fgets(line, sizeof line, stdin)) {
      // Interrupted by Ctrl+C or SIGTERM: the machine ends the show the orderly way at this
      // contact; were the request declined, the dialogue is left.
      if (std::ferror(stdin) && errno == EINTR) pollMachine();
      return Answer::Leave;
    }
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    if (s.empty()) return Answer::Default;
    if (s == "q" || s == "Q" || s.find('\x1b') != std::string::npos) return Answer::Leave;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (*end == '\0' && n >= 1 && n <= count) {
      choice = int(n);
      return Answer::Chosen;
    }
    std::printf("Please type a number from 1 to %d, Enter for the default, or q to leave.\n", count);
  }
}

// Shows a menu and returns the chosen item's index (0-based), or -1 when the user left.
int menu(const char* title, const std::vector<std::string>& items, int defaultIndex) {
  std::printf("\n%s\n", title);
  for (size_t i = 0; i < items.size(); ++i) {
    std::printf("  %zu) %s%s\n", i + 1, items[i].c_str(), int(i) == defaultIndex ? "  (default)" : "");
  }
  int choice = 0;
  switch (ask(int(items.size()), choice)) {
    case Answer::Chosen: return choice - 1;
    case Answer::Default: return defaultIndex;
    case Answer::Leave: break;
  }
  return -1;
}

}  // namespace

void setupSound() {
  kitErrorCode = kitOk;
  SoundSettings chosen = soundSettings;
  std::printf("\nSound setup (Enter keeps the default, q leaves)\n");

  std::vector<std::string> devices = {"Automatic detection"};
  const int deviceCount = soundDeviceCount();
  for (int i = 0; i < deviceCount; ++i) devices.push_back(soundDeviceName(i));
  devices.push_back("No sound");
  int deviceDefault = 0;
  if (chosen.device == SoundDevice::None) deviceDefault = int(devices.size()) - 1;
  for (int i = 0; i < deviceCount && chosen.device == SoundDevice::Named; ++i) {
    if (chosen.deviceName == soundDeviceName(i)) deviceDefault = i + 1;
  }
  const int device = menu("Output device:", devices, deviceDefault);
  if (device < 0) {
    kitErrorCode = kitNoOutputChosen;
    return;
  }
  if (device == 0) {
    chosen.device = SoundDevice::Automatic;
  } else if (device == int(devices.size()) - 1) {
    chosen.device = SoundDevice::None;
  } else {
    chosen.device = SoundDevice::Named;
    chosen.deviceName = devices[size_t(device)];
  }

  static const int rates[] = {11025, 16000, 22050, 32000, 44100, 48000};
  std::vector<std::string> rateItems;
  int rateDefault = 4;
  for (int i = 0; i < 6; ++i) {
    rateItems.push_back(std::to_string(rates[i]) + " Hz");
    if (rates[i] == chosen.rate) rateDefault = i;
  }
  const int rate = menu("Mixing rate:", rateItems, rateDefault);
  if (rate < 0) {
    kitErrorCode = kitNoOutputChosen;
    return;
  }
  chosen.rate = rates[rate];

  static const OutputMode modes[] = {OutputMode::Mono, OutputMode::Stereo, OutputMode::MonoOversampling,
                                     OutputMode::StereoOversampling};
  const std::vector<std::string> modeItems = {"Mono", "Stereo", "Mono oversampling", "Stereo oversampling"};
  int modeDefault = 3;
  for (int i = 0; i < 4; ++i)
    if (modes[i] == chosen.mode) modeDefault = i;
  const int mode = menu("Output mode:", modeItems, modeDefault);
  if (mode < 0) {
    kitErrorCode = kitNoOutputChosen;
    return;
  }
  chosen.mode = modes[mode];
  soundSettings = chosen;
}
