// The show driver: start-up and command line, the intro on "intro.xm", the change of song, and
// the ten main parts on "main.xm" with their waits and key checks.
#include "show/driver.h"

#include <cstdio>
#include <cstring>

#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/kit.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "stage/trace.h"

namespace {

// What a key would end the show with right now: the intro's checks use 0, the main show's 1.
uint8_t keyShutdownCode = 0;

constexpr uint32_t ticksDivisor = 17045;  // 1193182 / 17045 = 70.0 Hz

// The window closed or the process was asked to stop: end as a key press would now, unless the
// show is ending already.
void onBreak() {
  if (!showEnding) shutdownShow(keyShutdownCode);
}

void runPart(const char* name, void (*part)()) {
  tracePart("enter", name);
  part();
  tracePart("leave", name);
}

[[noreturn]] void songFailed() {
  showEnding = true;
  setVideoMode(3);
  printSoundError(kitErrorCode);
  endProcess(1);
}

void startMusic(const char* fileName) {
  musicModule = loadSong(fileName);
  if (kitErrorCode != 0) songFailed();
  startSong(musicModule);
  if (kitErrorCode != 0) songFailed();
}

}  // namespace

int showMain(int argc, char** argv) {
  screen = displayMemory();
  setBreakHandler(onBreak);
  openTrace();

  initSound();
  std::printf("Use: -h for help menu\n");
  std::fflush(stdout);
  waitMilliseconds(1000);

  if (argc > 2) {
    std::printf("Eh?! You like pressed too many keys there eh, m8! :)\n");
    endProcess(1);
  }
  if (argc == 2 && std::strcmp(argv[1], "-h") == 0) {
    std::printf("\nUsage:\n\t-h This help screen\n\t-m Manual sound configuration\n");
    endProcess(0);
  } else if (argc == 2 && std::strcmp(argv[1], "-m") == 0) {
    setupSound();
  } else if (argc == 2) {
    std::printf("Nope, Unknown command\n");
    endProcess(1);
  } else {
    autodetectSound();
  }

  std::printf("\nORB Play v1.03\n");
  if (kitErrorCode != 0) {
    std::printf("\nError initiate Music");
    endProcess(1);
  }
  std::fflush(stdout);
  programTimer(0x40, 65535);

  startMusic("intro.xm");
  frameCounter = 0;
  installTimerCallback(tickCallback, ticksDivisor);
  setVideoMode(0x13);
  readPalette(savedPalette);
  allocateBuffers();

  runPart("introPart", introPart);

  keyShutdownCode = 1;
  removeTimerCallback(tickCallback);
  stopSong();
  freeSong(musicModule);
  musicModule = nullptr;
  fadePalette(2);
  clearPicture(screen, 0);
  for (uint8_t* b : {workBuffer1, workBuffer2, workBuffer3, workBuffer4, workBuffer5}) clearPicture(b, 0);
  startMusic("main.xm");
  frameCounter = 0;
  installTimerCallback(tickCallback, ticksDivisor);

  struct MainStep {
    uint16_t order;  // 0: no wait
    const char* name;
    void (*part)();
  };
  static const MainStep mainShow[] = {
      {0, "openingPart", openingPart},
      {0, "dotTorusPart", dotTorusPart},
      {10, "tintBoxPart", tintBoxPart},
      {12, "pointsAndBumpPart", pointsAndBumpPart},
      {15, "shakingCutoutsPart", shakingCutoutsPart},
      {18, "bumpLightPart", bumpLightPart},
      {19, "bandRevealPart", bandRevealPart},
      {24, "maskDissolvePart", maskDissolvePart},
      {25, "scrollerPart", scrollerPart},
      {0, "closingImagePart", closingImagePart},
  };
  for (const MainStep& step : mainShow) {
    if (step.order != 0) waitForOrder(step.order);
    runPart(step.name, step.part);
    if (keyPressed()) shutdownShow(1);
  }
  shutdownShow(0);
}
