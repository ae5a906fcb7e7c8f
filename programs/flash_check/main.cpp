// morvane-flash-check: plays the show in virtual time and counts its flashes per second on every
// refresh (WCAG 2.x general and red flashes, fields of a third of the screen), as the show draws
// them and as a viewer with reduced flashing sees them. It names every span where some second
// holds more than 3 flashes or a red flash, with that span's worst second each way. It finds the
// show's data where the program does.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flashing/flash_watch.h"
#include "platform/host.h"
#include "platform/std_descriptors.h"
#include "run/show_output.h"
#include "show/driver.h"

namespace {

const char* const usage =
    "Usage: morvane-flash-check [--flashing full|reduced|both]\n"
    "Plays the show in virtual time and counts its flashes per\n"
    "second on every refresh: full as the show draws them, reduced as reduced flashing shows\n"
    "them, both (the default) side by side. Prints every span where some second holds more than\n"
    "3 flashes or a red flash. The show's data (vt.dat, intro.xm, main.xm) is looked for as the\n"
    "show looks for it: the current folder, MORVANE_DATA, the install's share/morvane, the XDG\n"
    "data folders.\n";

int fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "morvane-flash-check: %s\n", message.c_str());
  return 1;
}

// "m:ss-m:ss": from the whole second the span starts in to the one it has ended by.
std::string minutes(uint64_t first, uint64_t last) {
  const long from = long(std::floor(refreshSeconds(first)));
  const long to = long(std::ceil(refreshSeconds(last + 1)));
  char text[96];
  std::snprintf(text, sizeof text, "%ld:%02ld-%ld:%02ld", from / 60, from % 60, to / 60, to % 60);
  return text;
}

std::string figures(const WorstSecond& w) {
  return std::to_string(w.flashes) + (w.flashes == 1 ? " flash, " : " flashes, ") + std::to_string(w.redFlashes) +
         " red";
}

void printSpans(const char* name, const FlashRecord& record, const FlashRecord* reduced) {
  const std::vector<FlashSpan>& spans = record.spans();
  if (spans.empty()) {
    std::printf("%s flashing: no second over the limits; worst second %s\n", name, figures(record.worst()).c_str());
    return;
  }
  std::printf("%s flashing: %zu span%s over the limits (more than 3 flashes or a red flash in a second)\n", name,
              spans.size(), spans.size() == 1 ? "" : "s");
  for (const FlashSpan& span : spans) {
    std::printf("  %s  %6.2f-%6.2f s  worst second %s", minutes(span.first, span.last).c_str(),
                refreshSeconds(span.first), refreshSeconds(span.last + 1),
                figures({span.worstFlashes, span.worstRedFlashes}).c_str());
    // With reduced flashing: every second that ends while one of the span's could.
    if (reduced) {
      std::printf("; reduced %s", figures(reduced->worstIn(span.first, span.last + refreshesPerSecond - 1)).c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  openStandardDescriptors();
  std::string mode = "both";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arg == "--flashing" && i + 1 == argc) return fail("--flashing needs a value: full, reduced or both");
    if (arg == "--flashing") {
      mode = argv[++i];
      if (mode != "full" && mode != "reduced" && mode != "both") {
        return fail("--flashing must be full, reduced or both (got \"" + mode + "\")");
      }
      continue;
    }
    return fail("unknown argument \"" + arg + "\" (see -h)");
  }
  // The show as it is: the sound settings of a live run (a rate of 8000 Hz, say) would change
  // the song's timing, and with it the refreshes measured. The capture ignores them too.
  unsetenv("MORVANE_SOUND");
  const bool full = mode != "reduced", reduced = mode != "full";
  FlashWatch watch(full, reduced);
  int status = -1;
  std::string printed;
  {
    VirtualPc pc;
    pc.addObserver(&watch);
    ShowOutput output;
    char name[] = "morvane";
    char* showArgv[] = {name, nullptr};
    status = pc.run([&] { showMain(1, showArgv); });
    pc.finish();
    printed = output.release();
  }
  if (status != 0) {
    std::fputs(printed.c_str(), stderr);
    return fail("the show ended with status " + std::to_string(status) +
                " (vt.dat, intro.xm and main.xm are looked for in the current folder, MORVANE_DATA, the "
                "install's share/morvane and the XDG data folders)");
  }
  const FlashRecord& any = full ? watch.full() : watch.reduced();
  std::printf("%llu refreshes (%.2f s) measured\n", static_cast<unsigned long long>(any.refreshes()),
              refreshSeconds(any.refreshes()));
  if (full) printSpans("full", watch.full(), reduced ? &watch.reduced() : nullptr);
  if (reduced) {
    printSpans("reduced", watch.reduced(), nullptr);
    std::printf("reduced flashing changed %llu refreshes (smaller pulses, less red)\n",
                static_cast<unsigned long long>(watch.limiter().heldBack()));
  }
  // The report is the program's whole answer: one that did not reach its reader is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return fail(std::string("cannot write the report to standard output: ") + std::strerror(errno));
  }
  return 0;
}
