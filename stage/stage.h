// The stage the parts play on: what the show driver provides to every part and keeps for the
// whole show. The picture buffers and the face tables are taken once at start-up; a part may
// exchange a buffer's block for one of another size; keys are checked and never taken out; and
// there is one orderly way out, which ends the music and the timer, gives everything back and
// prints the end text.
#pragma once

#include <cstdint>

// Stops the music and the timer callback, releases the buffers, returns to text mode, prints the
// end text with `code` and ends the process with `code` as its exit status. Never returns.
[[noreturn]] void shutdownShow(uint8_t code);

void allocateBuffers();
// A memory request that cannot be had: prints "GAH! Mem probbs!" and ends through shutdownShow(1).
[[noreturn]] void outOfMemory();
// Gives a buffer's block back and takes one of `bytes` in its place; without one, outOfMemory().
// The buffer is null by then, so the shutdown has nothing of it left to release.
void exchangeBlock(uint8_t*& buffer, uint32_t bytes);
// The timer interrupt's callback while a song plays: counts frameCounter up.
void tickCallback();
// Non-zero while a key waits; the key is never taken out.
int keyPressed();
void waitMilliseconds(uint32_t ms);
