// The closing band, held and faded out.
#include "parts/parts.h"

void closingImagePart() {}
