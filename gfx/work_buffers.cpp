// Storage of the picture buffers; every pointer is null until the driver obtains it.
#include "gfx/work_buffers.h"

uint8_t* screen = nullptr;
uint8_t* workBuffer1 = nullptr;
uint8_t* workBuffer2 = nullptr;
uint8_t* workBuffer3 = nullptr;
uint8_t* workBuffer4 = nullptr;
uint8_t* workBuffer5 = nullptr;
uint8_t* faceCorners = nullptr;
uint8_t* faceOrder = nullptr;
uint8_t* faceDepths = nullptr;
