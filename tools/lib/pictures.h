// The designed pictures of vt.dat: one recipe per slot (tools/lib/pictures/), drawn with Cairo
// in URW Gothic and Nimbus Sans Narrow (fonts-urw-base35), full-colour slots reduced to their
// entries with libimagequant. Every rule an effect relies on in its slot is kept by the recipe.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"

// The picture and palette of one slot, 0..archiveSlotCount - 1, from the sources in dataDir
// (the repository's data/pictures); the same bytes on every call. Throws std::out_of_range for
// another slot number and std::runtime_error when a font or a source file is missing.
ArchiveSlot drawPictureSlot(int slot, const std::string& dataDir);

// All slots in order, ready for assembleArchive.
std::vector<ArchiveSlot> drawPictureArchive(const std::string& dataDir);
