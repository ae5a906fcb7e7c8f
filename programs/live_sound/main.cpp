// morvane-live-sound: plays the show live through a PulseAudio sink while recording the sink, and
// reports how it sounded against the virtual run: dropouts, frames that match, and the error
// between "the show read row R" and "row R was heard", overall and per part.
//
//   morvane-live-sound [--stop-after S] [--suspend AT:FOR] [--sink NAME] [--device NAME]
//                      [--work DIR] [--program PATH]
// Runs in the folder with the show's data; the server is the one PULSE_SERVER names.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "programs/live_sound/live_report.h"

namespace {

// Summary of one list of errors in milliseconds: the mean, the 5th and 95th percentiles, the value
// farthest from zero with its sign kept, and how many values there are.
struct Stats {
  double mean, p5, p95, worst;
  size_t n;
};

// The mean is built as a running sum of x/n. Worst keeps the first value with the largest
// magnitude, because the comparison is strict. Example: {-3, 1, 2} gives mean 0 and worst -3. On
// an empty list the loop does not run, so mean and worst stay 0.
Stats stats(const std::vector<double>& v) {
  Stats s{0, live::percentile(v, 0.05), live::percentile(v, 0.95), 0, v.size()};
  for (double x : v) {
    s.mean += x / double(v.size());
    if (std::abs(x) > std::abs(s.worst)) s.worst = x;
  }
  return s;
}

void printStats(const char* name, const std::vector<double>& v) {
  const Stats s = stats(v);
  // The fixed field widths line up the "all" row and every part's row in one column layout.
  std::printf("  %-22s %5zu rows  mean %+6.1f  p5 %+6.1f  p95 %+6.1f  worst %+6.1f ms\n", name, s.n, s.mean, s.p5,
              s.p95, s.worst);
}

// Figures over all, then per part in the order the parts came.
void printByPart(const char* title, const std::vector<std::pair<std::string, double>>& errors) {
  std::printf("%s:\n", title);
  std::vector<double> all;
  // The map gives each part's values, but it would list the part names alphabetically, so `order`
  // keeps each name at its first appearance.
  std::map<std::string, std::vector<double>> byPart;
  std::vector<std::string> order;
  for (const auto& [part, error] : errors) {
    all.push_back(error);
    // The count is checked before byPart[part] is used, because operator[] creates the entry and
    // would hide that the part is new.
    if (!byPart.count(part)) order.push_back(part);
    byPart[part].push_back(error);
  }
  printStats("all", all);
  for (const std::string& p : order) printStats(p.c_str(), byPart[p]);
}

// Reads trace lines of the form "<ms> <event> <part> ...". It returns the milliseconds from
// introPart's leave to the first openingPart enter after it, or -1 when either line is absent.
// Example: "5000 leave introPart" followed by "5120 enter openingPart" gives 120. A line that
// fails to parse leaves event empty and matches nothing.
double changeOverMs(const std::string& trace) {
  std::istringstream in(trace);
  std::string line;
  long long left = -1;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    long long ms;
    std::string event, part;
    l >> ms >> event >> part;
    if (event == "leave" && part == "introPart") left = ms;
    if (event == "enter" && part == "openingPart" && left >= 0) return double(ms - left);
  }
  return -1;
}

