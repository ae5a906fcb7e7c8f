// The home page is given when the build is configured (MORVANE_HOMEPAGE) or not at all: the
// metainfo, VT.NFO, the copyright file and the package's control fields name it where it is
// given and no address where it is not, and the metainfo validates either way. Each case
// configures the sources into a folder of its own (nothing is built).
#include <gtest/gtest.h>

#include <string>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace {

TEST(HomePage, IsNamedWhereGivenAndNoAddressStandsInWhereNot) {
  for (const std::string homepage : {"", "https://example.org/morvane/"}) {
    SCOPED_TRACE(homepage.empty() ? "without a home page" : homepage);
    const std::string dir = scratchFolder(homepage.empty() ? "homepage-none" : "homepage-given");
    const ShellRun configure = shell("cmake -S " + shellQuoted(MORVANE_SOURCE_DIR) + " -B " + shellQuoted(dir) +
                                     " -DMORVANE_BENCH=OFF -DMORVANE_HOMEPAGE=" + shellQuoted(homepage));
    ASSERT_EQ(configure.status, 0) << configure.output;

    const std::string metainfo = dir + "/dist/org.vantorel.morvane.metainfo.xml";
    const ShellRun appstream = shell("appstreamcli validate --no-net --pedantic " + shellQuoted(metainfo));
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    EXPECT_EQ(appstream.output.find("W: "), std::string::npos) << appstream.output;
    const std::string xml = readFile(metainfo);
    const std::string nfo = readFile(dir + "/VT.NFO");
    const std::string copyright = readFile(dir + "/dist/copyright");
    const std::string cpack = readFile(dir + "/CPackConfig.cmake");
    ASSERT_FALSE(xml.empty() || nfo.empty() || copyright.empty() || cpack.empty());
    if (homepage.empty()) {
      EXPECT_EQ(xml.find("://"), std::string::npos) << xml;
      EXPECT_EQ(nfo.find("://"), std::string::npos) << nfo;
      EXPECT_EQ(nfo.find("  Web ...."), std::string::npos) << nfo;
      EXPECT_EQ(copyright.find("\nSource:"), std::string::npos);
      EXPECT_EQ(cpack.find("CPACK_DEBIAN_PACKAGE_HOMEPAGE"), std::string::npos);
    } else {
      EXPECT_NE(xml.find("\n  <url type=\"homepage\">" + homepage + "</url>\n"), std::string::npos) << xml;
      EXPECT_NE(nfo.find("\n  Web .......... " + homepage + "\n"), std::string::npos) << nfo;
      EXPECT_NE(copyright.find("\nSource: " + homepage + "\n"), std::string::npos);
      EXPECT_NE(cpack.find("set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"" + homepage + "\")"), std::string::npos);
    }
  }
}

TEST(HomePage, AnAddressThatIsNotOneFailsTheConfigureStep) {
  const std::string dir = scratchFolder("homepage-bad");
  const ShellRun configure = shell("cmake -S " + shellQuoted(MORVANE_SOURCE_DIR) + " -B " + shellQuoted(dir) +
                                   " -DMORVANE_BENCH=OFF '-DMORVANE_HOMEPAGE=example.org/<morvane>'");
  EXPECT_NE(configure.status, 0);
  EXPECT_NE(configure.output.find("MORVANE_HOMEPAGE is not an http or https address"), std::string::npos)
      << configure.output;
}

}  // namespace
