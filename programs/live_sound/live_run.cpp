// Live and virtual runs of the show for the live sound check.
#include "programs/live_sound/live_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace live {

// The same steady clock stamps the recording's arrivals, the suspend and kill times and the run's
// wall time, so all of these can be compared directly.
int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts `args` with the environment changed by `env`, in `cwd`, its standard output to
// `outFd` (or a file) and its standard error to `errPath`. Returns the process id.
pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const std::string& cwd,
            int outFd, const std::string& outPath, const std::string& errPath, int niceness = 0) {
  // Only the child runs past the return below; it changes its own niceness, descriptors, directory
  // and environment, so the parent is untouched.
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  if (niceness != 0) setpriority(PRIO_PROCESS, 0, niceness);
  // Standard input comes from /dev/null, so a child can never wait on the terminal.
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  if (outFd >= 0) {
    dup2(outFd, 1);
  } else {
    // An empty `outPath` sends standard output to /dev/null; a named file is truncated on each
    // run.
    const int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
  }
  const int err = open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  // Descriptors from 3 up to 255 are closed, so a child does not keep the parent's other
  // descriptors, such as the recorder's pipe, open.
  for (int fd = 3; fd < 256; ++fd) close(fd);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  for (const auto& [k, v] : env) {
    // An empty value removes the variable, which is how runLive clears DISPLAY and
    // WAYLAND_DISPLAY.
    if (v.empty()) {
      unsetenv(k.c_str());
    } else {
      setenv(k.c_str(), v.c_str(), 1);
    }
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Exit codes 126 (chdir failed) and 127 (exec failed) follow the shell's convention.
  execvp(argv[0], argv.data());
  _exit(127);
}

int runQuietly(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  const pid_t pid = spawn(args, env, "", -1, "", "");
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the recorder's output as it comes, stamping each block.
class Recorder {
 public:
  // The format, rate and channel count must match the 44100 Hz interleaved stereo that Recording
  // and the report assume; the 10 ms latency keeps blocks small, so their arrival stamps are
  // fine-grained.
  Recorder(const Options& o) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=10",
                  "--device=" + o.sink + ".monitor"},
                 {{"PULSE_SERVER", o.server}}, "", fds[1], "", o.workDir + "/parec.log", o.niceness);
    // The parent closes its write end, so once parec exits the read in readLoop returns 0 and the
    // thread ends.
    close(fds[1]);
    fd_ = fds[0];
    thread_ = std::thread([this, niceness = o.niceness] {
      if (niceness != 0) setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
      readLoop();
    });
  }
  ~Recorder() { stop(); }
  // Waits until the monitor delivers (a fresh null sink's monitor is silent for a while).
  bool waitForData(double seconds) {
    const int64_t until = monotonicNs() + int64_t(seconds * 1e9);
    while (monotonicNs() < until) {
      // 44100 * 4 / 10 = 17640 bytes, a tenth of a second of 16-bit stereo.
      if (bytes_.load() > 44100 * 4 / 10) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // parec is ended before the join: the reader only leaves its loop at end of file, so joining
  // first would block while parec runs. A second call, as from the destructor, finds nothing left
  // to stop and returns an empty recording.
  Recording stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return std::move(recording_);
  }

 private:
  // The stamp is taken as soon as read returns; `pending` carries a partial frame over to the next
  // read. For example, 1030 bytes add 257 frames and keep 2 bytes back, so `samples` only ever
  // holds whole frames and each Arrival's endFrame counts whole frames.
  void readLoop() {
    std::vector<char> buffer(65536);
    std::string pending;
    for (;;) {
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) break;
      const int64_t now = monotonicNs();
      pending.append(buffer.data(), size_t(n));
      const size_t whole = pending.size() / 4 * 4;
      const size_t at = recording_.samples.size();
      recording_.samples.resize(at + whole / 2);
      std::memcpy(&recording_.samples[at], pending.data(), whole);
      pending.erase(0, whole);
      recording_.arrivals.push_back(Arrival{recording_.frames(), now});
      // Atomic because waitForData reads it from the calling thread.
      bytes_ += uint64_t(n);
    }
  }

  pid_t pid_ = 0;
  int fd_ = -1;
  std::thread thread_;
  Recording recording_;
  std::atomic<uint64_t> bytes_{0};
};

// The first 44 bytes are skipped as the canonical WAV header, and an odd trailing byte is dropped.
std::vector<int16_t> wavSamples(const std::string& path) {
  const std::string bytes = readText(path);
  if (bytes.size() < 44) throw std::runtime_error("no WAV file from the virtual run: " + path);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

}  // namespace

