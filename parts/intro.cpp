// The intro on the first song: title fade-in, glowing overlays, two pictures on cues.
#include "parts/parts.h"

void introPart() {}
