// The capture's frame outputs (see video_sinks.h).
#include "tools/capture/video_sinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/png_writer.h"

namespace {

// Turns each indexed frame into RGB through the scaler and pipes it to an ffmpeg child. After the
// first failed write, it refuses all later frames.
class EncoderSink final : public VideoSink {
 public:
  EncoderSink(const FrameScaler& scaler, std::string file) : scaler_(scaler), file_(std::move(file)) {}
  bool start(const std::string& ffmpeg, const std::vector<std::string>& args, std::string& error) {
    return process_.start(ffmpeg, args, true, error);
  }
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette) override {
    if (failed_) return false;
    scaler_.rgb(pixels, palette, buffer_);
    failed_ = !process_.write(buffer_.data(), buffer_.size());
    return !failed_;
  }
  // process_.finish runs first, so ffmpeg is always waited for. An earlier failed write still
  // makes the result false even when ffmpeg exited with 0.
  bool finish(std::string& error) override { return process_.finish(error) && !failed_; }
  // Waits for ffmpeg and drops its error, then deletes the partly encoded file. A failed removal
  // is ignored through ec.
  void discard() override {
    std::string ignored;
    process_.finish(ignored);
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }

 private:
  const FrameScaler& scaler_;
  std::string file_;
  FfmpegProcess process_;
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};

// Owns fd_: the destructor closes it unless finish() or discard() has already set it to -1.
class RawSink final : public VideoSink {
 public:
  RawSink(const FrameScaler& scaler, std::string file, int fd) : scaler_(scaler), file_(std::move(file)), fd_(fd) {}
  ~RawSink() override {
    if (fd_ >= 0) close(fd_);
  }
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette) override {
    if (!error_.empty()) return false;
    scaler_.rgb(pixels, palette, buffer_);
    const uint8_t* p = buffer_.data();
    size_t left = buffer_.size();
    // Loops over short writes and retries on EINTR. A write of zero bytes is reported as ENOSPC.
    // The first error is kept in error_, and every later frame returns false at once.
    while (left > 0) {
      const ssize_t n = write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = "cannot write " + file_ + ": " + std::strerror(n < 0 ? errno : ENOSPC);
        return false;
      }
      p += n;
      left -= size_t(n);
    }
    return true;
  }
  bool finish(std::string& error) override {
    // close() can report a deferred write error. It is recorded only when nothing failed earlier,
    // so the first reason wins.
    if (fd_ >= 0 && close(fd_) != 0 && error_.empty()) error_ = "cannot complete " + file_ + ": " + std::strerror(errno);
    fd_ = -1;
    error = error_;
    return error_.empty();
  }
  void discard() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    std::error_code ec;
    // Removes only a regular file, so a device given as the output, such as /dev/null, is left
    // alone.
    if (std::filesystem::is_regular_file(file_, ec)) std::filesystem::remove(file_, ec);
  }

 private:
  const FrameScaler& scaler_;
  std::string file_;
  int fd_;
  std::vector<uint8_t> buffer_;
  std::string error_;
};

// Writes each frame as the next numbered indexed PNG. count_ advances only after a successful
// write.
class PngSink final : public VideoSink {
 public:
  PngSink(const FrameScaler& scaler, std::string dir) : scaler_(scaler), dir_(std::move(dir)) {}
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette) override {
    if (!error_.empty()) return false;
    scaler_.indexed(pixels, buffer_);
    if (!writeIndexedPng(path(count_), buffer_.data(), scaler_.width(), scaler_.height(), palette, error_)) return false;
    ++count_;
    return true;
  }
  bool finish(std::string& error) override {
    error = error_;
    return error_.empty();
  }
  void discard() override {
    std::error_code ec;
    // The loop includes count_, so the file of the frame whose write failed is removed as well.
    // Files that don't exist only set ec.
    for (uint64_t i = 0; i <= count_; ++i) std::filesystem::remove(path(i), ec);
  }

 private:
  std::string path(uint64_t index) const {
    char name[32];
    // The index is zero-padded to six digits, e.g. 42 gives "/000042.png". Larger indices just
    // grow wider, and 32 bytes hold any 64-bit value.
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(index));
    return dir_ + name;
  }
  const FrameScaler& scaler_;
  std::string dir_;
  std::vector<uint8_t> buffer_;
  uint64_t count_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<VideoSink> makeEncoderSink(const std::string& ffmpeg, std::vector<std::string> args,
                                           const std::string& file, const FrameScaler& scaler, std::string& error) {
  auto sink = std::make_unique<EncoderSink>(scaler, file);
  // The output file becomes ffmpeg's last argument, after the caller's options.
  args.push_back(file);
  // On a failed start, error holds the reason and the half-built sink is freed.
  if (!sink->start(ffmpeg, args, error)) return nullptr;
  return sink;
}

std::unique_ptr<VideoSink> makeRawSink(const std::string& file, const FrameScaler& scaler, std::string& error) {
  // O_TRUNC empties an existing file. 0644 is the mode before the umask.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + file + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<RawSink>(scaler, file, fd);
}

// The directory is neither checked nor created here.
std::unique_ptr<VideoSink> makePngSink(const std::string& dir, const FrameScaler& scaler) {
  return std::make_unique<PngSink>(scaler, dir);
}
