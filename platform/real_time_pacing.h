// How a machine in real time keeps pace with the show without burning a core. The show polls in
// loops (the song position, the retrace bit, the keyboard) and waits in runs of short waits with
// work between them. These rules tell a spin from work, let a spinning show rest until what it
// polls can change, and reckon a wait that follows closely on the last one from where that one
// was due to end, so wake-ups and work do not add up over a run of waits. In virtual time none of
// this applies: there a poll costs a fixed amount of machine time.
#pragma once

#include <cstdint>

class RealTimePacing {
 public:
  // Any contact of the show other than a poll: the show is working, not spinning.
  void touch() {
    consecutivePolls_ = 0;
    quietUntil_ = 0;
    lastQuietHintNs_ = -1;
    hintReadings_ = 0;
    wokeFromQuiet_ = false;
  }

  // The poll that is about to be made reads the retrace bit, which flips next at this moment.
  void retraceFlipsAt(int64_t t) {
    quietUntil_ = t;
    quietIsExact_ = true;
  }
  // The poll that is about to be made reads the song, whose position is expected to change next
  // at `t` (an expectation, re-estimated as the sound device reports its latency).
  void songChangesAt(int64_t t);

  struct Rest {
    bool due = false;    // the show is spinning: rest before this poll is answered
    int64_t until = 0;   // until then, or the machine's next event if sooner
    bool quiet = false;  // until what is polled can change
  };
  // A poll at `now`: whether the show should rest first, and until when.
  Rest poll(int64_t now);
  // The poll is answered at `now` (after the rest, if there was one).
  void polled(int64_t now, const Rest& rest);

  // A wait of the show that begins at `now` begins, by the show's reckoning, at the returned time.
  int64_t waitStart(int64_t now) const;
  // Where the last wait was due to end.
  void waitDue(int64_t until) { idleDueNs_ = until; }

 private:
  int consecutivePolls_ = 0;
  int64_t lastPollNs_ = 0;
  int64_t idleDueNs_ = 0;
  int64_t spinSinceNs_ = 0;       // when the current run of polls began
  int64_t quietUntil_ = 0;        // what is polled does not change before this
  int64_t lastQuietHintNs_ = -1;  // the expectation of the last reading of the song
  int hintReadings_ = 0;          // readings of the song in a row with that expectation
  bool wokeFromQuiet_ = false;    // the polls since the last rest until quietUntil_
  bool quietIsExact_ = false;     // quietUntil_ is when the retrace bit flips
};
