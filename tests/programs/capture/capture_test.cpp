// morvane-capture as a user runs it: short spans of the show rendered into .mp4, .mkv and PNG
// folders, checked with ffprobe/ffmpeg against the frame rate, the frame count, the sound's
// length, the pictures and the sound of a plain virtual run, reduced flashing, the chapters of the
// parts, and its answers to bad arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flashing/flash_watch.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string shell(const std::string& command) { return shellOutput(command); }

bool haveFfmpeg() { return !shell("command -v ffmpeg").empty() && !shell("command -v ffprobe").empty(); }

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("capture-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the capture from the build folder; `pathPrefix` goes before PATH.
  Result capture(const std::vector<std::string>& args, const std::string& pathPrefix = "") const {
    std::string command = "cd " + quote(MORVANE_BUILD_DIR) + " && PATH=" + quote(pathPrefix + "/usr/bin:/bin") +
                          " ./morvane-capture";
    for (const auto& a : args) command += " " + quote(a);
    const std::string errFile = path("stderr.txt");
    command += " </dev/null >/dev/null 2>" + quote(errFile);
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readFile(errFile);
    return r;
  }

  // One value of one stream as ffprobe reports it.
  static std::string probe(const std::string& file, const std::string& stream, const std::string& entry,
                           bool count = false) {
    std::string out = shell("ffprobe -v error " + std::string(count ? "-count_frames " : "") + "-select_streams " +
                            stream + " -show_entries stream=" + entry + " -of default=nw=1:nk=1 " + quote(file));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  // MD5s of every decoded frame and audio packet, without timestamps' container details.
  static std::string decodedDigest(const std::string& file) {
    return shell("ffmpeg -v error -i " + quote(file) + " -f framemd5 - | grep -v '^#'");
  }

  fs::path dir_;
};

#define REQUIRE_FFMPEG() \
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe are not installed"

struct ShapeCase {
  std::vector<std::string> args;
  std::string size;
  std::string rate;
  int frames;
  std::string sound;  // sample rate and channels
};

// Frame rate, size and count of an .mp4, and the sound as long as the picture within a frame.
TEST_F(CaptureTest, Mp4HasTheFramesAndTheSoundOfTheSpan) {
  REQUIRE_FFMPEG();
  const ShapeCase cases[] = {
      {{"--from", "5", "--to", "8"}, "320x240", "70/1", 210, "44100 2"},
      {{"--from", "5", "--to", "8", "--fps", "60", "--scale", "4"}, "1280x960", "60/1", 180, "44100 2"},
      {{"--from", "5.5", "--to", "7", "--square-pixels", "--scale", "2", "--sound", "rate=48000,mode=mono"},
       "640x400",
       "70/1",
       105,
       "48000 1"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.size + " " + c.rate);
    const std::string out = path("clip.mp4");
    std::vector<std::string> args = c.args;
    args.push_back(out);
    const Result r = capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(probe(out, "v:0", "width") + "x" + probe(out, "v:0", "height"), c.size);
    EXPECT_EQ(probe(out, "v:0", "r_frame_rate"), c.rate);
    EXPECT_EQ(probe(out, "v:0", "nb_read_frames", true), std::to_string(c.frames));
    const double video = std::atof(probe(out, "v:0", "duration").c_str());
    const double audio = std::atof(probe(out, "a:0", "duration").c_str());
    const double frame = 1.0 / std::atof(c.rate.c_str());
    EXPECT_NEAR(video, c.frames * frame, frame);
    EXPECT_NEAR(audio, video, frame);
    EXPECT_EQ(probe(out, "a:0", "codec_name"), "aac");
    EXPECT_EQ(probe(out, "a:0", "sample_rate") + " " + probe(out, "a:0", "channels"), c.sound);
    EXPECT_FALSE(fs::exists(out + ".part") || fs::exists(out + ".video.part") || fs::exists(out + ".sound.part"));
  }
}

// The same span twice gives the same decoded frames and sound, and the same file.
TEST_F(CaptureTest, LosslessCapturesOfTheSameSpanAreIdentical) {
  REQUIRE_FFMPEG();
  const std::string a = path("a.mkv"), b = path("b.mkv");
  ASSERT_EQ(capture({"--from", "30", "--to", "32", a}).status, 0);
  ASSERT_EQ(capture({"--from", "30", "--to", "32", b}).status, 0);
  EXPECT_EQ(probe(a, "v:0", "codec_name"), "ffv1");
  EXPECT_EQ(probe(a, "a:0", "codec_name"), "flac");
  EXPECT_EQ(probe(a, "v:0", "nb_read_frames", true), "140");
  const std::string digest = decodedDigest(a);
  EXPECT_GT(digest.size(), 140u * 40);
  EXPECT_EQ(digest, decodedDigest(b));
  EXPECT_EQ(readFile(a), readFile(b));
}

// A frame at a cue is the refresh that a plain virtual run scans out at that time, in the PNG
// folder (same file bytes as the run's frame dump) and in the lossless video (same colours);
// the sound is the run's own mixed sound over the same span, sample for sample.
TEST_F(CaptureTest, FramesAndSoundMatchAVirtualRun) {
  const std::string shots = path("shots"), wav = path("show.wav");
  fs::create_directories(shots);
  ProgramOptions run;
  run.cwd = MORVANE_BUILD_DIR;
  run.env = {{"MORVANE_CLOCK", "virtual"},
             {"MORVANE_SHOTS", shots},
             {"MORVANE_SHOT_AT", "52000,52500"},
             {"MORVANE_WAV", wav}};
  ASSERT_EQ(runProgram(run).status, 0);

  // At 70 fps frame j is refresh 51 * 70 + j; at 60 fps frame 6m is refresh 7m after the start.
  struct Cue {
    std::vector<std::string> args;
    std::string shot;
    int frame;
  };
  const Cue cues[] = {{{}, "52000", 70}, {{}, "52500", 105}, {{"--fps", "60"}, "52000", 60}};
  for (const Cue& cue : cues) {
    SCOPED_TRACE(cue.shot);
    const std::string folder = path("frames") + "/";
    fs::remove_all(folder);
    std::vector<std::string> args = {"--from", "51", "--to", "53", "--square-pixels"};
    args.insert(args.end(), cue.args.begin(), cue.args.end());
    args.push_back(folder);
    const Result r = capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", cue.frame);
    EXPECT_EQ(readFile(folder + name), readFile(shots + "/" + cue.shot + ".png")) << name;
  }

  // 44100 Hz is 630 samples a refresh: the span's sound starts at sample 51 * 44100.
  const std::string span = readFile(path("frames") + "/morvane.wav");
  const std::string whole = readFile(wav);
  const size_t bytes = size_t(2 * 44100) * 4;
  ASSERT_EQ(span.size(), 44 + bytes);
  ASSERT_GE(whole.size(), 44 + size_t(53 * 44100) * 4);
  EXPECT_TRUE(span.compare(44, bytes, whole, 44 + size_t(51 * 44100) * 4, bytes) == 0);

  if (!haveFfmpeg()) return;
  const std::string video = path("cue.mkv");
  ASSERT_EQ(capture({"--from", "51", "--to", "53", "--square-pixels", video}).status, 0);
  const std::string frame = shell("ffmpeg -v error -i " + quote(video) +
                                  " -vf 'select=eq(n\\,70)' -frames:v 1 -f rawvideo -pix_fmt rgb24 - | md5sum");
  const std::string shot = shell("ffmpeg -v error -i " + quote(shots + "/52000.png") +
                                 " -f rawvideo -pix_fmt rgb24 - | md5sum");
  EXPECT_EQ(frame, shot);
}

// Reduced flashing over the torus's strobe: the frames hold no second over the limits, differ
// from the show's own, and a second capture gives the same bytes.
TEST_F(CaptureTest, ReducedFlashingIsWithinTheLimitsAndReproducible) {
  const std::string a = path("a.rgb"), b = path("b.rgb"), full = path("full.rgb");
  const std::vector<std::string> span = {"--from", "78", "--to", "81", "--square-pixels", "--raw-video"};
  auto with = [&](std::vector<std::string> extra, const std::string& out) {
    extra.insert(extra.begin(), span.begin(), span.end());
    extra.push_back(out);
    return extra;
  };
  ASSERT_EQ(capture(with({"--flashing", "reduced"}, a)).status, 0);
  ASSERT_EQ(capture(with({"--flashing", "reduced"}, b)).status, 0);
  ASSERT_EQ(capture(with({"--flashing", "full"}, full)).status, 0);
  const std::string frames = readFile(a);
  ASSERT_EQ(frames.size(), size_t(210) * 320 * 200 * 3);
  EXPECT_TRUE(frames == readFile(b));

  const auto measure = [](const std::string& bytes) {
    FlashAnalysis analysis;
    RgbPicture picture;
    for (size_t at = 0; at + picture.size() <= bytes.size(); at += picture.size()) {
      std::copy(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + picture.size()),
                picture.begin());
      analysis.add(picture);
    }
    return analysis.record();
  };
  const FlashRecord reduced = measure(frames), shown = measure(readFile(full));
  EXPECT_TRUE(reduced.spans().empty());
  EXPECT_LE(reduced.worst().flashes, 3);
  EXPECT_GT(reduced.worst().flashes, 0);  // the strobe still beats
  EXPECT_GT(shown.worst().flashes, 3);    // where the show itself is over the limits
}

