// Placeholder pictures for vt.dat: a simple, recognisable picture per slot (gradients, big
// words, the slot's number) that already keeps every rule its effect relies on, so each effect
// can be built against it before the designed pictures exist.
#pragma once

#include <vector>

#include "tools/lib/archive_writer.h"

// The placeholder picture and palette of one slot, 0..archiveSlotCount - 1; the same bytes on
// every call. Throws std::out_of_range for another slot number and std::runtime_error when the
// font "DejaVu Sans" (Debian package fonts-dejavu-core) is not what the font system provides.
ArchiveSlot drawPlaceholderSlot(int slot);

// All slots in order, ready for assembleArchive.
std::vector<ArchiveSlot> drawPlaceholderArchive();
