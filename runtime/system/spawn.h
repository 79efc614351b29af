// Running a program and waiting for it, without a shell: the program is
// the file path itself (no search along PATH), its argument 0 is path and
// its further arguments are passed exactly as given.
#pragma once

#include <sys/types.h>

namespace vek::system {

// Kinds of termination, the high byte of a status.
inline constexpr int kEnded = 0;        // the program called exit
inline constexpr int kInterrupted = 1;  // a signal ended it

struct Outcome {
  bool started = false;  // false: the program could not be run at all
  // The exit code in the low byte and the kind in the high byte; for a
  // program ended by a signal the low byte is the signal number.
  int status = 0;
};

// args: the arguments after argument 0, ended by a null pointer (or none
// when args is null). While the program runs, the caller ignores the
// keyboard's interrupt and quit signals, which reach the program.
Outcome run_program(const char* path, const char* const* args);

// The process of the program that run_program waits for, or 0: for a
// signal handler that passes its signal on.
pid_t running_program();

}  // namespace vek::system
