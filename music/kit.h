// The music kit: sound configuration, XM songs played through libxmp, the song position as it is
// heard, and the timer service that calls the show's callback from the timer interrupt.
#pragma once

#include <cstdint>

struct Song;

// Non-zero after a failing kit operation; see printSoundError for the texts.
extern int32_t kitErrorCode;

enum KitError : int32_t {
  kitOk = 0,
  kitFileMissing = 1,
  kitNotXm = 2,
  kitOutOfMemory = 3,
  kitOutputFailed = 4,
  kitNoOutputChosen = 5,
  kitBadSong = 6,
  kitNoSong = 7,
};

// Reads the sound settings (MORVANE_SOUND). Returns only when they are well formed; otherwise it
// prints one line and ends the process with status 1.
void initSound();
// Chooses the output from the settings, or the default device when they name none; with no
// device to be had the song plays silently and still keeps time.
void autodetectSound();
// The interactive setup on the terminal: output device, mixing rate, output mode. Leaving it
// without a choice sets kitErrorCode.
void setupSound();

Song* loadSong(const char* fileName);
void startSong(Song* song);
void stopSong();
void freeSong(Song* song);

// Calls `callback` 1193182 / divisor times a second from the timer interrupt.
void installTimerCallback(void (*callback)(), uint32_t divisor);
void removeTimerCallback(void (*callback)());

// Prints the kit's one-line text for `code`, without a line break.
void printSoundError(int32_t code);
// The kit's text for `code`.
const char* soundErrorText(int32_t code);
