// The run's trace (MORVANE_TRACE=FILE): one line per part entered and left, and the shutdown,
// each with the machine clock in milliseconds and the song position heard at that moment.
#pragma once

#include <cstdint>

void openTrace();
void tracePart(const char* event, const char* part);
void traceShutdown(uint8_t code);
