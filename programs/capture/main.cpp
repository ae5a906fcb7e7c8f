// morvane-capture: renders the show in virtual time into a video with its sound. Every refresh
// of the virtual VGA becomes a frame (or, at another frame rate, the refresh on screen at each
// frame's time); the sound is the virtual speaker's output over exactly the same span. Frames go
// through a pipe to ffmpeg, which writes a video-only file while the sound goes into a WAV file;
// a second ffmpeg run puts both into the output, with a chapter for each part of the show in the
// span (--chapters writes their list too). Everything is written aside (temporary names,
// or a staging folder inside an output folder) and put in place only when complete: on a
// failure or an interrupt the capture removes only what it made, and files that were there stay.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "music/sound_settings.h"
#include "outputs/output_file.h"
#include "platform/data_files.h"
#include "platform/machine.h"
#include "platform/std_descriptors.h"
#include "programs/capture/chapters.h"
#include "programs/capture/encoding.h"
#include "programs/capture/environment.h"
#include "programs/capture/ffmpeg_process.h"
#include "programs/capture/frame_picker.h"
#include "programs/capture/frame_scaler.h"
#include "programs/capture/interrupt.h"
#include "programs/capture/options.h"
#include "programs/capture/progress.h"
#include "programs/capture/show_length.h"
#include "programs/capture/sound_span.h"
#include "programs/capture/video_sinks.h"
#include "run/show_output.h"
#include "run/show_run.h"
#include "show/driver.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "morvane-capture: %s\n", message.c_str());
  return 1;
}

// Observes the machine's progress for the terminal bar.
class ProgressObserver final : public ScanoutObserver {
 public:
  ProgressObserver(Progress& progress, ShowLength& length, int64_t fromNs, int64_t toNs)
      : progress_(progress), length_(length), fromNs_(fromNs), toNs_(toNs) {
    if (toNs >= 0) progress_.setTotal(toNs - fromNs);
  }
  void onScanout(const Scanout& scanout) override {
    if ((scanout.refresh & 7) != 0) return;
    if (toNs_ < 0) {
      const int64_t length = length_.poll();
      if (length > fromNs_) progress_.setTotal(length - fromNs_);
    }
    progress_.update(scanout.timeNs - fromNs_);
  }

 private:
  Progress& progress_;
  ShowLength& length_;
  int64_t fromNs_, toNs_;
};

// Ctrl+C or SIGTERM, or a sound file that cannot be written, stop the show at the next refresh;
// the capture then removes its files.
class StopObserver final : public ScanoutObserver {
 public:
  StopObserver(VirtualPc& pc, const std::unique_ptr<SoundSpan>& sound) : pc_(pc), sound_(sound) {}
  void onScanout(const Scanout&) override {
    if (!asked_ && (interrupted() || (sound_ && !sound_->error().empty()))) {
      asked_ = true;
      pc_.requestBreak();
    }
  }

 private:
  VirtualPc& pc_;
  const std::unique_ptr<SoundSpan>& sound_;
  bool asked_ = false;
};

