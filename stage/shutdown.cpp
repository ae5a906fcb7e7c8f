// The orderly end of the show: music and timer off, buffers released, text mode, the end text.
#include <cstdio>

#include "gfx/screen.h"
#include "music/kit.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "stage/trace.h"

namespace {
void release(uint8_t*& block) {
  if (block) releaseBlock(block);
  block = nullptr;
}
}  // namespace

void shutdownShow(uint8_t code) {
  showEnding = true;
  removeTimerCallback(tickCallback);
  stopSong();
  freeSong(musicModule);
  musicModule = nullptr;
  release(workBuffer1);
  release(workBuffer2);
  release(workBuffer3);
  release(workBuffer4);
  release(workBuffer5);
  release(archivePalette);
  setVideoMode(3);
  std::printf("\nYou have been watching the Final version of morvane by Vantorel");
  std::printf("\nThis demo has *not* been beta tested on any other computer than ona p166");
  std::printf("\nThis code will probably run with Win95 but it's *NOT* recomended to use Win95");
  std::printf("\nThis demo is lame and there is alot of stuff missing that I didn't have time to do :/");
  std::printf("\n");
  std::printf("\n\nhttp://vantorel.example/");
  std::printf("\nVT.NFO for lots of info");
  std::printf("\n\nShutdown code:%d", int(code));
  traceShutdown(code);
  // The exit status is the code printed: 0 for a show that ran to its end or an intro ended by
  // a key, 1 for a main show ended by a key or by a lack of memory.
  endProcess(code);
}
