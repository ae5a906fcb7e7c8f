// The window: the main thread owns it, its events and the presentation; the show runs on its own
// thread. They share the newest scanned-out picture (a mailbox), the display mode and the
// machine's key and break flags. The picture is shown at 4:3, scaled sharp (nearest to an
// integer multiple, then smooth to fit), letterboxed, at the monitor's refresh.
#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/break_signals.h"
#include "platform/frame_shots.h"
#include "platform/host_sound.h"
#include "platform/machine_core.h"
#include "platform/png_writer.h"
#include "platform/sdl_backend.h"

namespace {

// onScanout runs on the show's thread and take on the main thread, so the mutex guards the
// picture. Only the newest picture is kept: one not yet taken is overwritten. The video mode is an
// atomic, so it is read without the lock.
class Mailbox final : public ScanoutObserver {
 public:
  void onScanout(const Scanout& scanout) override {
    std::lock_guard<std::mutex> lock(mutex_);
    picture_.pixels = scanout.pixels;
    picture_.palette = scanout.palette;
    picture_.graphics = scanout.graphics;
    fresh_ = true;
  }
  void onVideoMode(bool graphics) override { graphics_.store(graphics); }
  // Copies the newest picture if there is one that was not taken yet.
  bool take(Scanout& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    out.pixels = picture_.pixels;
    out.palette = picture_.palette;
    out.graphics = picture_.graphics;
    fresh_ = false;
    return true;
  }
  bool graphics() const { return graphics_.load(); }

 private:
  std::mutex mutex_;
  Scanout picture_;
  bool fresh_ = false;
  std::atomic<bool> graphics_{false};
};

// A key alone in this list is not passed to the machine as a key press.
bool isModifierOnly(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Saves the picture as the first free morvane-NNN.png in the current directory.
void saveScreenshot(const Scanout& picture) {
  // Names run from morvane-001.png to morvane-9999.png, and the first name that cannot be opened
  // for reading is used. If every name exists, nothing is saved and nothing is printed.
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "morvane-%03d.png", n);
    if (std::FILE* f = std::fopen(name, "rb")) {
      std::fclose(f);
      continue;
    }
    std::string error;
    // The picture is always written as 320 x 200.
    if (writeIndexedPng(name, picture.pixels.data(), 320, 200, picture.palette, error)) {
      std::fprintf(stderr, "morvane: screenshot saved as %s\n", name);
    } else {
      std::fprintf(stderr, "morvane: screenshot failed: %s\n", error.c_str());
    }
    return;
  }
}

class Window {
 public:
  // The window starts hidden, since setVisible shows it only in graphics mode. Its 960 x 720 size
  // is three times 320 x 240, the 4:3 shape of the picture.
  bool open(std::string& why) {
    window_ = SDL_CreateWindow("morvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      why = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // A renderer that waits for the monitor's refresh is tried first, then any renderer.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
      why = SDL_GetError();
      return false;
    }
    // The 320 x 200 ARGB texture is streaming because every changed picture is written into it
    // from the CPU.
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!picture_) {
      why = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    return true;
  }

  ~Window() {
    if (sharp_) SDL_DestroyTexture(sharp_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  void setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else {
      // Fullscreen is left before hiding.
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
      SDL_HideWindow(window_);
    }
    dirty_ = true;
  }
  bool visible() const { return visible_; }

  void toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
  }

  // The palette is expanded to 256 opaque ARGB words once, and then each pixel's index is looked
  // up in that table.
  void upload(const Scanout& s) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = 0xFF000000u | uint32_t(dacTo8Bit(s.palette[size_t(i) * 3])) << 16 |
                   uint32_t(dacTo8Bit(s.palette[size_t(i) * 3 + 1])) << 8 | dacTo8Bit(s.palette[size_t(i) * 3 + 2]);
    }
    void* pixels = nullptr;
    int pitch = 0;
    // If the texture cannot be locked, the picture is skipped and nothing is marked for redrawing.
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < 200; ++y) {
      // Rows are stepped by `pitch`, not 320 * 4, since the texture's rows may be longer.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < 320; ++x) row[x] = colours[s.pixels[size_t(y) * 320 + size_t(x)]];
    }
    SDL_UnlockTexture(picture_);
    dirty_ = true;
  }

  void markDirty() { dirty_ = true; }

  // Draws and presents when something changed; returns false when nothing was drawn.
  bool present() {
    if (!visible_ || !dirty_) return false;
    dirty_ = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // The largest 4:3 rectangle that fits, centred; the rest stays black.
    SDL_Rect dest;
    // For a 1920 x 1080 output, 5760 > 4320, so height limits the rectangle: 1440 x 1080 at x 240,
    // y 0.
    if (int64_t(w) * 3 > int64_t(h) * 4) {
      dest.h = h;
      dest.w = h * 4 / 3;
    } else {
      dest.w = w;
      dest.h = w * 3 / 4;
    }
    dest.x = (w - dest.w) / 2;
    dest.y = (h - dest.h) / 2;
    // Nearest scaling to whole multiples at least as large as the target, then smooth scaling down.
    const int kx = std::max(1, (dest.w + 319) / 320), ky = std::max(1, (dest.h + 199) / 200);
    // The intermediate texture is rebuilt only when a multiple changes, not on every present.
    if (!sharp_ || kx != sharpX_ || ky != sharpY_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320 * kx, 200 * ky);
      if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharpX_ = kx;
      sharpY_ = ky;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The sharp path works only when a render-target texture exists. Otherwise the picture is
    // scaled straight to `dest` with nearest sampling.
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      // The clear comes after switching back to the window so that the bars outside `dest` are
      // black.
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dest);
    } else {
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* sharp_ = nullptr;
  int sharpX_ = 0, sharpY_ = 0;
  bool visible_ = false;
  bool dirty_ = true;
};

}  // namespace

