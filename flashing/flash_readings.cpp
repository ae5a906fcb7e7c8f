// Both readings of a sequence (see flash_readings.h).
#include "flashing/flash_readings.h"

#include <algorithm>

// Neither meter keeps the picture here; that waits for add().
ReadingTransitions FlashReadings::measure(const RgbPicture& picture) {
  return {fields_.measure(picture), whole_.measure(picture)};
}

// `made` should be what measure() returned for the picture being kept, since the meters keep their
// last measurement while the counts take `made` as given.
void FlashReadings::add(const ReadingTransitions& made) {
  fields_.keep();
  whole_.keep();
  fieldCount_.add(made.fields);
  wholeCount_.add(made.whole);
}

int FlashReadings::flashesInSecond() const {
  return std::max(fieldCount_.flashesInSecond(), wholeCount_.flashesInSecond());
}

int FlashReadings::redFlashesInSecond() const {
  return std::max(fieldCount_.redFlashesInSecond(), wholeCount_.redFlashesInSecond());
}
