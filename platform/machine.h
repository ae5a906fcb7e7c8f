// The virtual PC as the show sees it: I/O ports (VGA DAC, input status, interval timer), the
// BIOS mode set, display memory, the clock, the keyboard, memory blocks, the timer interrupt,
// the sound output and the end of the process. Nothing here exposes how a backend does it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- I/O ports -----------------------------------------------------------------------------
// 0x3C7 DAC read index, 0x3C8 DAC write index, 0x3C9 DAC data (6-bit components),
// 0x3DA input status (bit 3: vertical retrace), 0x43 timer mode, 0x40 timer channel 0 reload.
// Reading 0x3DA is a poll: it costs time on the machine clock.
void outPort(uint16_t port, uint8_t value);
uint8_t inPort(uint16_t port);

// ---- BIOS video service (int 10h, function 00h) ------------------------------------------------
// Mode 0x13: display memory cleared, default palette loaded, the picture shown.
// Mode 3: text; the picture goes away and the console is the screen again.
void biosSetVideoMode(uint8_t mode);

// The 64000 bytes of mode-13h display memory. The pointer never changes.
uint8_t* displayMemory();

// A whole-picture write to display memory is about to start. Returns once the previous one has
// been scanned out, so a part that draws flat out shows one new picture per refresh.
void beforeWholeScreenWrite();

// ---- Clock and waits -------------------------------------------------------------------------
// Milliseconds since the machine started.
uint32_t clockMilliseconds();
// Nanoseconds since the machine started, read without touching the machine (no cost, nothing
// happens): for traces and test scripts, never for the show's own timing.
int64_t clockNanoseconds();
// Lets ms milliseconds pass. Refreshes, timer ticks and sound go on meanwhile.
void idleMilliseconds(uint32_t ms);
// One poll of something that changes by itself (the song position): costs a little machine time
// and, when the show does nothing but poll, lets the host processor rest.
void pollMachine();
// The same poll, by a poller that knows its answer cannot change before machine time
// `quietUntilNs`: a machine in real time may rest until then.
void pollMachineUntil(int64_t quietUntilNs);
// A loop that does nothing but poll until the answer changes, just after a poll whose answer
// cannot change before machine time `quietUntilNs`, may pass over the polls that end before then.
// In virtual time the machine makes them at once and returns true: the machine time, refreshes,
// ticks and sound are as after the last of them. In real time it returns false at once, and the
// loop polls on, each poll resting as it may.
bool skipPollsBefore(int64_t quietUntilNs);

// ---- Keyboard ---------------------------------------------------------------------------------
// A poll: true while a key waits in the keyboard buffer. Keys are never taken out.
bool keyWaiting();

// ---- Memory -----------------------------------------------------------------------------------
// Null when the request cannot be had (the test switch can make the Nth request fail).
void* allocateBlock(size_t bytes);
void releaseBlock(void* block);

// ---- Timer interrupt (IRQ 0) -----------------------------------------------------------------
// Called at the rate that timer channel 0 is programmed to (ports 0x43/0x40), on the show's
// thread at its next contact with the machine, never in the middle of the show's own code.
void setTimerInterrupt(void (*handler)());

// ---- Break -----------------------------------------------------------------------------------
// Called once, on the show's thread at its next contact with the machine, after the window was
// closed or the process was asked to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT). A handler that returns declines the
// request; without a handler the process ends with status 1.
void setBreakHandler(void (*handler)());
// For long work without contact with the machine (reading a large file): hands a break that is
// waiting to the handler at once, as a contact would, and otherwise costs nothing, not even
// machine time.
void deliverPendingBreak();

// ---- Sound output ------------------------------------------------------------------------------
// Fills `frames` frames of interleaved signed 16-bit samples. Called from a sound thread when a
// device plays, or from the show's thread as the machine clock passes the samples.
using SoundPull = void (*)(void* context, int16_t* samples, int frames);

enum class SoundDevice { Automatic, Named, None };

struct SoundRequest {
  SoundDevice device = SoundDevice::Automatic;
  const char* deviceName = nullptr;  // with SoundDevice::Named
  int rate = 44100;
  int channels = 2;
};

int soundDeviceCount();
const char* soundDeviceName(int index);  // stays valid for the run

// Opens the sound output. Automatic falls back to a silent output that keeps time when no device
// can be opened (saying so once on stderr); a named device that cannot be opened is a failure
// (false). A device stays open from one song to the next; if it is gone by then and cannot be
// opened again, the next song plays silently in time, and that is said on stderr.
bool openSound(const SoundRequest& request, SoundPull pull, void* context);
void closeSound();
// How many frames of the open output have been heard so far (device latency accounted for).
uint64_t soundFramesHeard();
// Whether the open output is a sound device, which plays each frame only after its latency (the
// output without one, as in virtual time, takes each frame as heard when its moment comes).
bool soundOnDevice();
// The machine time at which `frames` frames of the open output will have been heard, by the
// output's present estimate; -1 when it cannot tell.
int64_t soundFrameDueNs(uint64_t frames);
// Silent frames the sound device has had to play so far because the song was mixed too late.
uint64_t soundLateFrames();

// ---- Process end ------------------------------------------------------------------------------
// Ends the process with this exit status. Never returns.
[[noreturn]] void endProcess(int status);
