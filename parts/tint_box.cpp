// The turning box that tints the picture behind it.
#include "parts/parts.h"

void tintBoxPart() {}
