// Storage of the driver's shared palettes and handles; every pointer is null until obtained.
#include "stage/globals.h"

uint8_t* archivePalette = nullptr;
uint8_t savedPalette[768];
Song* musicModule = nullptr;
uint32_t frameCounter = 0;
bool showEnding = false;
