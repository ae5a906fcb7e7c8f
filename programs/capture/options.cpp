// Command line of morvane-capture. The format follows the output's name: .mp4, .mkv, or a folder
// (a path ending in '/' or an existing folder) of PNG frames and a WAV file.
#include "programs/capture/options.h"

#include <cstdint>
#include <filesystem>

#include "music/sound_settings.h"
#include "platform/decimal.h"
#include "platform/show_moment.h"
#include "platform/show_parts.h"

// The help text; every option it lists has its own branch in parseCaptureOptions below, and the
// value ranges it gives (1..8 for --scale, 1..70 for --fps) are the bounds those branches check.
const char* const captureUsage =
    "usage: morvane-capture [options] OUTPUT\n"
    "Renders the show in virtual time into a video with its sound.\n"
    "  OUTPUT              name.mp4 (H.264 + AAC), name.mkv (lossless FFV1 + FLAC),\n"
    "                      or a folder (ending in / or existing): PNG frames and morvane.wav\n"
    "  --scale N           integer upscale, 1..8 (default 1)\n"
    "  --square-pixels     keep 320x200 proportions (default: 4:3, 320x240 per scale step)\n"
    "  --fps N             frames per second, 1..70 (default 70, one frame per refresh)\n"
    "  --from S, --to S    span of show time in seconds, M:SS or a part's name such as\n"
    "                      torus (default: the whole show)\n"
    "  --chapters FILE     write the capture's chapters, one part of the show each, as\n"
    "                      m:ss Name lines (.mp4 and .mkv carry them anyway)\n"
    "  --sound SETTINGS    device=...,rate=HZ,mode=MODE as MORVANE_SOUND takes them\n"
    "                      (the environment's MORVANE_SOUND is not used)\n"
    "  --raw-video         write raw RGB24 frames to OUTPUT (a file or /dev/null), no sound\n"
    "  --flashing MODE     full (default) or reduced: no second with more than 3 flashes\n"
    "                      or a red flash (PNG frames are then RGB)\n"
    "  -h, --help          this text\n";

namespace {

// Checks the upper bound through parseDecimal's limit and the lower bound here, so "0" for --scale
// (1..8) gives v = 0 < 1 and fails, as does any text parseDecimal rejects.
bool parseInt(const std::string& text, long lo, long hi, long& out) {
  uint64_t v = 0;
  if (!parseDecimal(text, uint64_t(hi), v) || v < uint64_t(lo)) return false;
  out = long(v);
  return true;
}

// The size test comes first so the start position s.size() - tail.size() cannot wrap: "a" against
// ".mp4" is false without calling compare.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Resets `options` first, so a reused struct keeps nothing from an earlier parse. The format is
// only chosen after the loop, once every argument is known.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& error) {
  options = CaptureOptions{};
  bool raw = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as this option's value and moves i past it, so the loop never reads
    // that value as an option or output; a value starting with '-' is taken as it is.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long n = 0;
    // Returns at once without reading the rest or requiring an output, so "--help --bogus"
    // succeeds.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return true;
    } else if (arg == "--scale") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, 8, n)) {
        error = "--scale must be a whole number from 1 to 8 (got \"" + v + "\")";
        return false;
      }
      options.scale = int(n);
    } else if (arg == "--fps") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, 70, n)) {
        error = "--fps must be a whole number from 1 to 70 (got \"" + v + "\")";
        return false;
      }
      options.fps = int(n);
    } else if (arg == "--from" || arg == "--to") {
      if (!value(v)) return false;
      int64_t ns = 0;
      if (!parseShowMoment(v, ns)) {
        error = arg +
                " must be a number of seconds such as 12.5, M:SS such as 1:05, or a part's name: " + showPartNames() +
                " (got \"" + v + "\")";
        return false;
      }
      (arg == "--from" ? options.fromNs : options.toNs) = ns;
    } else if (arg == "--chapters") {
      // Read straight into the field; an explicit empty argument is rejected.
      if (!value(options.chaptersFile)) return false;
      if (options.chaptersFile.empty()) {
        error = "--chapters needs a file name";
        return false;
      }
    } else if (arg == "--square-pixels") {
      options.squarePixels = true;
    } else if (arg == "--raw-video") {
      // Only remembered here; it overrides the output's extension when the format is chosen below.
      raw = true;
    } else if (arg == "--flashing") {
      // parseFlashing writes its own message into `error` on failure.
      if (!value(v) || !parseFlashing("--flashing", v, options.flashing, error)) return false;
    } else if (arg == "--sound") {
      if (!value(v)) return false;
      // Parsed only to reject bad settings now; the text itself is kept and the parsed result is
      // dropped.
      SoundSettings settings;
      if (!parseSoundSettings(v, settings, error)) return false;
      options.sound = v;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg + " (see --help)";
      return false;
    } else if (!options.output.empty()) {
      error = "one output only (got \"" + options.output + "\" and \"" + arg + "\")";
      return false;
    } else {
      options.output = arg;
    }
  }
  if (options.output.empty()) {
    error = "no output given (for instance morvane.mp4; see --help)";
    return false;
  }
  // toNs of -1 means the end of the show, so the order is only checked when --to was given; --to 0
  // with the default --from 0 fails, since 0 <= 0.
  if (options.toNs >= 0 && options.toNs <= options.fromNs) {
    error = "--to must be later than --from";
    return false;
  }
  // With an error_code, is_directory does not throw; a path it cannot examine counts as no folder
  // and goes on to the extension tests.
  std::error_code ec;
  // Order matters: --raw-video beats any name, and a trailing '/' or an existing folder beats the
  // extension, so an existing folder called "x.mp4" is written as PNG frames.
  if (raw) {
    options.format = CaptureFormat::RawVideo;
  } else if (endsWith(options.output, "/") || std::filesystem::is_directory(options.output, ec)) {
    options.format = CaptureFormat::PngFolder;
  } else if (endsWith(options.output, ".mp4")) {
    options.format = CaptureFormat::Mp4;
  } else if (endsWith(options.output, ".mkv")) {
    options.format = CaptureFormat::Mkv;
  } else {
    error = "cannot tell the format of \"" + options.output + "\": use .mp4, .mkv or a folder ending in /";
    return false;
  }
  return true;
}
