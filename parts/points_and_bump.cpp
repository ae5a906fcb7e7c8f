// Points gathering into a picture, then the bump-distorted texture sweep.
#include "parts/parts.h"

void pointsAndBumpPart() {}
