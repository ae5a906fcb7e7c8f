// The capture's frame outputs (see video_sinks.h).
#include "programs/capture/video_sinks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "outputs/output_file.h"
#include "outputs/png_writer.h"

namespace {

// Converts each frame to RGB24 in buffer_ and pipes it to ffmpeg. Once a write fails, failed_
// makes every later frame return false without writing.
class EncoderSink final : public VideoSink {
 public:
  EncoderSink(const FrameScaler& scaler, std::string file) : scaler_(scaler), file_(std::move(file)) {}
  bool start(const std::string& ffmpeg, const std::vector<std::string>& args, std::string& error) {
    return process_.start(ffmpeg, args, true, error);
  }
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, const RgbPicture* limited) override {
    if (failed_) return false;
    // A reduced-flashing picture replaces the indexed pixels and palette.
    limited ? scaler_.rgb(*limited, buffer_) : scaler_.rgb(pixels, palette, buffer_);
    failed_ = !process_.write(buffer_.data(), buffer_.size());
    return !failed_;
  }
  // process_.finish runs first, so ffmpeg is finished even after a failed write; the result is
  // false if either step failed.
  bool finish(std::string& error) override { return process_.finish(error) && !failed_; }
  void discard() override {
    process_.stop();
    std::error_code ec;
    // The error_code is ignored, so a file ffmpeg never created is no failure.
    std::filesystem::remove(file_, ec);
  }

 private:
  // A reference: the scaler must outlive the sink.
  const FrameScaler& scaler_;
  std::string file_;
  FfmpegProcess process_;
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};

// Written aside and renamed over the output at the end, or straight into a device.
class RawSink final : public VideoSink {
 public:
  RawSink(const FrameScaler& scaler, std::string file) : scaler_(scaler), file_(std::move(file)) {}
  bool open(std::string& error) {
    std::string reason;
    if (output_.open(file_, reason)) return true;
    error = "cannot write " + file_ + ": " + reason;
    return false;
  }
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, const RgbPicture* limited) override {
    // After the first write error, frames are refused and error_ keeps that first reason.
    if (!error_.empty()) return false;
    limited ? scaler_.rgb(*limited, buffer_) : scaler_.rgb(pixels, palette, buffer_);
    if (output_.write(buffer_.data(), buffer_.size())) return true;
    error_ = "cannot write " + file_ + ": " + output_.failureReason();
    return false;
  }
  bool finish(std::string& error) override {
    std::string reason;
    // Commits only after error-free writing; the reason reaches the caller through `error`.
    if (error_.empty() && !output_.commit(reason)) error_ = "cannot write " + file_ + ": " + reason;
    error = error_;
    return error_.empty();
  }
  void discard() override { output_.discard(); }

 private:
  const FrameScaler& scaler_;
  std::string file_;
  OutputFile output_;
  std::vector<uint8_t> buffer_;
  std::string error_;
};

// Frames go into a folder of their own (`staging`) and are named after the folder they are for,
// where the capture moves them when it is complete.
class PngSink final : public VideoSink {
 public:
  PngSink(const FrameScaler& scaler, std::string dir, std::string staging)
      : scaler_(scaler), dir_(std::move(dir)), staging_(std::move(staging)) {}
  bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, const RgbPicture* limited) override {
    if (!error_.empty()) return false;
    // Names come from count_, which advances only after a successful write, so the files are
    // numbered without gaps from 000000.
    const std::string name = frameName(count_);
    const std::string path = joinPath(staging_, name);
    bool written = false;
    if (limited) {
      scaler_.rgb(*limited, buffer_);
      written = writeRgbPng(path, buffer_.data(), scaler_.width(), scaler_.height(), error_);
    } else {
      scaler_.indexed(pixels, buffer_);
      written = writeIndexedPng(path, buffer_.data(), scaler_.width(), scaler_.height(), palette, error_);
    }
    if (!written) {
      // The reason, under the name the frame was to have.
      const std::string prefix = "cannot write " + path + ": ";
      // The writer's message names the staging path; its "cannot write <path>: " prefix is swapped
      // for the path in dir_, and a message without that prefix is kept whole after the new one.
      error_ = "cannot write " + joinPath(dir_, name) + ": " +
               (error_.compare(0, prefix.size(), prefix) == 0 ? error_.substr(prefix.size()) : error_);
      return false;
    }
    ++count_;
    return true;
  }
  bool finish(std::string& error) override {
    error = error_;
    return error_.empty();
  }
  // Nothing to remove here: the frames sit in the staging folder, which the capture handles.
  void discard() override {}

 private:
  static std::string frameName(uint64_t index) {
    char name[32];
    // Six zero-padded digits keep names in order when sorted; indexes past 999999 give longer
    // names.
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(index));
    return name;
  }
  const FrameScaler& scaler_;
  std::string dir_, staging_;
  std::vector<uint8_t> buffer_;
  uint64_t count_ = 0;
  std::string error_;
};

}  // namespace

// `args` is taken by value so the output file can be appended as ffmpeg's last argument; a failed
// start returns nullptr with the reason from process_.start.
std::unique_ptr<VideoSink> makeEncoderSink(const std::string& ffmpeg, std::vector<std::string> args,
                                           const std::string& file, const FrameScaler& scaler, std::string& error) {
  auto sink = std::make_unique<EncoderSink>(scaler, file);
  args.push_back(file);
  if (!sink->start(ffmpeg, args, error)) return nullptr;
  return sink;
}

// Returns nullptr with `error` naming the file when it cannot be opened.
std::unique_ptr<VideoSink> makeRawSink(const std::string& file, const FrameScaler& scaler, std::string& error) {
  auto sink = std::make_unique<RawSink>(scaler, file);
  if (!sink->open(error)) return nullptr;
  return sink;
}

// Nothing is opened until the first frame, so creating this sink cannot fail.
std::unique_ptr<VideoSink> makePngSink(const std::string& dir, const std::string& staging, const FrameScaler& scaler) {
  return std::make_unique<PngSink>(scaler, dir, staging);
}