// Moves every file of the staging folder into the output folder, all or nothing. A file of the
// folder under a new file's name is set aside into the staging folder's ".earlier" first; when a
// move fails, every file moved in so far is taken out again and every file set aside goes back,
// so the folder holds either the whole new capture or what it held before. `kept` is set when a
// file set aside could not go back: the staging folder, which then holds it, must stay.
bool moveInto(const std::string& staging, const std::string& folder, std::string& error, bool& kept) {
  std::error_code ec;
  const std::string earlier = joinPath(staging, ".earlier");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(staging, ec)) names.push_back(entry.path().filename().string());
  if (ec) {
    error = "cannot read " + staging + ": " + ec.message();
    return false;
  }
  if (!fs::create_directory(earlier, ec)) {
    error = "cannot write into " + staging + ": " + (ec ? ec.message() : std::strerror(EEXIST));
    return false;
  }
  struct Moved {
    std::string name;
    bool setAside;
  };
  std::vector<Moved> moved;
  for (const std::string& name : names) {
    const std::string target = joinPath(folder, name), aside = joinPath(earlier, name);
    const fs::file_status status = fs::symlink_status(target, ec);
    const bool exists = fs::exists(status);
    int failure = 0;
    if (status.type() == fs::file_type::directory) {
      failure = EISDIR;  // a folder of the user's is never set aside in place of a file
    } else if (exists && std::rename(target.c_str(), aside.c_str()) != 0) {
      failure = errno;
    } else if (std::rename(joinPath(staging, name).c_str(), target.c_str()) != 0) {
      failure = errno;
      if (exists && std::rename(aside.c_str(), target.c_str()) != 0) kept = true;
    }
    if (failure != 0) {
      error = "cannot write " + target + ": " + std::strerror(failure);
      for (auto m = moved.rbegin(); m != moved.rend(); ++m) {
        const std::string back = joinPath(folder, m->name);
        if (m->setAside) {
          if (std::rename(joinPath(earlier, m->name).c_str(), back.c_str()) != 0) kept = true;
        } else {
          std::remove(back.c_str());
        }
      }
      if (kept) error += " (the folder's earlier files are in " + earlier + ")";
      return false;
    }
    moved.push_back({name, exists});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (runAsLengthProbe()) return 0;
  catchInterrupts();
  openStandardDescriptors();
  CaptureOptions options;
  std::string error;
  if (!parseCaptureOptions(argc - 1, argv + 1, options, error)) return fail(error);
  if (options.help) {
    std::fputs(captureUsage, stdout);
    return 0;
  }
  const bool encoded = options.format == CaptureFormat::Mp4 || options.format == CaptureFormat::Mkv;
  std::string ffmpeg;
  if (encoded) {
    ffmpeg = findProgram("ffmpeg");
    if (ffmpeg.empty()) return fail(ffmpegMissing());
  }
  // The capture's sound settings are --sound (or the kit's defaults), never the environment's:
  // the show must mix exactly the format the sound file is written in.
  SoundSettings sound;
  if (!options.sound.empty()) {
    if (!parseSoundSettings(options.sound, sound, error)) return fail(error);
    setEnvironment("MORVANE_SOUND", options.sound.c_str());
  } else {
    removeEnvironment("MORVANE_SOUND");
  }
  const int rate = sound.rate;
  const int channels = isStereo(sound.mode) ? 2 : 1;

  std::error_code ec;
  bool madeFolder = false;
  std::string staging;
  if (options.format == CaptureFormat::PngFolder) {
    madeFolder = !fs::exists(options.output, ec);
    std::error_code made;
    fs::create_directories(options.output, made);
    if (!fs::is_directory(options.output, ec)) {
      return fail("cannot make the folder " + options.output + ": " +
                  (made ? made.message() : std::string(std::strerror(ENOTDIR))));
    }
    staging = joinPath(options.output, ".morvane-capture-" + std::to_string(getpid()) + ".part");
    if (!fs::create_directory(staging, ec)) {
      if (madeFolder) fs::remove(options.output, ec);
      return fail("cannot write into " + options.output + ": " + (ec ? ec.message() : std::strerror(EEXIST)));
    }
  } else {
    const fs::path parent = fs::path(options.output).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      return fail("cannot write " + options.output + ": there is no folder " + parent.string());
    }
    if (encoded) {
      // ffmpeg writes beside the output: a folder it cannot write to is said here, in one line.
      OutputFile probe;
      std::string reason;
      if (!probe.open(options.output, reason)) return fail("cannot write " + options.output + ": " + reason);
    }
  }
  // The list of chapters is written aside like the show's files and put in place with the output.
  OutputFile chaptersList;
  if (!options.chaptersFile.empty()) {
    if (sameOutputFile(options.chaptersFile, options.output)) {
      return fail("--chapters and the output are one file (" + options.chaptersFile + ")");
    }
    std::string reason;
    if (!chaptersList.open(options.chaptersFile, reason)) {
      return fail("cannot write " + options.chaptersFile + ": " + reason);
    }
  }
  // Removes the staging folder, the temporary files and a folder this run made, on every return.
  struct Cleanup {
    std::string staging, folder;
    std::vector<std::string> files;
    ~Cleanup() {
      std::error_code ec;
      for (const std::string& file : files) fs::remove(file, ec);
      if (!staging.empty()) fs::remove_all(staging, ec);
      if (!folder.empty()) fs::remove(folder, ec);  // only when nothing else is in it
    }
  } cleanup{staging, madeFolder ? options.output : "", {}};

  // The length probe (a copy of this process on Linux) is made before any pipe or file of the capture.
  ShowLength length;
  if (options.toNs < 0 && isatty(STDERR_FILENO)) length.start();

  // Files: the encoded video and the sound while the show runs, then the muxed output, which is
  // renamed into place only when complete. Each has a name of its own beside the output, made
  // exclusively, so neither a file of the user's nor another capture's is taken over.
  std::string videoFile, soundFile, chaptersFile, muxedFile;
  if (encoded) {
    for (auto [file, tag] : {std::pair{&videoFile, ".video"}, std::pair{&soundFile, ".sound"},
                             std::pair{&chaptersFile, ".chapters"}, std::pair{&muxedFile, ""}}) {
      const int fd = createBeside(options.output, tag, *file);
      if (fd < 0) return fail("cannot write " + options.output + ": " + std::strerror(errno));
      close(fd);
      cleanup.files.push_back(*file);
    }
  } else if (!staging.empty()) {
    soundFile = joinPath(staging, "morvane.wav");
  }
  const std::string soundShownAs = !staging.empty() ? joinPath(options.output, "morvane.wav") : options.output;

  FrameScaler scaler(options.width(), options.height());
  std::unique_ptr<VideoSink> sink;
  switch (options.format) {
    case CaptureFormat::Mp4:
    case CaptureFormat::Mkv: sink = makeEncoderSink(ffmpeg, videoEncoderArgs(options), videoFile, scaler, error); break;
    case CaptureFormat::PngFolder: sink = makePngSink(options.output, staging, scaler); break;
    case CaptureFormat::RawVideo: sink = makeRawSink(options.output, scaler, error); break;
  }
  if (!sink) return fail(error);

  Progress progress;

  int status = -1;
  bool stopped = false;
  std::string failure;
  int64_t endNs = 0, videoStartNs = 0;
  uint64_t frames = 0;
  std::unique_ptr<SoundSpan> soundSpan;
  bool outputsFailed = false;
  {
    RunSettings settings;
    settings.machine.virtualTime = true;
    settings.flashing = options.flashing;
    Frontend frontend;
    frontend.time = makeTimeBase(true);
    frontend.picturesPerSecond = options.fps;
    ShowRun run(settings, std::move(frontend));
    VirtualPc& pc = run.machine();
    FramePicker picker(
        options.fps, options.fromNs, options.toNs, *sink,
        [&] {
          stopped = true;
          pc.requestBreak();
        },
        run.limiter());
    ProgressObserver progressObserver(progress, length, picker.startNs(), options.toNs);
    pc.addObserver(&picker);
    pc.addObserver(&progressObserver);
    StopObserver stopObserver(pc, soundSpan);
    pc.addObserver(&stopObserver);
    if (!soundFile.empty()) {
      soundSpan = std::make_unique<SoundSpan>(soundFile, soundShownAs, rate, channels, picker.firstSample(rate));
      pc.addSoundObserver(soundSpan.get());
    }
    ShowOutput showOutput;
    char name[] = "morvane";
    char* showArgv[] = {name, nullptr};
    status = run.play(1, showArgv, showMain);
    outputsFailed = run.finish(0) != 0;
    const std::string printed = showOutput.release();
    endNs = pc.nowNs();
    Scanout last;
    last.graphics = pc.graphics();
    if (last.graphics) {
      std::copy(displayMemory(), displayMemory() + 64000, last.pixels.begin());
      last.palette = pc.dac();
    }
    if (!interrupted()) picker.finish(endNs, last);
    frames = picker.frames();
    videoStartNs = picker.startNs();
    if (failure.empty() && interrupted()) failure = "interrupted";
    if (failure.empty() && picker.failed()) {
      sink->finish(failure);
      if (failure.empty()) failure = "the frames could not be written";
    }
    if (failure.empty() && soundSpan && !soundSpan->error().empty()) failure = soundSpan->error();
    if (failure.empty() && !stopped && status != 0) {
      std::fputs(printed.c_str(), stderr);
      if (!printed.empty() && printed.back() != '\n') std::fputc('\n', stderr);
      failure = "the show ended with status " + std::to_string(status);
      for (const char* data : {"vt.dat", "intro.xm", "main.xm"}) {
        if (!fs::exists(dataFilePath(data), ec)) {
          failure +=
              " (vt.dat, intro.xm and main.xm are looked for in the current folder, MORVANE_DATA, "
              "the install's share/morvane and the XDG data folders)";
          break;
        }
      }
    }
    if (failure.empty() && frames == 0) {
      char end[32];
      std::snprintf(end, sizeof end, "%.2f", double(endNs) / 1e9);
      failure = std::string("nothing to capture: the show ends at ") + end + " s";
    }
    if (failure.empty() && soundSpan && !soundSpan->finish(picker.sampleCount(rate), error)) failure = error;
  }
  progress.finish(int64_t(frames) * 1'000'000'000 / options.fps);
  if (failure.empty() && !sink->finish(error)) failure = error.empty() ? "the video could not be written" : error;
  if (failure.empty() && interrupted()) failure = "interrupted";
  const std::vector<Chapter> chapters = captureChapters(videoStartNs,
                                                        std::max<int64_t>(1, int64_t(frames) * 1000 / options.fps));
  // The list goes in place just before the capture itself, so a failure leaves neither.
  const auto putChaptersList = [&] {
    if (!chaptersList.isOpen()) return true;
    const std::string text = chapterListText(chapters);
    chaptersList.write(text.data(), text.size());
    if (chaptersList.commit(error)) return true;
    failure = "cannot write " + options.chaptersFile + ": " + error;
    return false;
  };
  if (failure.empty() && encoded) {
    FfmpegProcess mux;
    OutputFile metadata;
    const std::string text = ffmetadataText(chapters);
    error.clear();
    if (!metadata.openOwn(chaptersFile, error) || !metadata.write(text.data(), text.size()) ||
        !metadata.commit(error)) {
      failure = "cannot write " + options.output + ": " + (error.empty() ? metadata.failureReason() : error);
    } else if (!mux.start(ffmpeg, muxArgs(options, videoFile, soundFile, chaptersFile, muxedFile), false, error) ||
               !mux.finish(error)) {
      failure = error;
    } else if (interrupted()) {
      // ffmpeg is in the capture's process group, so a Ctrl+C reached it too, and an ffmpeg that
      // stops early may still end with status 0: after an interrupt its file is not trusted.
      failure = "interrupted";
    } else if (putChaptersList()) {
      // Over a file that is there, on every system (Windows' rename refuses a name that is taken).
      if (const int reason = replaceFile(muxedFile, options.output); reason != 0) {
        failure = "cannot write " + options.output + ": " + std::strerror(reason);
      }
    }
  }
  // ffmpeg has a Ctrl+C of its own on a terminal: its failure then is the interrupt.
  if (!failure.empty() && interrupted()) failure = "interrupted";
  bool earlierKept = false;
  if (failure.empty() && !encoded) putChaptersList();
  if (failure.empty() && !staging.empty() && !moveInto(staging, options.output, error, earlierKept)) failure = error;
  if (earlierKept) cleanup.staging.clear();
  if (!failure.empty()) {
    sink->discard();
    return fail(failure + "; nothing was written");
  }
  cleanup.folder.clear();
  std::fprintf(stderr, "morvane-capture: %llu frames (%.2f s at %d fps) written to %s\n",
               static_cast<unsigned long long>(frames), double(frames) / options.fps, options.fps,
               options.output.c_str());
  // A side output of the show (its trace) that failed has said so already.
  return outputsFailed ? 1 : 0;
}
