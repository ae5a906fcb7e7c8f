// Storage of the driver's shared buffers and handles; every pointer is null until obtained.
#include "show/globals.h"

uint8_t* screen = nullptr;
uint8_t* workBuffer1 = nullptr;
uint8_t* workBuffer2 = nullptr;
uint8_t* workBuffer3 = nullptr;
uint8_t* workBuffer4 = nullptr;
uint8_t* workBuffer5 = nullptr;
uint8_t* archivePalette = nullptr;
uint8_t* faceCorners = nullptr;
uint8_t* faceOrder = nullptr;
uint8_t* faceDepths = nullptr;
uint8_t savedPalette[768];
Song* musicModule = nullptr;
uint32_t frameCounter = 0;
bool showEnding = false;
