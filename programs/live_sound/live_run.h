// A live run of the show through a real sound server, recorded at the server: the show plays in
// real time to a PulseAudio sink while `parec` records the sink's monitor, each block of the
// recording stamped with the host's monotonic clock as it arrives. The show's own reading of the
// song position (MORVANE_ROWS) and its trace come with it. Events can be played on the server
// meanwhile: suspending the sink, or ending the server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/live_sound/thread_use.h"

namespace live {

struct Options {
  std::string program;                     // the morvane program
  std::string dataDir;                     // where it runs (vt.dat, intro.xm, main.xm)
  std::string workDir;                     // for the logs
  std::string server;                      // PULSE_SERVER of the sound server
  std::string sink = "null";               // the sink to record from
  std::string device = "Null Output";      // the device the show is told to play on
  double stopAfterS = 0;                   // SIGTERM after this long (0: let the show end)
  double suspendAtS = 0, suspendForS = 0;  // suspend the sink for a while (0: never)
  double killServerAtS = 0;                // end the sound server (0: never); needs serverPid
  int serverPid = 0;
  std::string start;    // MORVANE_START of the live run (empty: from the beginning)
  double limitS = 400;  // the run is killed after this long
  // The nice level of the show, the recorder and the thread that stamps its blocks, where the
  // system allows it (0: as they are). Tests raise them so that the suites running beside them
  // do not delay what is measured; the benchmark measures at the ordinary level.
  int niceness = 0;
};

// A block of the recording: its frames end at `endFrame` and arrived at `arrivedNs`.
struct Arrival {
  uint64_t endFrame;
  int64_t arrivedNs;
};

struct Recording {
  std::vector<int16_t> samples;  // interleaved stereo at 44100 Hz
  std::vector<Arrival> arrivals;
  uint64_t frames() const { return samples.size() / 2; }
};

struct Run {
  Recording recording;
  std::string rows, trace, out, err;  // the files and outputs of the show
  int status = -1;
  bool killed = false;
  double cpuSeconds = 0, wallSeconds = 0;
  std::vector<ThreadUse> threads;                                    // the show's threads, the main one first
  std::vector<ThreadSample> showThread;                              // its main thread, read every 100 ms
  int64_t suspendedAtNs = 0, resumedAtNs = 0, serverKilledAtNs = 0;  // host monotonic clock
  // When the suspend request had been carried out (pactl returned): on a busy machine pactl may
  // take a while to connect, and the sink plays until then.
  int64_t suspendDoneNs = 0;
};

int64_t monotonicNs();

// Starts the recording, waits until it delivers, runs the show. Throws std::runtime_error when
// a tool cannot be started.
Run runLive(const Options& options);

// A run of the same show in virtual time: its WAV file's samples and its rows and trace files.
struct VirtualRun {
  std::vector<int16_t> samples;  // interleaved stereo at 44100 Hz from machine time 0
  std::string rows, trace;
};
VirtualRun runVirtual(const Options& options);

}  // namespace live
