// What an installed tree offers a desktop and a reader, checked with the tools distributions use:
// the desktop entry and the AppStream metainfo valid, the manual pages rendering without a
// warning and naming every setting, the icons at their sizes, VT.NFO plain text of 80 columns,
// the copyright file with the text of every licence it names.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The tree is installed once for the whole suite into the static `prefix_`, and every test reads
// from it; `failure_` holds installInto's result, which is empty on success.
class InstalledDesktopFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = scratchFolder("desktop") + "/prefix";
    failure_ = installInto(prefix_);
  }
  // Each test stops here when the shared install failed, instead of failing on missing files one
  // by one.
  void SetUp() override { ASSERT_EQ(failure_, "") << "cmake --install failed"; }
  static std::string prefix_, failure_;
};
std::string InstalledDesktopFiles::prefix_;
std::string InstalledDesktopFiles::failure_;

TEST_F(InstalledDesktopFiles, DesktopEntryAndMetainfoAreValid) {
  const std::string entry = prefix_ + "/share/applications/org.vantorel.morvane.desktop";
  // Both a zero status and empty output are required, so warnings fail the test as well as errors.
  const ShellRun desktop = shell("desktop-file-validate " + shellQuoted(entry));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");
  const std::string text = readFile(entry);
  // The newlines on both sides make each key match a whole line, so a longer value such as
  // `Exec=morvane %U` does not pass.
  EXPECT_NE(text.find("\nExec=morvane\n"), std::string::npos);
  EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=org.vantorel.morvane\n"), std::string::npos);

  const std::string metainfo = prefix_ + "/share/metainfo/org.vantorel.morvane.metainfo.xml";
  const ShellRun appstream = shell("appstreamcli validate --no-net --pedantic " + shellQuoted(metainfo));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  // appstreamcli can exit 0 while still printing warnings, so lines marked "W: " are checked for
  // separately.
  EXPECT_EQ(appstream.output.find("W: "), std::string::npos) << appstream.output;
  const std::string xml = readFile(metainfo);
  EXPECT_NE(xml.find("<release version=\"" MORVANE_VERSION "\""), std::string::npos);
  EXPECT_NE(xml.find("<launchable type=\"desktop-id\">org.vantorel.morvane.desktop</launchable>"), std::string::npos);
  EXPECT_NE(xml.find("flashing lights"), std::string::npos);
}

TEST_F(InstalledDesktopFiles, ManualPagesRenderWithoutWarningsAndShowTheVersion) {
  for (const char* page : {"man6/morvane.6.gz", "man1/morvane-capture.1.gz"}) {
    const std::string path = prefix_ + "/share/man/" + page;
    // `-ww` turns on every groff warning and `-z` throws the rendered text away, so anything left
    // in the output is a warning.
    const ShellRun check = shell("zcat " + shellQuoted(path) + " | LC_ALL=C.UTF-8 groff -man -ww -z");
    EXPECT_EQ(check.status, 0) << page << ": " << check.output;
    EXPECT_EQ(check.output, "") << page;
    const ShellRun text = shell("zcat " + shellQuoted(path));
    EXPECT_NE(text.output.find("\"morvane " MORVANE_VERSION "\""), std::string::npos) << page;
    EXPECT_NE(text.output.find("flashes"), std::string::npos) << page;
  }
}

