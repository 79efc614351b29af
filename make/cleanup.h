// A target whose actions failed or were interrupted must not pass for a
// good one at the next run: when they made or changed its file, the file
// goes. An interrupt that comes while actions run waits for the program
// to end (the signal is passed on to it), then vkmake cleans up and ends
// by the signal.
#pragma once

#include <sys/stat.h>

#include <string>

#include "runtime/core/diagnostics.h"

namespace vek::make {

// Thrown when a signal came while actions ran; the run ends by it.
struct Interrupted {};

// SIGINT, SIGTERM and SIGHUP, caught for one run (unless ignored) and put
// back as they were at its end.
class Interrupts {
 public:
  Interrupts();
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  // The signal that came while actions ran, or 0.
  static int pending();
  // Throws Interrupted when one came.
  static void check();
  // A program ended by the keyboard's interrupt, which vkmake ignores
  // while it waits: the interrupt was meant for vkmake as well.
  static void program_ended(int status);
  // Ends the process as the pending signal would have ended it.
  [[noreturn]] static void end();
};

// The file of the target whose actions run.
class Watched {
 public:
  Watched() = default;
  ~Watched() { clear(); }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;

  // Before the first action: what the file is now (in the directory of
  // now, which a cd among the actions does not change). Signals wait for
  // the program from here on.
  void begin(const char* name);
  // The actions went well: the file stays.
  void clear();
  // After a failure or an interrupt: removes the file if the actions made
  // or changed it (not a directory), and says so.
  void discard(core::Diagnostics& diag);

 private:
  struct Seen {
    bool exists = false;
    struct stat st {};
  };
  Seen look() const;

  std::string name_;
  int directory_ = -1;
  Seen before_;
};

}  // namespace vek::make
