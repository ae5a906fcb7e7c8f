// The window: the main thread owns it, its events and the presentation; the show runs on its own
// thread. They share the newest scanned-out picture (a mailbox), the display mode and the
// machine's key and break flags. The picture is shown at 4:3, scaled sharp (nearest to an
// integer multiple, then smooth to fit), letterboxed: each new picture as it is scanned out, at
// the monitor's refresh where the renderer waits for it. With reduced flashing every refresh's
// picture goes through the flash limiter on the show's thread, and the window shows what it
// gives (8-bit colours instead of indices and a palette).
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flashing/flash_limiter.h"
#include "flashing/rgb_picture.h"
#include "hosts/native/break_signals.h"
#include "outputs/frame_shots.h"
#include "hosts/native/host_sound.h"
#include "platform/machine_core.h"
#include "outputs/output_file.h"
#include "outputs/png_writer.h"
#include "outputs/run_outputs.h"
#include "outputs/screenshot_name.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sharp_scaler.h"
#include "hosts/sdl/x_error_filter.h"
#include "platform/show_main.h"

namespace {

// The newest scanned-out picture that differs from the one before, for the presenting thread,
// which is woken by an event when there is one (most refreshes scan out the picture of the one
// before, and those wake nobody).
class Mailbox final : public ScanoutObserver {
 public:
  // `limiter`: reduced flashing, which sees every refresh; null for the show's own pictures.
  Mailbox(Uint32 wakeEvent, FlashLimiter* limiter) : wakeEvent_(wakeEvent), limiter_(limiter) {}
  void onScanout(const Scanout& scanout) override {
    const RgbPicture* limited = nullptr;
    if (limiter_) {
      scanoutToRgb(scanout, input_);
      limited = &limiter_->next(input_);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (scanout.graphics == picture_.graphics && scanout.pixels == picture_.pixels &&
          scanout.palette == picture_.palette && (!limited || *limited == shown_)) {
        return;
      }
      if (limited) shown_ = *limited;
      picture_.pixels = scanout.pixels;
      picture_.palette = scanout.palette;
      picture_.graphics = scanout.graphics;
      picture_.refresh = scanout.refresh;
      picture_.timeNs = scanout.timeNs;
      if (fresh_) {
        // The presenting thread is woken already, but did not take the picture before this one.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      fresh_ = true;
    }
    wake();
  }
  void onVideoMode(bool graphics) override {
    graphics_.store(graphics);
    wake();
  }
  // Copies the newest picture if there is one that was not taken yet; with reduced flashing also
  // what the limiter shows of it.
  bool take(Scanout& out, RgbPicture& shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    if (limiter_) shown = shown_;
    out.pixels = picture_.pixels;
    out.palette = picture_.palette;
    out.graphics = picture_.graphics;
    out.refresh = picture_.refresh;
    out.timeNs = picture_.timeNs;
    fresh_ = false;
    return true;
  }
  bool viewer() const override { return true; }
  bool graphics() const { return graphics_.load(); }
  // New pictures replaced before the presenting thread took them.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  // Ends the presenting thread's wait for events.
  void wake() {
    if (wakeEvent_ == Uint32(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  const Uint32 wakeEvent_;
  FlashLimiter* const limiter_;
  RgbPicture input_{};  // the show thread's own
  std::mutex mutex_;
  Scanout picture_;
  RgbPicture shown_{};
  bool fresh_ = false;
  std::atomic<bool> graphics_{false};
  std::atomic<uint64_t> dropped_{0};
};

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
  const std::string name = freeScreenshotName();
  if (name.empty()) {
    std::fprintf(stderr, "morvane: screenshot failed: morvane-001.png to morvane-9999.png are all taken\n");
    return;
  }
  std::string error;
  if (writeIndexedPng(name, picture.pixels.data(), 320, 200, picture.palette, error)) {
    std::fprintf(stderr, "morvane: screenshot saved as %s\n", name.c_str());
  } else {
    std::fprintf(stderr, "morvane: screenshot failed: %s\n", error.c_str());
  }
}

// True when the renderer draws with the processor: SDL's own software renderer, or OpenGL
// through a software rasterizer (Mesa's llvmpipe, softpipe or swrast, as in virtual machines,
// remote desktops and machines without a GPU driver). `name` says which renderer it is.
bool drawsOnTheProcessor(SDL_Renderer* renderer, std::string& name) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  name = info.name ? info.name : "";
  if ((info.flags & SDL_RENDERER_SOFTWARE) || name == "software") return true;
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* gl = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!gl) return false;
  std::string lower = reinterpret_cast<const char*>(gl);
  name += " (" + lower + ")";
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"}) {
    if (lower.find(software) != std::string::npos) return true;
  }
  return false;
}

// The largest 4:3 rectangle that fits in w x h, centred; the rest stays black.
SDL_Rect pictureRect(int w, int h) {
  SDL_Rect dest;
  if (int64_t(w) * 3 > int64_t(h) * 4) {
    dest.h = h;
    dest.w = h * 4 / 3;
  } else {
    dest.w = w;
    dest.h = w * 3 / 4;
  }
  dest.x = (w - dest.w) / 2;
  dest.y = (h - dest.h) / 2;
  return dest;
}

bool is8888(const SDL_PixelFormat* format) {
  return SDL_PIXELTYPE(format->format) == SDL_PIXELTYPE_PACKED32 &&
         SDL_PIXELLAYOUT(format->format) == SDL_PACKEDLAYOUT_8888;
}

// The window and how its picture is drawn. Where OpenGL runs on a GPU, SDL's renderer draws it
// in two passes (nearest to a whole multiple into a texture, then linear to fit) and presents at
// the display's refresh. Where it is a software rasterizer, those passes and the present cost
// the processor ten times what the picture is worth; there the processor scales the picture
// itself in one pass into the window's own framebuffer (shared memory with the X server) and
// sends only the rows that changed. MORVANE_PRESENT=gpu or =cpu chooses instead.
class Window {
 public:
  bool open(std::string& why) {
    const char* choice = std::getenv("MORVANE_PRESENT");
    const std::string forced = choice ? choice : "";
    if (!create(why)) return false;
    if (forced != "cpu") {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
      std::string name;
      if (renderer_ && (forced == "gpu" || !drawsOnTheProcessor(renderer_, name))) {
        description_ = "gpu: " + name;
        return openTextures(why);
      }
      if (!renderer_ && forced == "gpu") {
        why = SDL_GetError();
        return false;
      }
      // A window that had a renderer keeps its OpenGL surface; the framebuffer wants a plain one.
      if (renderer_) SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      if (!create(why)) return false;
      description_ = "cpu: instead of " + name;
    } else {
      description_ = "cpu: chosen";
    }
    // The window's framebuffer as the video driver has it (X11: shared memory), not a texture
    // of yet another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_)) return true;
    why = SDL_GetError();
    if (forced == "cpu") return false;
    // No framebuffer (a video driver without one): the renderer after all, on a new window.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (!create(why)) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
      why = SDL_GetError();
      return false;
    }
    description_ = "gpu: no framebuffer for the processor's picture";
    return openTextures(why);
  }

