// make_song on the command line: a broken score or a bad call ends with status 1 and one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct ProgramRun {
  int status;
  std::string output;
};

ProgramRun makeSong(const std::string& args) {
  // 2>&1 sends standard error down the same pipe, so `output` holds everything the program
  // printed.
  const std::string command = std::string(MORVANE_BUILD_DIR) + "/tools/make_song " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  ProgramRun r{0, ""};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
  // pclose returns the wait status; a run ended by a signal gives -1, so a crash can never pass
  // for status 1.
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(MakeSong, BrokenScoreGivesOneLineAndStatusOne) {
  const std::string score = testing::TempDir() + "broken.score";
  const std::string xm = testing::TempDir() + "broken.xm";
  std::ofstream(score) << "channels 2\npattern p\nC-4 01 | Q\nend\norder p\n";
  // Removes any old output first, so the check at the end shows that this run wrote nothing.
  std::remove(xm.c_str());
  const ProgramRun r = makeSong(score + " " + xm);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "make_song: " + score +
                          ":3: channel 2: cannot read 'Q' (a cell is: note C-4 / C#4 / === or off, "
                          "instrument 01..99, volume v0..v64 or $HH, effect like F06)\n");
  EXPECT_FALSE(std::ifstream(xm).good()) << "no output file after an error";
}

TEST(MakeSong, WrongArgumentsGiveUsage) {
  const ProgramRun r = makeSong("only-one");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "usage: make_song <input.score> <output.xm>\n");
}

}  // namespace