Run runLive(const Options& o) {
  Run run;
  // The recorder runs and delivers before the show is spawned, so the recording covers the show's
  // very first sound.
  Recorder recorder(o);
  if (!recorder.waitForData(10)) throw std::runtime_error("the sink's monitor delivered nothing in 10 s");
  const std::string rows = o.workDir + "/live-rows.txt", trace = o.workDir + "/live-trace.txt";
  std::map<std::string, std::string> env = {{"PULSE_SERVER", o.server},
                                            {"MORVANE_SOUND", "device=" + o.device},
                                            {"MORVANE_ROWS", rows},
                                            {"MORVANE_TRACE", trace}};
  if (!o.start.empty()) env["MORVANE_START"] = o.start;
  env["DISPLAY"] = "";
  env["WAYLAND_DISPLAY"] = "";
  const int64_t start = monotonicNs();
  const pid_t pid = spawn({o.program}, env, o.dataDir, -1, o.workDir + "/live-out.txt", o.workDir + "/live-err.txt",
                          o.niceness);
  bool stopped = false, suspended = false, resumed = false, serverKilled = false;
  int status = 0;
  struct rusage usage = {};
  ThreadWatch watch(pid);
  int64_t lastSampleNs = 0;
  // The loop polls every 5 ms, so each timed event below fires at most about 5 ms late, and each
  // fires only once because of its flag.
  for (;;) {
    const int64_t nowNs = monotonicNs();
    if (nowNs - lastSampleNs >= 100'000'000) {
      watch.sample(nowNs);
      lastSampleNs = nowNs;
    }
    // WNOHANG keeps the loop polling; rusage is only filled in once the child has been reaped.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    const double t = double(monotonicNs() - start) / 1e9;
    if (o.stopAfterS > 0 && !stopped && t >= o.stopAfterS) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    if (o.suspendForS > 0 && !suspended && t >= o.suspendAtS) {
      // Stamps are taken both before and after pactl, because pactl may take a while before the
      // sink actually stops.
      run.suspendedAtNs = monotonicNs();
      runQuietly({"pactl", "suspend-sink", o.sink, "1"}, {{"PULSE_SERVER", o.server}});
      run.suspendDoneNs = monotonicNs();
      suspended = true;
    }
    if (suspended && !resumed && t >= o.suspendAtS + o.suspendForS) {
      // The sink may play again before pactl returns: the resume counts from the request.
      run.resumedAtNs = monotonicNs();
      runQuietly({"pactl", "suspend-sink", o.sink, "0"}, {{"PULSE_SERVER", o.server}});
      resumed = true;
    }
    if (o.killServerAtS > 0 && !serverKilled && t >= o.killServerAtS && o.serverPid > 0) {
      run.serverKilledAtNs = monotonicNs();
      kill(o.serverPid, SIGKILL);
      serverKilled = true;
    }
    // The hard limit uses SIGKILL, unlike the SIGTERM of `stopAfterS`.
    if (t >= o.limitS && !run.killed) {
      kill(pid, SIGKILL);
      run.killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.wallSeconds = double(monotonicNs() - start) / 1e9;
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A show ended by a signal reports 128 plus the signal number, as shells do.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.threads = watch.threads();
  run.showThread = watch.mainThread();
  // What the sink played last reaches the monitor a little later.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Stopping the recorder moves its samples into the run; the raw file written next holds those
  // samples with no header.
  run.recording = recorder.stop();
  if (std::FILE* raw = std::fopen((o.workDir + "/recording.raw").c_str(), "wb")) {
    std::fwrite(run.recording.samples.data(), 2, run.recording.samples.size(), raw);
    std::fclose(raw);
  }
  run.rows = readText(rows);
  run.trace = readText(trace);
  run.out = readText(o.workDir + "/live-out.txt");
  run.err = readText(o.workDir + "/live-err.txt");
  return run;
}

// Stdout goes to /dev/null and the exit status is not used; the WAV file is what counts, and
// wavSamples throws when it is shorter than a header.
VirtualRun runVirtual(const Options& o) {
  const std::string wav = o.workDir + "/virtual.wav", rows = o.workDir + "/virtual-rows.txt",
                    trace = o.workDir + "/virtual-trace.txt";
  const pid_t pid = spawn({o.program},
                          {{"MORVANE_CLOCK", "virtual"},
                           {"MORVANE_WAV", wav},
                           {"MORVANE_ROWS", rows},
                           {"MORVANE_TRACE", trace},
                           {"MORVANE_SOUND", "device=auto"}},
                          o.dataDir, -1, "", o.workDir + "/virtual-err.txt");
  int status = 0;
  waitpid(pid, &status, 0);
  VirtualRun v;
  v.samples = wavSamples(wav);
  v.rows = readText(rows);
  v.trace = readText(trace);
  return v;
}

}  // namespace live
