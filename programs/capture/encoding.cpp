// ffmpeg command lines (see encoding.h). Every run asks for bit-exact output, so the same show
// gives the same file: no encoder version strings, no random container ids.
#include "programs/capture/encoding.h"

#include <cstdint>

std::vector<std::string> videoEncoderArgs(const CaptureOptions& options) {
  std::vector<std::string> args = {
      "-hide_banner", "-loglevel",
      "error",        "-y",
      "-f",           "rawvideo",
      "-pix_fmt",     "rgb24",
      "-s",           std::to_string(options.width()) + "x" + std::to_string(options.height()),
      "-framerate",   std::to_string(options.fps),
      "-i",           "pipe:0",
      "-an"};
  if (options.format == CaptureFormat::Mkv) {
    // FFV1 keeps RGB exactly (packed RGB with a padding byte, no colour conversion).
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-g", "1"});
  } else {
    // yuv420p: what every player takes. Low CRF, because sharp pixel edges cost bits. Above
    // 640x480 (--scale 3 and up) "medium" runs at half of real time on two cores; "superfast"
    // keeps ahead of it (1.3 times real time at 1280x960) at the same CRF, for a file about half
    // again as large. Per-frame PSNR against the lossless picture is the same (median 46-48 dB).
    const bool large = int64_t(options.width()) * options.height() > 640 * 480;
    args.insert(args.end(),
                {"-c:v", "libx264", "-preset", large ? "superfast" : "medium", "-crf", "16", "-pix_fmt", "yuv420p"});
  }
  args.insert(args.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "matroska"});
  return args;
}

std::vector<std::string> muxArgs(const CaptureOptions& options, const std::string& video, const std::string& sound,
                                 const std::string& chapters, const std::string& output) {
  // The chapters come from the third input only; the file's other metadata stays the video's.
  std::vector<std::string> args = {"-hide_banner", "-loglevel", "error",  "-nostdin",      "-y",
                                   "-i",           video,       "-i",     sound,           "-f",
                                   "ffmetadata",   "-i",        chapters, "-map_chapters", "2",
                                   "-map",         "0:v",       "-map",   "1:a",           "-c:v",
                                   "copy"};
  if (options.format == CaptureFormat::Mkv) {
    args.insert(args.end(), {"-c:a", "flac", "-f", "matroska"});
  } else {
    args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
  }
  args.insert(args.end(), {"-fflags", "+bitexact", "-flags:a", "+bitexact", output});
  return args;
}