  ~Window() {
    if (staging_) SDL_FreeSurface(staging_);
    if (sharp_) SDL_DestroyTexture(sharp_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  const std::string& description() const { return description_; }

  void setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else {
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
      SDL_HideWindow(window_);
    }
    markDirty();
  }
  bool visible() const { return visible_; }

  void toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    markDirty();
  }

  // The show's picture, or with `limited` what reduced flashing shows of it.
  void upload(const Scanout& s, const RgbPicture* limited) {
    pixels_ = s.pixels;
    palette_ = s.palette;
    fresh_ = true;
    limited_ = limited != nullptr;
    if (limited) {
      if (renderer_) {
        uploadLimited(*limited);
      } else {
        for (size_t i = 0; i < size_t(picturePixels); ++i) {
          limitedPixels_[i] = uint32_t((*limited)[i * 3]) << 16 | uint32_t((*limited)[i * 3 + 1]) << 8 | (*limited)[i * 3 + 2];
        }
      }
      return;
    }
    if (!renderer_) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = 0xFF000000u | uint32_t(dacTo8Bit(s.palette[size_t(i) * 3])) << 16 |
                   uint32_t(dacTo8Bit(s.palette[size_t(i) * 3 + 1])) << 8 | dacTo8Bit(s.palette[size_t(i) * 3 + 2]);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < 200; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < 320; ++x) row[x] = colours[s.pixels[size_t(y) * 320 + size_t(x)]];
    }
    SDL_UnlockTexture(picture_);
  }

  void uploadLimited(const RgbPicture& picture) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < 200; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* source = &picture[size_t(y) * 320 * 3];
      for (int x = 0; x < 320; ++x) {
        row[x] = 0xFF000000u | uint32_t(source[x * 3]) << 16 | uint32_t(source[x * 3 + 1]) << 8 | source[x * 3 + 2];
      }
    }
    SDL_UnlockTexture(picture_);
  }

  // The window was shown, exposed, resized or changed mode: everything is drawn again.
  void markDirty() { whole_ = true; }

  // Draws and presents what changed; returns false when nothing was drawn.
  bool present() {
    if (!visible_ || (!fresh_ && !whole_)) return false;
    const bool drawn = renderer_ ? presentWithRenderer() : presentFromProcessor();
    fresh_ = false;
    whole_ = false;
    return drawn;
  }

 private:
  bool create(std::string& why) {
    window_ = SDL_CreateWindow("morvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      why = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    return true;
  }

  bool openTextures(std::string& why) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!picture_) {
      why = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    return true;
  }

  bool presentWithRenderer() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect dest = pictureRect(w, h);
    // Nearest scaling to whole multiples at least as large as the target, then smooth scaling down.
    const int kx = std::max(1, (dest.w + 319) / 320), ky = std::max(1, (dest.h + 199) / 200);
    if (!sharp_ || kx != sharpX_ || ky != sharpY_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320 * kx, 200 * ky);
      if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharpX_ = kx;
      sharpY_ = ky;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dest);
    } else {
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

  bool presentFromProcessor() {
    // A new framebuffer after every change of size.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
      surface_ = surface;
      surfaceW_ = surface->w;
      surfaceH_ = surface->h;
      whole_ = true;
    }
    // A framebuffer of another layout (16-bit, 10-bit channels) gets the picture through a
    // 32-bit one and SDL's conversion.
    SDL_Surface* target = surface;
    if (!is8888(surface->format)) {
      if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
        if (staging_) SDL_FreeSurface(staging_);
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!staging_) return false;
      }
      target = staging_;
    }
    const SDL_Rect dest = pictureRect(surface->w, surface->h);
    if (whole_) {
      SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
      if (scaler_.width() != dest.w || scaler_.height() != dest.h) scaler_.resize(dest.w, dest.h);
      scaler_.invalidate();
    }
    uint32_t colours[256];
    for (size_t i = 0; i < 256; ++i) {
      colours[i] = SDL_MapRGB(target->format, dacTo8Bit(palette_[i * 3]), dacTo8Bit(palette_[i * 3 + 1]),
                              dacTo8Bit(palette_[i * 3 + 2]));
    }
    auto* origin = static_cast<uint8_t*>(target->pixels) + dest.y * target->pitch + dest.x * 4;
    SharpScaler::Rows rows;
    if (limited_) {
      // The limiter's colours in the framebuffer's layout.
      mapped_.resize(limitedPixels_.size());
      for (size_t i = 0; i < mapped_.size(); ++i) {
        const uint32_t c = limitedPixels_[i];
        mapped_[i] = SDL_MapRGB(target->format, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      }
      rows = scaler_.draw(mapped_.data(), origin, target->pitch);
    } else {
      rows = scaler_.draw(pixels_.data(), colours, origin, target->pitch);
    }
    SDL_Rect changed = whole_ ? SDL_Rect{0, 0, surface->w, surface->h}
                              : SDL_Rect{dest.x, dest.y + rows.first, dest.w, rows.end - rows.first};
    if (changed.h <= 0) return false;
    if (target != surface) SDL_BlitSurface(staging_, &changed, surface, &changed);
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    return true;
  }

  SDL_Window* window_ = nullptr;
  std::string description_;
  bool visible_ = false;
  bool whole_ = true;   // draw and send everything
  bool fresh_ = false;  // a new picture to draw
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> palette_{};
  bool limited_ = false;                    // reduced flashing: limitedPixels_ is the picture
  std::vector<uint32_t> limitedPixels_ = std::vector<uint32_t>(size_t(picturePixels));  // 0xRRGGBB
  std::vector<uint32_t> mapped_;
  // Drawn by SDL's renderer (a GPU):
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* sharp_ = nullptr;
  int sharpX_ = 0, sharpY_ = 0;
  // Drawn by the processor into the window's framebuffer:
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  SDL_Surface* staging_ = nullptr;
  SharpScaler scaler_;
};

}  // namespace

