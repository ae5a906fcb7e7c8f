// The table of the show's parts (show/parts.json, platform/show_parts.h) against the show itself:
// every part starts where a whole run's trace enters it, the README lists the same moments, and
// MORVANE_START takes the names and refuses others with the list of them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/show_parts.h"
#include "support/run_program.h"

namespace {

struct Enter {
  long long ms;
  std::string entry;
};

// The "enter" lines of a trace.
std::vector<Enter> entersOf(const std::string& trace) {
  std::vector<Enter> enters;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    Enter e;
    std::string event;
    if (l >> e.ms >> event >> e.entry && event == "enter") enters.push_back(e);
  }
  return enters;
}

// The table's row for a part as show/parts.json holds it.
std::string jsonRow(const std::string& name, const std::string& entry, long long ms) {
  return "    {\"name\": \"" + name + "\", \"entry\": \"" + entry + "\", \"start_ms\": " + std::to_string(ms) + "},\n";
}

// M:SS.mmm, as the README and the manual write a part's moment.
std::string moment(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(ms / 60'000),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

// One whole run in virtual time, started at the last part by its name in mixed case: a late start
// in virtual time writes the whole run's trace (the golden tests hold it to that), so the run
// checks the table and that the program takes a name.
TEST(PartTable, EachPartStartsWhereAWholeRunEntersIt) {
  const std::string folder = dataFolder("part-table");
  const std::span<const ShowPart> parts = showParts();
  ASSERT_FALSE(parts.empty());
  std::string lastName = parts.back().name;
  for (size_t i = 0; i < lastName.size(); i += 2) lastName[i] = char(std::toupper(lastName[i]));
  ProgramOptions o;
  o.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_TRACE", folder + "/trace.txt"}, {"MORVANE_START", lastName}};
  o.cwd = folder;
  const ProgramRun run = runProgram(o);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Enter> enters = entersOf(readFile(folder + "/trace.txt"));

  // On a mismatch, the rows the table should hold (names kept where the parts are the same).
  std::string rows;
  for (size_t i = 0; i < enters.size(); ++i) {
    const bool known = i < parts.size() && enters[i].entry == parts[i].entry;
    rows += jsonRow(known ? parts[i].name : "NAME?", enters[i].entry, enters[i].ms);
  }
  ASSERT_EQ(enters.size(), parts.size()) << "show/parts.json should hold:\n" << rows;
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i].name);
    EXPECT_EQ(parts[i].entry, enters[i].entry) << "show/parts.json should hold:\n" << rows;
    EXPECT_EQ(parts[i].startMs, enters[i].ms) << "show/parts.json should hold:\n" << rows;
  }
}

TEST(PartTable, TheReadmeListsEveryPartAtItsMoment) {
  const std::string readme = readFile(std::string(MORVANE_SOURCE_DIR) + "/README.md");
  for (const ShowPart& part : showParts()) {
    const std::string cell = "| " + std::string(part.name) + " | " + moment(part.startMs) + " |";
    EXPECT_NE(readme.find(cell), std::string::npos) << "README.md lacks " << cell;
  }
}

// A name that is no part's (close ones too) is refused in one line that lists the names.
TEST(PartTable, MorvaneStartRefusesOtherNamesWithTheList) {
  const std::string folder = dataFolder("part-names");
  for (const char* text : {"tours", "torus ", " torus", "tintbox", "tint  box", "tint-box", "cut outs", "intro1"}) {
    ProgramOptions o;
    o.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_START", text}};
    o.cwd = folder;
    const ProgramRun r = runProgram(o);
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_EQ(r.out, "") << text;
    EXPECT_EQ(r.err,
              "morvane: MORVANE_START must be a moment of the show in seconds such as 190 or 51.5, M:SS such as 3:10, "
              "or a part's name: intro, opening, torus, tint box, points, cut-outs, bump light, bands, dissolve, "
              "scroller, closing (got \"" +
                  std::string(text) + "\")\n");
  }
}

}  // namespace
