// Private PulseAudio servers for the live sound tests.
#include "support/pulse_server.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The helper script that the constructor calls with start and the destructor calls with stop, each
// time passing the server's folder.
std::string script() { return std::string(MORVANE_SOURCE_DIR) + "/scripts/pulse-server.sh"; }

// Runs a shell command; returns its standard output (and the exit status in `status`).
std::string run(const std::string& command, int& status) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  // If popen fails, status is -1 and the output is empty, so callers treat it like a failed
  // command.
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), int(buffer.size()), p)) out += buffer.data();
  // pclose gives the command's wait status, so any non-zero value means failure. Trailing newlines
  // and spaces are then trimmed so a one-line answer can be used as an address.
  status = pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

PulseServer::PulseServer() {
  // The counter gives every server in this process its own folder: the second server of process
  // 4242 gets morvane-pulse-4242-1.
  static int count = 0;
  const char* tmp = std::getenv("TMPDIR");
  dir_ = (fs::path(tmp ? tmp : "/tmp") / ("morvane-pulse-" + std::to_string(getpid()) + "-" + std::to_string(count++)))
             .string();
  // A folder left by an earlier process with the same pid is cleared before the start.
  fs::remove_all(dir_);
  if (system("command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null 2>&1") != 0) {
    why_ = "pulseaudio and pactl are not installed (./test.sh installs them)";
    return;
  }
  int status = 0;
  // With 2>&1 the script's error text is captured too, so on failure the returned text becomes the
  // reason in why_.
  const std::string address = run(script() + " start '" + dir_ + "' 2>&1", status);
  if (status != 0) {
    why_ = "the PulseAudio server did not start: " + address;
    return;
  }
  address_ = address;
}

// Stop and removal run even when the server never started; their errors are ignored, so
// destruction cannot throw.
PulseServer::~PulseServer() {
  int status = 0;
  run(script() + " stop '" + dir_ + "' 2>&1", status);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// Returns 0 when server.pid is missing or does not begin with a number.
int PulseServer::pid() const {
  std::ifstream in(dir_ + "/server.pid");
  int pid = 0;
  in >> pid;
  return pid;
}

bool sharedPulseServer(std::string& address, std::string& why) {
  // A non-empty MORVANE_PULSE_SERVER wins, and no server of our own is started.
  if (const char* given = std::getenv("MORVANE_PULSE_SERVER"); given && *given) {
    address = given;
    return true;
  }
  // A function-local static starts at most one server, on the first call that needs it. A failed
  // start is kept, so later calls report the same reason; the server is stopped at program exit.
  static std::unique_ptr<PulseServer> own = std::make_unique<PulseServer>();
  if (!own->ok()) {
    why = own->why();
    return false;
  }
  address = own->address();
  return true;
}
