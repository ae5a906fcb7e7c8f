// A private PulseAudio server with a null sink for the live sound tests, started and stopped by
// scripts/pulse-server.sh. ./test.sh starts one for the whole run (MORVANE_PULSE_SERVER); a
// test that needs a server of its own (to suspend its sink, or to end it) starts another.
#pragma once

#include <string>

class PulseServer {
 public:
  // Starts a server in a fresh folder; ok() tells whether it answers, why() why not.
  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool ok() const { return !address_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& address() const { return address_; }  // for PULSE_SERVER
  int pid() const;

 private:
  std::string dir_, address_, why_;
};

// The server of this test run: the one ./test.sh started, or else one started on first use.
// False, with the reason in `why`, when none can be had.
bool sharedPulseServer(std::string& address, std::string& why);
