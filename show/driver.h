// The show driver: start-up, the order of the parts, the key checks and the one orderly way out.
#pragma once

#include <cstdint>

// The program's main on the virtual PC. Every path ends the process.
int showMain(int argc, char** argv);

// Stops the music and the timer callback, releases the buffers, returns to text mode, prints the
// end text with `code` and ends the process with `code` as its exit status. Never returns.
[[noreturn]] void shutdownShow(uint8_t code);

void allocateBuffers();
// A memory request that cannot be had: prints "GAH! Mem probbs!" and ends through shutdownShow(1).
[[noreturn]] void outOfMemory();
// Gives a buffer's block back and takes one of `bytes` in its place; without one, outOfMemory().
// The buffer is null by then, so the shutdown has nothing of it left to release.
void exchangeBlock(uint8_t*& buffer, uint32_t bytes);
void tickCallback();
// Non-zero while a key waits; the key is never taken out.
int keyPressed();
void waitMilliseconds(uint32_t ms);
