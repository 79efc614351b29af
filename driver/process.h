// Running the tools and DOSBox as programs: a command line, where its
// standard streams come from and go to, and how it ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vek::driver {

struct Command {
  std::vector<std::string> argv;    // argv[0] is the program's path
  int in = -1, out = -1, err = -1;  // handles for 0, 1 and 2; -1 keeps vk's own
  bool feed = false;                // standard input is `input`, through a pipe
  std::string input;
  std::string cwd;                                       // empty: vk's own
  std::vector<std::pair<std::string, std::string>> env;  // set for the program
  int timeout_seconds = 0;                               // 0: no limit
};

struct Outcome {
  bool started = false;  // false: the program could not be run (see error)
  int status = -1;       // its exit code, or 128 + the signal that ended it
  bool timed_out = false;
  std::string error;  // why it could not be run
};

Outcome run(const Command& command);

// The path of `name` along PATH, or empty.
std::string find_on_path(const std::string& name);

bool executable(const std::string& path);

}  // namespace vek::driver
