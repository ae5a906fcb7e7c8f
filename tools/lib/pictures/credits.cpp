// Slot 15, 320x1200: the credits, scrolled up in white over slot 9 (every non-zero pixel is
// drawn white), so large centred lines in one index on 0. The text comes from a file of
// "size text" lines and "gap N" spacers. Sizes are as the type looks on the 4:3 screen: the
// lines are set 1/1.2 as tall in rows, so the letters keep their proportions there.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

ArchiveSlot drawCredits(const std::string& creditsFile) {
  constexpr int rows = 1200;
  std::ifstream in(creditsFile);
  if (!in) throw std::runtime_error("cannot read " + creditsFile);
  Coverage drawing(pictureWidth, rows);
  double top = 0;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    std::string text;
    std::getline(fields >> std::ws, text);
    if (first == "gap") {
      top += std::stod(text);
      continue;
    }
    const double size = std::stod(first);
    if (text.empty() || size <= 0) {
      throw std::runtime_error(creditsFile + ":" + std::to_string(number) + ": no text");
    }
    // The baseline sits a cap height down; descenders get a third of the size below it.
    const double baseline = top + size * 0.75 / pixelAspect;
    {
      SquareUnits square(drawing.cr());
      setCentredLine(drawing.cr(), text, size, squareY(baseline));
    }
    top = baseline + size * 0.35 / pixelAspect;
    if (top > rows) throw std::runtime_error(creditsFile + ": the credits run past 1200 rows");
  }
  const Mask ink = inked(drawing.values());
  ArchiveSlot out = emptySlot(15);
  std::transform(ink.begin(), ink.end(), out.picture.begin(), [](bool on) { return uint8_t(on ? 255 : 0); });
  setEntry(out.palette, 255, {63, 63, 63});
  return out;
}

}  // namespace pictures