// Bad arguments and a missing or failing encoder: one clear line, a failure status, no file.
TEST_F(CaptureTest, MistakesAreReportedAndLeaveNothingBehind) {
  const std::string out = path("out.mp4");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  writeFile(path("a-file"), "not a folder\n");
  const Case cases[] = {
      {{}, "no output given"},
      {{"--scale", "0", out}, "--scale must be a whole number from 1 to 8"},
      {{"--scale", "2x", out}, "--scale must be a whole number from 1 to 8"},
      {{"--scale", "9", out}, "--scale must be a whole number from 1 to 8"},
      {{"--scale", "09", out}, "--scale must be a whole number from 1 to 8"},
      {{"--fps", "0", out}, "--fps must be a whole number from 1 to 70"},
      {{path("a-file/frames/")}, "cannot make the folder " + path("a-file/frames/") + ": Not a directory"},
      {{"--fps", "71", out}, "--fps must be a whole number from 1 to 70"},
      {{"--from", "ten", out}, "--from must be a number of seconds"},
      {{"--from", "0x10", out}, "--from must be a number of seconds"},
      {{"--to", "1e3", out}, "--to must be a number of seconds"},
      {{"--from", "tours", out},
       "--from must be a number of seconds such as 12.5, M:SS such as 1:05, or a part's name: intro, opening, "
       "torus, tint box, points, cut-outs, bump light, bands, dissolve, scroller, closing (got \"tours\")"},
      {{"--to", "tint-box", out}, "--to must be a number of seconds"},
      {{"--from", "scroller", "--to", "torus", out}, "--to must be later than --from"},
      {{"--chapters", path("missing/list.txt"), out},
       "cannot write " + path("missing/list.txt") + ": No such file or directory"},
      {{"--chapters", out, out}, "--chapters and the output are one file"},
      {{"--chapters", "", out}, "--chapters needs a file name"},
      {{out, "--chapters"}, "--chapters needs a value"},
      {{"--from", "5", "--to", "3", out}, "--to must be later than --from"},
      {{"--sound", "rate=3", out}, "MORVANE_SOUND: rate must be"},
      {{"--flashing", "less", out}, "--flashing must be \"full\" or \"reduced\" (got \"less\")"},
      {{"--fast", out}, "unknown option --fast"},
      {{path("clip.avi")}, "cannot tell the format"},
      {{out, path("b.mp4")}, "one output only"},
      {{path("missing/out.mp4")}, "cannot write " + path("missing/out.mp4") + ": there is no folder"},
      {{"--to"}, "--to needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = capture(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("morvane-capture: " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }

  // No ffmpeg on PATH.
  const std::string bin = path("bin");
  fs::create_directories(bin);
  if (haveFfmpeg()) {
    std::string noFfmpeg = "cd " + quote(MORVANE_BUILD_DIR) + " && PATH=" + quote(bin) + " ./morvane-capture --to 1 " +
                           quote(out) + " 2>&1; echo status=$?";
    const std::string text = shell(noFfmpeg);
    EXPECT_NE(text.find("morvane-capture: ffmpeg is not installed"), std::string::npos) << text;
    EXPECT_NE(text.find("status=1"), std::string::npos) << text;
    // A folder called ffmpeg on PATH is not the program.
    fs::create_directories(bin + "/ffmpeg");
    EXPECT_EQ(shell(noFfmpeg), text);
    fs::remove(bin + "/ffmpeg");
  }

  // An encoder that fails after reading a little: reported, and no file of the capture is left.
  writeFile(bin + "/ffmpeg", "#!/bin/sh\nhead -c 100000 >/dev/null\necho 'encoder broke' >&2\nexit 3\n");
  fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
  const Result r = capture({"--from", "5", "--to", "8", out}, bin + ":");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("encoder broke"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("morvane-capture: ffmpeg failed (exit status 3)"), std::string::npos) << r.err;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "bin" || name == "stderr.txt" || name == "a-file") << entry.path();
  }
}

