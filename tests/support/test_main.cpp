// The main of every test suite: GoogleTest's, run in an environment that holds nothing of the
// machine's or the user's copies of the show. The program looks for its data in MORVANE_DATA,
// the user's XDG data folder and the system's (/usr/share/morvane once the package is installed);
// a test that found the show's files there would test that copy, not the build's.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  unsetenv("MORVANE_DATA");
  setenv("XDG_DATA_HOME", "/nonexistent", 1);
  setenv("XDG_DATA_DIRS", "/nonexistent", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
