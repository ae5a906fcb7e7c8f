// ALSA's library reports every failed attempt to open a device on stderr, a dozen lines on a
// machine without sound. SDL loads it at run time; the same library's error handler is set to
// one that says nothing, and the show says in one line of its own that it plays without sound.
// (Windows has no ALSA: nothing to quiet there.)
#pragma once

void quietAlsaLibrary();
