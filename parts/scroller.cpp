// A tall picture scrolling in white over a colour-cycled background.
#include "parts/parts.h"

void scrollerPart() {}
