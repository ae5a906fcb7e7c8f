// The Debian package CPack makes from the build: its name, fields and files, lintian's verdict,
// and the show played from the package unpacked into a folder; and what makes it the same bytes
// from the same sources (the sources' time on every file, no folder of the build inside).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

std::string field(const std::string& deb, const std::string& name) {
  ShellRun r = shell("dpkg-deb -f " + shellQuoted(deb) + " " + name);
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

TEST(DebianPackage, HoldsTheInstallWithItsDependenciesAndPlaysUnpacked) {
  const std::string dir = scratchFolder("package");
  const ShellRun cpack = shell("cpack --config " + shellQuoted(std::string(MORVANE_BUILD_DIR) + "/CPackConfig.cmake") +
                               " -B " + shellQuoted(dir));
  ASSERT_EQ(cpack.status, 0) << cpack.output;
  const ShellRun arch = shell("dpkg --print-architecture");
  const std::string deb = dir + "/morvane_" MORVANE_VERSION "_" + arch.output.substr(0, arch.output.find('\n')) +
                          ".deb";
  ASSERT_TRUE(fs::is_regular_file(deb)) << cpack.output;

  EXPECT_EQ(field(deb, "Package"), "morvane");
  EXPECT_EQ(field(deb, "Version"), MORVANE_VERSION);
  EXPECT_EQ(field(deb, "Section"), "games");
  EXPECT_NE(field(deb, "Maintainer").find('@'), std::string::npos);
  const std::string description = field(deb, "Description");
  EXPECT_EQ(description.substr(0, description.find('\n')), "1990s-style real-time demo by Vantorel");
  EXPECT_NE(description.find("flashing lights"), std::string::npos) << description;
  // The home page the build was configured with, and no Homepage field without one.
  const std::string cache = readFile(std::string(MORVANE_BUILD_DIR) + "/CMakeCache.txt");
  const std::string key = "\nMORVANE_HOMEPAGE:STRING=";
  const size_t at = cache.find(key);
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + key.size();
  EXPECT_EQ(field(deb, "Homepage"), cache.substr(from, cache.find('\n', from) - from));
  // Computed from the programs by dpkg-shlibdeps: each library they link, with a version.
  const std::string depends = field(deb, "Depends");
  for (const char* library : {"libc6 (>=", "libxmp4 (>=", "libsdl2-2.0-0 (>=", "libpulse0 (>=", "libpng16-16 (>="}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }

  // The members of the .deb's ar archive are root's and rw-r--r--, whatever the umask of the build.
  const ShellRun members = shell("ar tv " + shellQuoted(deb));
  ASSERT_EQ(members.status, 0) << members.output;
  std::istringstream memberLines(members.output);
  int memberCount = 0;
  for (std::string line; std::getline(memberLines, line); ++memberCount) {
    EXPECT_EQ(line.rfind("rw-r--r-- 0/0 ", 0), 0u) << line;
  }
  EXPECT_EQ(memberCount, 3) << members.output;

  // Every file is dated the time of the sources, as `dpkg-deb -c` shows it (local time, minutes).
  const ShellRun epoch = shell(shellQuoted(std::string(MORVANE_SOURCE_DIR) + "/scripts/source-date-epoch.sh"));
  ASSERT_EQ(epoch.status, 0) << epoch.output;
  const ShellRun sourceDate = shell("date -d @" + epoch.output.substr(0, epoch.output.find('\n')) +
                                    " '+%Y-%m-%d %H:%M'");
  ASSERT_EQ(sourceDate.status, 0) << sourceDate.output;
  const std::string dated = sourceDate.output.substr(0, sourceDate.output.find('\n')) + " ./";

  const ShellRun contents = shell("dpkg-deb -c " + shellQuoted(deb));
  ASSERT_EQ(contents.status, 0) << contents.output;
  std::set<std::string> listed;
  std::istringstream lines(contents.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" ./");
    if (at == std::string::npos) continue;
    std::string path = line.substr(at + 3);
    path = path.substr(0, path.find(" -> "));
    listed.insert(path);
    EXPECT_EQ(line.compare(at + 3 - dated.size(), dated.size(), dated), 0) << line << ": not " << dated;
    // Owned by root, and not writable by others.
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    if (line[0] != 'l') {
      EXPECT_NE(line[8], 'w') << line;
    }
  }
  for (const std::string& file : installedFiles()) EXPECT_TRUE(listed.count("usr/" + file)) << file;

  const ShellRun lintian = shell("lintian --no-tag-display-limit " + shellQuoted(deb));
  EXPECT_EQ(lintian.output.find("\nE: "), std::string::npos) << lintian.output;
  EXPECT_NE(lintian.output.rfind("E: ", 0), 0u) << lintian.output;

  // Unpacked into a folder, as a user without root could: the stripped program plays the show
  // as the build's does, from anywhere.
  const std::string unpacked = dir + "/unpacked";
  ASSERT_EQ(shell("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked)).status, 0);
  // No file names the folders the package was built from (but a sanitized build's programs do).
  if (!MORVANE_SANITIZED) {
    const ShellRun named = shell("grep -rlF -e " + shellQuoted(MORVANE_SOURCE_DIR) + " -e " +
                                 shellQuoted(MORVANE_BUILD_DIR) + " " + shellQuoted(unpacked));
    EXPECT_EQ(named.status, 1) << named.output;
  }
  const std::string elsewhere = scratchFolder("package-elsewhere");
  const TracedRun build = virtualRun("", dataFolder("package-build-run"));
  const TracedRun fromPackage = virtualRun(unpacked + "/usr/games/morvane", elsewhere);
  EXPECT_EQ(fromPackage.status, build.status) << fromPackage.out;
  EXPECT_EQ(fromPackage.trace, build.trace);
}

// The programs as built, before the package strips them: their debug information names the
// sources relative to the source and build folders, not where those lay, so the build ID the
// package keeps is the same whichever folder built it.
TEST(ReproducibleBuild, TheProgramsNameNoFolderOfTheBuildEvenInTheirDebugInformation) {
  if (MORVANE_SANITIZED) GTEST_SKIP() << "the sanitizers name the sources by full path";
  for (const char* program : {"morvane", "morvane-capture"}) {
    const std::string bytes = readFile(std::string(MORVANE_BUILD_DIR) + "/" + program);
    ASSERT_FALSE(bytes.empty()) << program;
    EXPECT_EQ(bytes.find(MORVANE_SOURCE_DIR), std::string::npos) << program << " names the source folder";
    EXPECT_EQ(bytes.find(MORVANE_BUILD_DIR), std::string::npos) << program << " names the build folder";
    // Where the build keeps debug information (RelWithDebInfo, the default), the sources are
    // named in it, relative.
    if (bytes.find(".debug_info") != std::string::npos) {
      EXPECT_NE(bytes.find("show/driver.cpp"), std::string::npos) << program;
    }
  }
}

}  // namespace
