// A picture dissolved to black in the order of a mask picture.
#include "parts/parts.h"

void maskDissolvePart() {}
