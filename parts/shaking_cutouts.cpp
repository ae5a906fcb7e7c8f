// Picture cut-outs placed by the song, shaking and flashing.
#include "parts/parts.h"

void shakingCutoutsPart() {}
