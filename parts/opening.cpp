// The main song's opening picture and its beat flashes.
#include "parts/parts.h"

void openingPart() {}
