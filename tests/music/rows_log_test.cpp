// The song readings file (MORVANE_ROWS) of a whole virtual run: its epoch first, each of the two
// songs between a start and a stop, and in between only the readings that changed the position,
// each with the time of the reading before it and the sound heard since its song started.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

constexpr int64_t rate = 22050;

struct Line {
  std::string text;
  std::string kind;  // "epoch", "start", "stop" or "reading"
  std::vector<int64_t> numbers;
};

// Every line as its kind and numbers; a line that is not one of the four shapes fails the test.
std::vector<Line> parse(const std::string& file) {
  std::vector<Line> lines;
  std::istringstream in(file);
  for (std::string text; std::getline(in, text);) {
    Line line{text, "reading", {}};
    std::istringstream words(text);
    std::string word;
    for (bool first = true; words >> word; first = false) {
      if (first && (word == "epoch" || word == "start" || word == "stop")) {
        line.kind = word;
        continue;
      }
      size_t used = 0;
      line.numbers.push_back(std::stoll(word, &used));
      EXPECT_EQ(used, word.size()) << text;
    }
    const size_t expected = line.kind == "reading" ? 5 : line.kind == "stop" ? 2 : 1;
    EXPECT_EQ(line.numbers.size(), expected) << text;
    if (line.numbers.size() != expected) line.numbers.resize(expected);
    lines.push_back(line);
  }
  return lines;
}

TEST(SongRowsLog, AVirtualRunLogsEachSongBetweenItsStartAndStopAndEachChangeOfThePositionRead) {
  const std::string dir = dataFolder("rows-log");
  ProgramOptions o;
  o.env = {{"MORVANE_CLOCK", "virtual"},
           {"MORVANE_SOUND", "rate=" + std::to_string(rate)},
           {"MORVANE_ROWS", dir + "/rows.txt"}};
  o.cwd = dir;
  const ProgramRun run = runProgram(o);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const std::vector<Line> lines = parse(readFile(dir + "/rows.txt"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].kind, "epoch");

  int starts = 0, stops = 0;
  bool playing = false;
  int64_t lastNs = 0, songStartNs = 0, lastReadingNs = 0;
  int64_t lastOrder = -1, lastRow = -1, lastFrames = -1;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& l = lines[i];
    SCOPED_TRACE(l.text);
    const int64_t ns = l.numbers[0];
    EXPECT_GE(ns, lastNs);  // in the order of machine time
    lastNs = ns;
    if (l.kind == "start") {
      EXPECT_FALSE(playing);
      playing = true;
      ++starts;
      songStartNs = ns;
      lastOrder = lastRow = lastFrames = -1;
    } else if (l.kind == "stop") {
      EXPECT_TRUE(playing);
      playing = false;
      ++stops;
      EXPECT_EQ(l.numbers[1], 0);  // a virtual run's sound is never late
    } else {
      ASSERT_EQ(l.kind, "reading");
      EXPECT_TRUE(playing);
      const int64_t order = l.numbers[1], row = l.numbers[2], previousNs = l.numbers[3], frames = l.numbers[4];
      // Within a song the position only moves on, and a line is written only when it does.
      EXPECT_TRUE(order > lastOrder || (order == lastOrder && row > lastRow));
      lastOrder = order;
      lastRow = row;
      // The reading before was taken at or after the one last logged, and before this one.
      EXPECT_GE(previousNs, lastReadingNs);
      EXPECT_LE(previousNs, ns);
      lastReadingNs = ns;
      // In virtual time the sound heard is the song's time since its start at the mixing rate.
      const int64_t expected = (ns - songStartNs) * rate / 1'000'000'000;
      EXPECT_LE(frames - expected, 1);
      EXPECT_GE(frames - expected, -1);
      EXPECT_GE(frames, lastFrames);
      lastFrames = frames;
    }
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 2);
  EXPECT_FALSE(playing);
}

}  // namespace