TEST_F(InstalledDesktopFiles, TheShowsManualNamesEverySettingTheProgramReads) {
  const std::string page = shell("zcat " + shellQuoted(prefix_ + "/share/man/man6/morvane.6.gz")).output;
  for (const char* section : {".SH KEYS", ".SH PARTS", ".SH ENVIRONMENT", ".SH FILES", ".SH EXIT STATUS", ".SH WARNING",
                              ".B Tint box\n1:24.928\n"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  // Every MORVANE_ setting named in the program's own sources.
  const ShellRun names = shell(
      "cd " + shellQuoted(MORVANE_SOURCE_DIR) +
      " && grep -rhoE '\"MORVANE_[A-Z_]+' platform run hosts music show outputs sound_timing flashing"
      " | sort -u");
  // The grep keeps only names that follow a double quote, that is, names that open a string
  // literal in the sources; `sort -u` lists each one once.
  ASSERT_EQ(names.status, 0) << names.output;
  std::istringstream lines(names.output);
  int count = 0;
  for (std::string name; std::getline(lines, name); ++count) {
    // The leading quote is dropped; for example, `"MORVANE_DATA` becomes `MORVANE_DATA`.
    name = name.substr(1);
    // A setting counts as named if it appears either as `NAME=` or on a `.B NAME` line of its own.
    EXPECT_TRUE(page.find(name + "=") != std::string::npos || page.find(".B " + name + "\n") != std::string::npos)
        << name << " is not in morvane(6)";
  }
  // Requiring at least 10 names stops an empty grep result from passing the loop vacuously.
  EXPECT_GE(count, 10);
}

TEST_F(InstalledDesktopFiles, IconsHaveTheirSizesAndAreDrawnTheSameEveryTime) {
  for (int size : {48, 64, 128, 256}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = readFile(prefix_ + "/share/icons/hicolor/" + dim + "/apps/org.vantorel.morvane.png");
    // 33 bytes is the 8-byte PNG signature plus the whole IHDR chunk: 4 length bytes, 4 type
    // bytes, 13 data bytes and 4 CRC bytes.
    ASSERT_GT(png.size(), 33u) << dim;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // This reads a big-endian 32-bit word, which is how PNG stores its integers.
    auto word = [&](size_t at) {
      return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
             uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    // After the signature and IHDR's length and type come the width at offset 16 and the height at
    // offset 20.
    EXPECT_EQ(word(16), uint32_t(size)) << dim;
    EXPECT_EQ(word(20), uint32_t(size)) << dim;
    // Offset 24 is the bit depth and offset 25 is the colour type.
    EXPECT_EQ(png[25], 6) << dim << ": colour with alpha";
  }
  const std::string again = scratchFolder("icon") + "/icon.png";
  // A fresh 48-pixel icon is drawn and compared byte for byte with the installed one, so any
  // nondeterminism in the drawing fails this test.
  const ShellRun draw = shell(shellQuoted(std::string(MORVANE_BUILD_DIR) + "/tools/make_icon") + " 48 " +
                              shellQuoted(again));
  ASSERT_EQ(draw.status, 0) << draw.output;
  EXPECT_EQ(readFile(again), readFile(prefix_ + "/share/icons/hicolor/48x48/apps/org.vantorel.morvane.png"));
}

TEST_F(InstalledDesktopFiles, ReleaseNotesArePlainTextOfEightyColumns) {
  const std::string nfo = readFile(prefix_ + "/share/morvane/VT.NFO");
  ASSERT_FALSE(nfo.empty());
  std::istringstream lines(nfo);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // Because every byte must also be printable ASCII, the byte count equals the column count.
    EXPECT_LE(line.size(), 80u) << "line " << number;
    // Where char is signed, bytes of 0x80 and above are negative and fail the first test; tabs and
    // carriage returns fail too.
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "line " << number << ": " << line;
  }
  // The earlier ASSERT_FALSE on emptiness keeps `back()` valid here.
  EXPECT_EQ(nfo.back(), '\n');
  EXPECT_EQ(nfo.find('@'), std::string::npos) << "a placeholder left unfilled";
  for (const char* must :
       {"morvane", "Vantorel", MORVANE_VERSION, "FLASHING", "KEYS", "morvane-capture", "fonts-urw-base35", "Ctrl+C",
        "LICENCE", "MIT licence", "URW Gothic", "Nimbus Sans Narrow", "GNU Affero General Public License version 3"}) {
    EXPECT_NE(nfo.find(must), std::string::npos) << must;
  }
}

// The paragraphs of a machine-readable copyright file, each as field name -> value (the value's
// continuation lines kept, with their leading space).
std::vector<std::map<std::string, std::string>> copyrightParagraphs(const std::string& text) {
  // Parsing starts with one empty paragraph, and a blank line opens a new one only when the
  // current one has fields, so several blank lines in a row make no empty paragraphs.
  std::vector<std::map<std::string, std::string>> paragraphs(1);
  std::string field;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else if (line[0] == ' ') {
      // A continuation line is appended to the last field seen; before any field it goes under the
      // empty key.
      paragraphs.back()[field] += "\n" + line;
    } else {
      field = line.substr(0, line.find(':'));
      // For `License: Expat` the field is `License` and the value is `Expat`; the min keeps a bare
      // `Field:` from reading past the end, giving an empty value.
      paragraphs.back()[field] = line.substr(std::min(line.size(), field.size() + 2));
    }
  }
  // This drops the empty paragraph left open by trailing blank lines.
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

TEST_F(InstalledDesktopFiles, CopyrightFileGivesEveryLicenceItNamesWithItsText) {
  const auto paragraphs = copyrightParagraphs(readFile(prefix_ + "/share/doc/morvane/copyright"));
  ASSERT_GT(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0].at("Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");

  // A licence's own paragraph: its short name, then its text, a space before each line and " ."
  // for an empty one.
  std::map<std::string, std::string> texts;
  // The map is keyed by the whole Files value, all of its patterns together, and holds the short
  // licence name.
  std::map<std::string, std::string> licenceOfFiles;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph.count("License")) continue;
    const std::string& value = paragraph.at("License");
    // The first line of a License value is the licence's short name; any further lines are its
    // text.
    const std::string name = value.substr(0, value.find('\n'));
    if (paragraph.count("Files")) {
      EXPECT_EQ(value, name) << "the text of " << name << " belongs in its own paragraph";
      licenceOfFiles[paragraph.at("Files")] = name;
      continue;
    }
    std::string text;
    // The text begins after the name and its newline; a name with no text gives an empty string.
    std::istringstream lines(value.substr(std::min(value.size(), name.size() + 1)));
    // Each line loses its leading space and ` .` becomes an empty line, so ` Permission is` is
    // stored as `Permission is`.
    for (std::string line; std::getline(lines, line);) text += (line == " ." ? "" : line.substr(1)) + "\n";
    texts[name] = text;
  }
  // Everything is the project's but the pictures and the icons, which carry the fonts' type;
  // each pattern matches installed files.
  EXPECT_EQ(licenceOfFiles["*"], "Expat");
  const std::string withTheFonts = "Expat and AGPL-3 with Font exception";
  std::set<std::string> fontCarriers;
  for (const auto& [files, licence] : licenceOfFiles) {
    std::istringstream patterns(files);
    // Patterns are split on whitespace, so patterns on continuation lines are included.
    for (std::string pattern; patterns >> pattern;) {
      if (pattern == "*") continue;
      // Each pattern must begin with `usr/`; those four characters are cut off before matching
      // against installedFiles, whose paths are relative to the prefix.
      ASSERT_EQ(pattern.rfind("usr/", 0), 0u) << pattern;
      bool matched = false;
      for (const std::string& file : installedFiles()) {
        // With flags 0, `*` in fnmatch also matches `/`, so one pattern can cover files in nested
        // folders.
        if (fnmatch(pattern.substr(4).c_str(), file.c_str(), 0) == 0) {
          matched = true;
          if (licence == withTheFonts) fontCarriers.insert(file);
        }
      }
      EXPECT_TRUE(matched) << pattern << " matches no installed file";
    }
  }
  // The set must match exactly: a font-licensed pattern that covers one file too many or too few
  // fails the test.
  EXPECT_EQ(fontCarriers,
            (std::set<std::string>{"share/morvane/vt.dat", "share/icons/hicolor/48x48/apps/org.vantorel.morvane.png",
                                   "share/icons/hicolor/64x64/apps/org.vantorel.morvane.png",
                                   "share/icons/hicolor/128x128/apps/org.vantorel.morvane.png",
                                   "share/icons/hicolor/256x256/apps/org.vantorel.morvane.png"}));

  // Every licence named has its full text: the tree's own copies in LICENSES/.
  const std::string licences = std::string(MORVANE_SOURCE_DIR) + "/LICENSES/";
  const std::map<std::string, std::string> expected = {
      {"Expat", readFile(licences + "MIT.txt")},
      {"AGPL-3", readFile(licences + "AGPL-3.0-only.txt")},
      {"AGPL-3 with Font exception", readFile(licences + "PS-or-PDF-font-exception-20170817.txt")},
  };
  for (const auto& [name, text] : expected) {
    ASSERT_FALSE(text.empty()) << name;
    ASSERT_TRUE(texts.count(name)) << name << " has no paragraph of its own";
    // `rfind(text, 0) == 0` tests only that the paragraph starts with the LICENSES/ text; anything
    // after it is allowed.
    EXPECT_EQ(texts[name].rfind(text, 0), 0u) << name << " differs from its text in LICENSES/";
  }
  // And so has every licence a Files paragraph names.
  for (const auto& [files, licence] : licenceOfFiles) {
    // The licence is split on " and ", and `to + 5` skips the separator: for `Expat and AGPL-3
    // with Font exception`, `to` is 5 and gives `Expat`, then `from` is 10 and the search runs to
    // the end, giving `AGPL-3 with Font exception`.
    for (size_t from = 0, to = 0; from < licence.size(); from = to + 5) {
      to = std::min(licence.find(" and ", from), licence.size());
      EXPECT_TRUE(texts.count(licence.substr(from, to - from))) << files << ": " << licence.substr(from, to - from);
    }
  }
}

}  // namespace
