// The window and how its picture is drawn: at 4:3, scaled sharp (nearest to an integer multiple,
// then smooth to fit), letterboxed, by SDL's renderer on a GPU or by the processor into the
// window's own framebuffer where OpenGL is a software rasterizer; and the screenshots of F12.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "flashing/rgb_picture.h"
#include "hosts/sdl/sharp_scaler.h"
#include "platform/host.h"

// The window and how its picture is drawn. Where OpenGL runs on a GPU, SDL's renderer draws it
// in two passes (nearest to a whole multiple into a texture, then linear to fit) and presents at
// the display's refresh. Where it is a software rasterizer, those passes and the present cost
// the processor ten times what the picture is worth; there the processor scales the picture
// itself in one pass into the window's own framebuffer (shared memory with the X server) and
// sends only the rows that changed. MORVANE_PRESENT=gpu or =cpu chooses instead.
class WindowPresenter {
 public:
  WindowPresenter() = default;
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Opens the window, hidden; false with the reason in `why`.
  bool open(std::string& why);
  const std::string& description() const { return description_; }
  SDL_Window* window() const { return window_; }

  void setVisible(bool visible);
  bool visible() const { return visible_; }

  void toggleFullscreen();

  // The show's picture, or with `limited` what reduced flashing shows of it.
  void upload(const Scanout& s, const RgbPicture* limited);

  // The window was shown, exposed, resized or changed mode: everything is drawn again.
  void markDirty() { whole_ = true; }

  // Draws and presents what changed; returns false when nothing was drawn.
  bool present();

 private:
  void uploadLimited(const RgbPicture& picture);
  bool create(std::string& why);
  bool openTextures(std::string& why);
  bool presentWithRenderer();
  bool presentFromProcessor();

  SDL_Window* window_ = nullptr;
  std::string description_;
  bool visible_ = false;
  bool whole_ = true;   // draw and send everything
  bool fresh_ = false;  // a new picture to draw
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> palette_{};
  bool limited_ = false;  // reduced flashing: limitedPixels_ is the picture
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

// Saves the picture as the first free morvane-NNN.png in the current directory.
void saveScreenshot(const Scanout& picture);
