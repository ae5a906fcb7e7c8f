// One recipe per archive slot, each giving the slot's picture and palette, the same bytes on
// every call. The recipes live in files grouped by how they are drawn.
#pragma once

#include <string>

#include "tools/lib/archive_writer.h"

namespace pictures {

// Painted in full colour and quantized (posters.cpp).
ArchiveSlot drawTitle();
ArchiveSlot drawFirstCue();
ArchiveSlot drawLastCue();
ArchiveSlot drawOpening();
ArchiveSlot drawDissolvePicture();

// Silhouettes and overlays in one entry (stamps.cpp).
ArchiveSlot drawOverlayWords();
ArchiveSlot drawTorusStamps();
ArchiveSlot drawMoreTorusStamps();

// The sixteen-colour picture and the atlas that shares its colours (tint_atlas.cpp).
ArchiveSlot drawTintBackground();
ArchiveSlot drawAtlas();

// Height and order fields (reliefs.cpp).
ArchiveSlot drawBumpMap();
ArchiveSlot drawLightRelief();
ArchiveSlot drawDissolveOrder();

// Pieces, points, textures and credits (pieces.cpp, dots.cpp, textures.cpp, credits.cpp).
ArchiveSlot drawCutouts();
ArchiveSlot drawDotDrawing();
ArchiveSlot drawTextureBands();
// The credits text: one line per line of the file, "size text", blank lines skipped.
ArchiveSlot drawCredits(const std::string& creditsFile);

}  // namespace pictures