bool runInWindow(const MachineOptions& options, int argc, char** argv, int (*showMain)(int, char**), int& status,
                 std::string& why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The screensaver is kept off while the show runs.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Signals go to the show's thread, so that a read from the terminal there is interrupted:
  // every other thread, SDL's own included, is started with them blocked.
  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  sigaddset(&breakSignals, SIGINT);
  sigaddset(&breakSignals, SIGTERM);
  // The destructor unblocks the signals on every return from this function, early failures
  // included.
  struct SignalMask {
    sigset_t signals;
    ~SignalMask() { pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); }
  } blocked{breakSignals};
  // Signals are blocked before SDL starts its threads, so those threads inherit the mask. Only the
  // show's thread unblocks them.
  pthread_sigmask(SIG_BLOCK, &breakSignals, nullptr);

  // With SDL_VIDEODRIVER set, whatever driver it names is taken as the display, and the
  // environment checks below are skipped.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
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
    // The window and the machine live in this block, so both are destroyed before the video
    // subsystem is shut down below.
    auto window = std::make_unique<Window>();
    if (!window->open(why)) {
      window.reset();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    Machine machine(options, makeTimeBase(false), openHostSound);
    Mailbox mailbox;
    machine.addObserver(&mailbox);
    std::unique_ptr<FrameShots> shots;
    if (!options.shotTimesMs.empty()) {
      shots = std::make_unique<FrameShots>(options.shotsDir, options.shotTimesMs);
      machine.addObserver(shots.get());
    }
    installBreakSignals(&machine);

    std::atomic<bool> showDone{false};
    int showStatus = 0;
    // showDone is stored last, after showStatus, and the loop ends on it. The join then makes
    // showStatus safe to read.
    std::thread show([&] {
      pthread_sigmask(SIG_UNBLOCK, &breakSignals, nullptr);
      try {
        showStatus = showMain(argc, argv);
      } catch (const ProcessEnd& end) {
        showStatus = end.status;
      } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "morvane: internal error: %s\n", e.what());
        showStatus = 70;
      }
      showDone.store(true);
    });

    Scanout latest, incoming;
    bool haveLatest = false;
    while (!showDone.load()) {
      SDL_Event e;
      // A hidden window waits up to 20 ms for an event and a visible one 4 ms, so a shown picture
      // is presented soon after it arrives.
      bool event = SDL_WaitEventTimeout(&e, window->visible() ? 4 : 20) != 0;
      while (event) {
        switch (e.type) {
          case SDL_QUIT:
            machine.requestBreak();
            break;
          case SDL_WINDOWEVENT:
            // Closing the window asks the show to break like a quit does, and any window event
            // forces a redraw.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) machine.requestBreak();
            window->markDirty();
            break;
          case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // F11 or Alt+Enter toggles fullscreen, and key repeats are ignored.
            if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
              if (!e.key.repeat) window->toggleFullscreen();
            } else if (key == SDLK_F12) {
              // F12 saves the last picture uploaded, and does nothing before the first one.
              if (!e.key.repeat && haveLatest) saveScreenshot(latest);
            } else if (!isModifierOnly(key)) {
              machine.pressKey();
            }
            break;
          }
          default:
            break;
        }
        // Any events already queued are handled before drawing.
        event = SDL_PollEvent(&e) != 0;
      }
      // The window is shown only while the machine is in graphics mode.
      window->setVisible(mailbox.graphics());
      // Most refreshes show the picture of the one before; only a change is drawn again.
      if (mailbox.take(incoming) &&
          (!haveLatest || incoming.pixels != latest.pixels || incoming.palette != latest.palette)) {
        latest.pixels = incoming.pixels;
        latest.palette = incoming.palette;
        haveLatest = true;
        window->upload(latest);
      }
      // present draws only when something was uploaded or the window changed.
      window->present();
    }
    // The show's thread must end before the break handlers are removed and the machine finishes.
    show.join();
    removeBreakSignals();
    machine.finish();
    status = showStatus;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return true;
}
