// The native program's frontend (see native_frontend.h).
#include "hosts/native/native_frontend.h"

#include "outputs/frame_shots.h"

Frontend nativeFrontend(bool virtualTime, HostSoundFactory sound) {
  Frontend frontend;
  frontend.time = makeTimeBase(virtualTime);
  frontend.sound = std::move(sound);
  // The shots factory builds a FrameShots that writes PNG files into `dir` at each time in
  // `timesMs`, for runs that ask for shots.
  frontend.shots = [](const std::string& dir, const std::vector<uint32_t>& timesMs) {
    return std::make_unique<FrameShots>(dir, timesMs);
  };
  return frontend;
}
