// The closing picture: the top band of the band-reveal picture across the middle of a black
// screen, held until order 29 plus 6.75 seconds, then faded to black.
#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int pictureSlot = 11;
constexpr uint16_t lastOrder = 29;
constexpr uint32_t holdMs = 6750;

}  // namespace

void closingImagePart() {
  clearPicture(workBuffer1, 0);
  clearPicture(screen, 0);
  // The palette was left all black; the picture's own palette comes with the load.
  loadPicture(archivePalette, workBuffer1, 64000, pictureSlot);
  // Picture rows 0..36 to screen rows 80..116. The span is 321 columns: the last one falls
  // beyond the screen's right edge and is dropped, so every screen column gets its own column.
  blitRect(0, 80, 0, 0, 320, 36, 320, 320, screen, workBuffer1, 0);
  waitForOrder(lastOrder);
  waitMilliseconds(holdMs);
  fadePalette(2);
}
