// The window's drawing paths and screenshots (see window_presenter.h).
#include "hosts/sdl/window_presenter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hosts/sdl/window_scale.h"
#include "outputs/png_writer.h"
#include "outputs/run_outputs.h"
#include "outputs/screenshot_name.h"

void saveScreenshot(const Scanout& picture) {
  std::string name = freeScreenshotName();
  // Said with its folder, which the viewer of a window started from a menu does not know.
  std::error_code noFolder;
  const std::filesystem::path folder = std::filesystem::current_path(noFolder);
  if (!name.empty() && !noFolder) name = (folder / name).string();
  if (name.empty()) {
    reportOutputFailure("screenshot failed: morvane-001.png to morvane-9999.png are all taken");
    return;
  }
  std::string error;
  if (writeIndexedPng(name, picture.pixels.data(), 320, 200, picture.palette, error)) {
    std::fprintf(stderr, "morvane: screenshot saved as %s\n", name.c_str());
  } else {
    // A picture the viewer asked for and did not get is a failed output: the show plays on, and
    // the run ends with status 1.
    reportOutputFailure("screenshot failed: " + error);
  }
}

namespace {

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

}  // namespace

bool WindowPresenter::open(std::string& why) {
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

WindowPresenter::~WindowPresenter() {
  if (staging_) SDL_FreeSurface(staging_);
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void WindowPresenter::setVisible(bool visible) {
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

void WindowPresenter::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  markDirty();
}

void WindowPresenter::upload(const Scanout& s, const RgbPicture* limited) {
  pixels_ = s.pixels;
  palette_ = s.palette;
  fresh_ = true;
  limited_ = limited != nullptr;
  if (limited) {
    if (renderer_) {
      uploadLimited(*limited);
    } else {
      for (size_t i = 0; i < size_t(picturePixels); ++i) {
        limitedPixels_[i] = uint32_t((*limited)[i * 3]) << 16 | uint32_t((*limited)[i * 3 + 1]) << 8 |
                            (*limited)[i * 3 + 2];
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

void WindowPresenter::uploadLimited(const RgbPicture& picture) {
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

bool WindowPresenter::present() {
  if (!visible_ || (!fresh_ && !whole_)) return false;
  const bool drawn = renderer_ ? presentWithRenderer() : presentFromProcessor();
  fresh_ = false;
  whole_ = false;
  return drawn;
}

bool WindowPresenter::create(std::string& why) {
  window_ = SDL_CreateWindow("morvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    why = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  sizeForDisplay(window_);
  return true;
}

bool WindowPresenter::openTextures(std::string& why) {
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!picture_) {
    why = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  return true;
}

bool WindowPresenter::presentWithRenderer() {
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

bool WindowPresenter::presentFromProcessor() {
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