bool runInWindow(const MachineOptions& options, int argc, char** argv, int (*showMain)(int, char**), int& status,
                 std::string& why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Signals go to the show's thread, so that a read from the terminal there is interrupted:
  // every other thread, SDL's own included, is started with them blocked.
  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  addBreakSignals(breakSignals);
  struct SignalMask {
    sigset_t signals;
    ~SignalMask() { pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); }
  } blocked{breakSignals};
  pthread_sigmask(SIG_BLOCK, &breakSignals, nullptr);

  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // In place before SDL's video starts: SDL keeps the handler it finds then and puts it back
  // before it closes its connections to the X server at the end, which is when the errors of
  // the last wake-ups are read. Harmless on any other driver, since only Xlib calls it.
  XErrorFilter xErrors;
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
    auto window = std::make_unique<Window>();
    if (!window->open(why)) {
      window.reset();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    Machine machine(options, makeTimeBase(false), openHostSound);
    std::unique_ptr<FlashLimiter> limiter;
    if (options.flashing == Flashing::Reduced) limiter = std::make_unique<FlashLimiter>();
    Mailbox mailbox(SDL_RegisterEvents(1), limiter.get());
    machine.addObserver(&mailbox);
    std::unique_ptr<FrameShots> shots;
    if (!options.shotTimesMs.empty()) {
      shots = std::make_unique<FrameShots>(options.shotsDir, options.shotTimesMs);
      machine.addObserver(shots.get());
    }
    installBreakSignals(&machine);

    std::atomic<bool> showDone{false};
    int showStatus = 0;
    // MORVANE_PRESENT_LOG=FILE: how the picture is drawn, then one line per present: machine
    // time (ns), the refresh whose picture it shows, the new pictures dropped so far (replaced
    // by a newer one before they were taken; bench/live_window.sh reads it) and the host's
    // monotonic clock (ns; bench/start_at.sh reads it). Written aside and put in place at the
    // end, as the trace is, line by line, so that a reader of the file written aside sees each
    // present as it happens; one that cannot be written is said in one line and the run ends
    // with status 1.
    OutputFile presentLog;
    std::string presentLogPath;
    const auto presentLogFailed = [&](const std::string& reason) {
      presentLog.discard();
      reportOutputFailure("cannot write the present log " + presentLogPath + ": " + reason);
    };
    const auto logPresent = [&](const std::string& line) {
      if (presentLog.isOpen() && !(presentLog.write(line.data(), line.size()) && presentLog.flush())) {
        presentLogFailed(std::strerror(presentLog.failure()));
      }
    };
    if (const char* path = std::getenv("MORVANE_PRESENT_LOG"); path && *path) {
      presentLogPath = path;
      std::string reason;
      if (presentLog.open(presentLogPath, reason)) {
        logPresent("# " + window->description() + "\n");
      } else {
        reportOutputFailure("cannot write the present log " + presentLogPath + ": " + reason);
      }
    }
    std::thread show([&] {
      pthread_setname_np(pthread_self(), "morvane-show");
      // The show's waits are many and short (a 20 ms pause after each of 1200 scroller frames)
      // and each is measured from its start: the default timer slack of 50 us on every one of
      // them would stretch its parts against the music.
      prctl(PR_SET_TIMERSLACK, 1000UL);
      pthread_sigmask(SIG_UNBLOCK, &breakSignals, nullptr);
      showStatus = morvane_run_show_main(argc, argv, showMain);
      showDone.store(true);
      mailbox.wake();
    });

    Scanout latest;
    auto limited = std::make_unique<RgbPicture>();
    bool haveLatest = false;
    while (!showDone.load()) {
      // Woken by the window system, a new picture, a change of video mode or the show's end; the
      // timeout is only a safety net.
      SDL_Event e;
      bool event = SDL_WaitEventTimeout(&e, 250) != 0;
      while (event) {
        switch (e.type) {
          case SDL_QUIT:
            machine.requestBreak();
            break;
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
          default:
            break;
        }
        event = SDL_PollEvent(&e) != 0;
      }
      if (mailbox.take(latest, *limited)) {
        haveLatest = true;
        window->upload(latest, limiter ? limited.get() : nullptr);
      }
      // Shown with its first picture of the graphics mode, never blank before it: a run that
      // starts later in the show opens the window on the picture of that moment.
      window->setVisible(mailbox.graphics() && latest.graphics);
      if (window->present() && presentLog.isOpen()) {
        const auto host = std::chrono::steady_clock::now().time_since_epoch();
        logPresent(std::to_string(machine.nowNs()) + " " + std::to_string(latest.refresh) + " " +
                   std::to_string(mailbox.dropped()) + " " +
                   std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(host).count()) + "\n");
      }
    }
    if (std::string reason; presentLog.isOpen() && !presentLog.commit(reason)) presentLogFailed(reason);
    show.join();
    removeBreakSignals();
    machine.finish();
    status = showStatus;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return true;
}