// .mp4 and .mkv carry one chapter per part within the span, in the video's time (the part playing
// at the start at 0), and --chapters writes the same as m:ss lines. --from 50: the first frame is
// refresh 3500 (50 s), the torus begins at 51.328 s; --from torus: the first refresh at or after
// 51.328 s is 3593 (51.3286 s), and the video ends before 52 s after 47 frames (671 ms).
TEST_F(CaptureTest, VideosCarryAChapterForEachPartOfTheSpan) {
  REQUIRE_FFMPEG();
  const struct {
    std::vector<std::string> span;
    std::string file, probed, list;
  } cases[] = {
      {{"--from", "50", "--to", "52"},
       "cross.mp4",
       "0.000000|1.328000|Opening\n1.328000|2.000000|Torus\n",
       "0:00 Opening\n0:01 Torus\n"},
      {{"--from", "50", "--to", "52"},
       "cross.mkv",
       "0.000000|1.328000|Opening\n1.328000|2.000000|Torus\n",
       "0:00 Opening\n0:01 Torus\n"},
      {{"--from", "TORUS", "--to", "52"}, "torus.mp4", "0.000000|0.671000|Torus\n", "0:00 Torus\n"},
      {{"--to", "1.5"}, "start.mkv", "0.000000|1.500000|Intro\n", "0:00 Intro\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = c.span;
    args.insert(args.end(), {"--chapters", path(c.file + ".txt"), path(c.file)});
    const Result r = capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shell("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title -of "
                    "compact=p=0:nk=1 " +
                    quote(path(c.file))),
              c.probed);
    EXPECT_EQ(readFile(path(c.file + ".txt")), c.list);
  }
  // The chapters keep the file reproducible.
  ASSERT_EQ(capture({"--from", "50", "--to", "52", path("again.mp4")}).status, 0);
  EXPECT_EQ(readFile(path("again.mp4")), readFile(path("cross.mp4")));
}

// A capture that fails writes no list of chapters and leaves the one there as it was; nothing of
// the capture's own is left behind.
TEST_F(CaptureTest, AFailedCaptureWritesNoChapters) {
  const std::string list = path("list.txt"), bin = path("bin");
  writeFile(list, "0:00 earlier\n");
  fs::create_directories(bin);
  writeFile(bin + "/ffmpeg", "#!/bin/sh\ncat >/dev/null\necho 'encoder broke' >&2\nexit 3\n");
  fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
  const Result r = capture({"--from", "50", "--to", "51", "--chapters", list, path("out.mp4")}, bin + ":");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("morvane-capture: ffmpeg failed (exit status 3)"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(list), "0:00 earlier\n");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "bin" || name == "stderr.txt" || name == "list.txt") << entry.path();
  }
}

}  // namespace
