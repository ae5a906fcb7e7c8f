// Running the show's main: ProcessEnd and internal errors are caught here and nowhere else.
#include "platform/show_main.h"

#include <cstdio>
#include <exception>

#include "platform/host.h"

// Inlined into its caller it would lose the browser build's permission to catch, hence noinline.
extern "C" __attribute__((noinline)) int morvane_run_show_main(int argc, char** argv, int (*showMain)(int, char**)) {
  try {
    return showMain(argc, argv);
  } catch (const ProcessEnd& end) {
    return end.status;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "morvane: internal error: %s\n", e.what());
    return 70;
  }
}
