// Two bands and a block of a picture revealed in timed steps.
#include "parts/parts.h"

void bandRevealPart() {}
