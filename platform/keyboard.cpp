// The keyboard buffer (see keyboard.h).
#include "platform/keyboard.h"

#include <algorithm>

Keyboard::Keyboard(std::vector<uint32_t> scheduledMs) : scheduledMs_(std::move(scheduledMs)) {
  std::sort(scheduledMs_.begin(), scheduledMs_.end());
}

bool Keyboard::waiting() {
  // Once a host key is set, the source is no longer asked; a true answer from it is stored like
  // press().
  if (!hostKey_.load() && source_ && source_()) hostKey_.store(true);
  return latched_ || hostKey_.load();
}
