// A light travelling over a bump-mapped picture while the palette fades.
#include "parts/parts.h"

void bumpLightPart() {}