// The CPU of each thread, and the main thread's part by part: CPU milliseconds and times it was
// put on a processor per second of the part.
void printThreads(const live::Run& run) {
  std::printf("CPU by thread:\n");
  for (const live::ThreadUse& t : run.threads) {
    std::printf("  %-16s %.2f s (%.3f %% of a core), on a processor %.0f times a second\n", t.name.c_str(),
                t.cpuSeconds, 100.0 * t.cpuSeconds / run.wallSeconds, double(t.runs) / run.wallSeconds);
  }
  // An epoch of 0 means the rows gave no start, and the per-part table is skipped. Part times in
  // the trace are offsets from this epoch, so adding it puts them on the samples' clock.
  const int64_t epoch = live::parseRows(run.rows).epoch;
  const std::vector<live::PartEntry> parts = live::parseTrace(run.trace);
  const std::vector<live::ThreadSample>& s = run.showThread;
  if (s.empty() || parts.empty() || epoch == 0) return;
  // The reading nearest to a moment (host monotonic ns).
  auto at = [&s](int64_t ns) {
    // This is a linear scan for the smallest distance in time. On a tie it keeps the earlier
    // sample.
    return *std::min_element(s.begin(), s.end(), [ns](const live::ThreadSample& a, const live::ThreadSample& b) {
      return std::llabs(a.atNs - ns) < std::llabs(b.atNs - ns);
    });
  };
  std::printf("main thread by part (CPU, times on a processor):\n");
  for (size_t p = 0; p < parts.size(); ++p) {
    const int64_t from = epoch + parts[p].ns;
    // The last part runs until the final sample taken.
    const int64_t to = p + 1 < parts.size() ? epoch + parts[p + 1].ns : s.back().atNs;
    const live::ThreadSample a = at(from), b = at(to);
    const double seconds = double(b.atNs - a.atNs) / 1e9;
    // A part shorter than the gap between samples maps both ends to the same sample, which makes
    // seconds 0. Skipping it keeps the rates below from dividing by zero.
    if (seconds <= 0) continue;
    std::printf("  %-22s %6.1f s  %5.2f ms/s  %4.0f /s\n", parts[p].part.c_str(), seconds,
                (b.cpuSeconds - a.cpuSeconds) * 1000.0 / seconds, double(b.runs - a.runs) / seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  live::Options o;
  char cwd[4096];
  // If getcwd fails, the data folder falls back to ".", and the default program and work paths are
  // built from it.
  o.dataDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  o.program = o.dataDir + "/morvane";
  o.workDir = o.dataDir + "/live-sound";
  if (const char* server = std::getenv("PULSE_SERVER")) o.server = server;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Every option takes the next argument as its value. A missing value becomes "", which atof
    // turns into 0.
    const std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--stop-after") {
      o.stopAfterS = std::atof(v.c_str());
    } else if (a == "--suspend") {
      o.suspendAtS = std::atof(v.c_str());
      // "--suspend 30:2.5" gives AT 30, because atof stops at the colon, and FOR 2.5 from the text
      // after it. With no colon, find returns npos and npos+1 wraps to 0, so both take the same
      // number.
      o.suspendForS = std::atof(v.substr(v.find(':') + 1).c_str());
    } else if (a == "--sink") {
      o.sink = v;
    } else if (a == "--device") {
      o.device = v;
    } else if (a == "--work") {
      o.workDir = v;
    } else if (a == "--program") {
      o.program = v;
    } else {
      std::fprintf(stderr, "morvane-live-sound: unknown argument %s\n", a.c_str());
      return 2;
    }
    // Steps past the value just consumed, so it is not read as an option.
    ++i;
  }
  if (o.server.empty()) {
    std::fputs("morvane-live-sound: PULSE_SERVER names no sound server\n", stderr);
    return 2;
  }
  // The work folder may already exist; mkdir then leaves it as it is.
  mkdir(o.workDir.c_str(), 0755);
  try {
    // The virtual run is made first and serves as the reference. The live run is then compared
    // against it, using the two song files to locate each song in the recording.
    const live::VirtualRun reference = live::runVirtual(o);
    const live::Run run = live::runLive(o);
    const live::Report r = live::compare(run, reference, {o.dataDir + "/intro.xm", o.dataDir + "/main.xm"});

    std::printf("show: status %d, %.1f s, CPU %.2f s (%.2f %% of a core)\n", run.status, run.wallSeconds,
                run.cpuSeconds, 100.0 * run.cpuSeconds / run.wallSeconds);
    printThreads(run);
    std::printf("this machine: a thread's timed sleep and wake costs %.0f us of CPU\n", live::wakeCostMicroseconds());
    std::printf("songs: %d started, %d found in the recording; %.3f %% of %llu frames match\n", r.songsStarted,
                r.songsFound, 100.0 * r.matchedShare(), (unsigned long long)r.comparedFrames);
    double total = 0, longest = 0;
    for (const live::Dropout& d : r.dropouts) {
      total += d.ms;
      longest = std::max(longest, d.ms);
    }
    std::printf("dropouts: %zu, %.1f ms in all, longest %.1f ms; sound dropped by the sink: %.1f ms\n",
                r.dropouts.size(), total, longest, r.lostMs);
    std::printf("  of which the show's mixing was late: %.1f ms\n",
                double(live::parseRows(run.rows).lateFrames) * 1000.0 / 44100);
    for (const live::Dropout& d : r.dropouts) {
      std::printf("  song %d at %.3f s: %.1f ms\n", d.song, double(d.streamFrame) / 44100, d.ms);
    }
    for (size_t s = 0; s < r.driftMsPerMinute.size(); ++s) {
      std::printf("drift of the song position against the sink, song %zu: %+.2f ms per minute\n", s,
                  r.driftMsPerMinute[s]);
    }
    std::printf("change of song: %.0f ms live, %.0f ms virtual\n", changeOverMs(run.trace),
                changeOverMs(reference.trace));
    // Pairs each error with its part, so printByPart can group them while keeping the order of the
    // parts.
    std::vector<std::pair<std::string, double>> read, position;
    for (const live::RowError& e : r.rows) read.push_back({e.part, e.errorMs});
    for (const live::Estimate& e : r.estimates) position.push_back({e.part, e.errorMs});
    printByPart("row read minus row heard, for each row read right after the row before it (positive: read late)",
                read);
    printByPart("song position (frames the show took as heard) minus what the sink played, at each new row read",
                position);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvane-live-sound: %s\n", e.what());
    return 1;
  }
  return 0;
}
