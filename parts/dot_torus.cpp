// The turning dot torus with glowing trails and stamped mask pieces.
#include "parts/parts.h"

void dotTorusPart() {}
