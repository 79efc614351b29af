// Native programs for the tests: linked Vcode translated by vkcgexe with
// the installation tree's libraries, and run under DOSBox inside a small
// wrapper (spawn.s) that gives them an exact command tail and brings their
// standard error back, which DOS's command processor cannot redirect.
//
//   auto exe = native::translate(dir + "/prog.vx", dir);
//   auto batch = dosbox::run_batch({native::spawned(exe.image, " one two")});
//   native::Run r = native::outcome(batch.results[0]);
#pragma once

#include <string>
#include <vector>

#include "tests/dosbox/dosbox.h"

namespace vek::native {

struct Exe {
  bool ok = false;
  std::string image;  // the .EXE file
  std::string log;    // what went wrong
};

// Runs vkcgexe on the linked program at vx in dir, where vkld left LIBDIR,
// with VEKDIR set to the installation tree.
Exe translate(const std::string& vx, const std::string& dir);

// How a native program is run.
struct Spawn {
  std::string tail;        // the command tail exactly as the program sees it at
                           // PSP:81h (at most 126 characters; the CR is added)
  std::string input;       // standard input; without one it is at its end at
                           // once, as for a program run with no input by test::run
  bool squeeze = false;    // load it into a block too small for its 64 KB data segment
  unsigned char fill = 0;  // what free memory holds when it is loaded
};

// The program that DOSBox runs for exe: the wrapper with exe behind it.
// It runs in a directory of its own (D1, D2, … in the order of the calls).
dosbox::Program spawned(const std::string& exe, const Spawn& how = {});

// The command tail that joins arguments as a command line does: each after
// one blank.
std::string tail_of(const std::vector<std::string>& args);

struct Run {
  bool finished = false;
  std::string out, err;  // the program's standard output and error
  int status = -1;
  std::string problem;  // set when the wrapper's report cannot be read
};

// What a spawned program did, from the wrapper's output.
Run outcome(const dosbox::Result& result);

}  // namespace vek::native
