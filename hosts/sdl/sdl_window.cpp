// The window's run: the main thread owns the window, its events and the presentation; the show
// runs on its own thread. They share the newest scanned-out picture (the mailbox), the display
// mode and the machine's key and break flags. Keys go to the show except the window's own (F11
// and Alt+Enter for full screen, F12 for a screenshot) and modifiers alone; closing the window is
// a break, and so is the window's loss (destroyed by another client, or the display gone), which
// the run also says on stderr. With reduced flashing the mailbox hands over what the flash
// limiter shows.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "hosts/native/break_signals.h"
#include "hosts/native/native_frontend.h"
#include "hosts/native/show_thread.h"
#include "hosts/native/signals_blocked.h"
#include "hosts/sdl/display_present.h"
#include "hosts/sdl/picture_mailbox.h"
#include "hosts/sdl/present_log.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/window_presenter.h"
#include "hosts/sdl/x_connection_watch.h"
#include "run/show_run.h"

namespace {

bool isModifierOnly(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

}  // namespace

bool runInWindow(const RunSettings& settings, HostSoundFactory sound, int argc, char** argv,
                 int (*showMain)(int, char**), int& status, std::string& why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Signals go to the show's thread, so that a read from the terminal there is interrupted:
  // every other thread, SDL's own included, is started with them blocked.
  BreakSignalsBlocked blocked;

  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen && !displayNamed(why)) return false;
  // In place before SDL's video starts: SDL keeps the handler it finds then and puts it back
  // before it closes its connections to the X server at the end, which is when the errors of
  // the last wake-ups are read. Harmless on any other driver, since only Xlib calls it.
  XConnectionWatch x;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that draw nowhere; unless asked for, they are no display.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "no window system answered";
    return false;
  }
  {
    auto window = std::make_unique<WindowPresenter>();
    if (!window->open(why)) {
      window.reset();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    x.watch(window->window());
    ShowRun run(settings, nativeFrontend(false, std::move(sound)));
    VirtualPc& machine = run.machine();
    PictureMailbox mailbox(SDL_RegisterEvents(1), run.limiter());
    machine.addObserver(&mailbox);
    installBreakSignals(&machine);
    PresentLog presentLog;
    presentLog.open(window->description());

    std::atomic<bool> showDone{false};
    int showStatus = 0;
    std::thread show([&] {
      becomeShowThread();
      showStatus = run.play(argc, argv, showMain);
      showDone.store(true);
      mailbox.wake();
    });

    Scanout latest;
    auto limited = std::make_unique<RgbPicture>();
    bool haveLatest = false;
    while (!showDone.load()) {
      if (x.displayLost() || x.windowGone()) {
        // Nothing more can be shown: the show ends as when the window is closed, and this thread
        // asks nothing more of the window system (with the display gone, every call would fail).
        std::fflush(stdout);
        if (x.displayLost()) {
          std::fprintf(stderr, "morvane: the connection to the display %s was lost; the show ends\n",
                       x.lostDisplay().c_str());
        } else {
          std::fputs("morvane: the window was destroyed by another program; the show ends\n", stderr);
        }
        machine.requestBreak();
        break;
      }
      // Woken by the window system, a new picture, a change of video mode or the show's end; the
      // timeout is only a safety net.
      SDL_Event e;
      bool event = SDL_WaitEventTimeout(&e, 250) != 0;
      while (event) {
        switch (e.type) {
          case SDL_QUIT: machine.requestBreak(); break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) machine.requestBreak();
            window->markDirty();
            break;
          case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
              if (!e.key.repeat) window->toggleFullscreen();
            } else if (key == SDLK_F12) {
              if (!e.key.repeat && haveLatest) saveScreenshot(latest);
            } else if (!isModifierOnly(key)) {
              machine.pressKey();
            }
            break;
          }
          default: break;
        }
        event = SDL_PollEvent(&e) != 0;
      }
      if (mailbox.take(latest, *limited)) {
        haveLatest = true;
        window->upload(latest, run.limiter() ? limited.get() : nullptr);
      }
      // Shown with its first picture of the graphics mode, never blank before it: a run that
      // starts later in the show opens the window on the picture of that moment.
      window->setVisible(mailbox.graphics() && latest.graphics);
      if (window->present()) presentLog.present(machine.nowNs(), latest.refresh, mailbox.dropped());
    }
    presentLog.complete();
    show.join();
    removeBreakSignals();
    status = run.finish(showStatus);
    if (x.displayLost()) {
      // The run is complete, its files in place, and it failed to show what it should. What was
      // the window needs no closing: the server that held it is gone, and the calls that close
      // it could only fail.
      (void)window.release();
      status = 1;
      return true;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return true;
}
