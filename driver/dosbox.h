// What it takes to run DOS programs under DOSBox 0.74 without a screen:
// a configuration that mounts a host directory as C: and runs a batch file
// there, and batch lines that leave a program's exit code in a file, since
// DOSBox's command processor knows no %errorlevel%. `vk dos` and the test
// suite's DOSBox runner both build on this.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::driver::dosbox {

// A host directory as a DOS drive.
struct Mount {
  char drive;  // 'c', 'd', ...
  std::string path;
};

// The mounts are made, C: becomes the current drive, the batch file
// `batch` (a DOS path) is called and DOSBox ends. Captures go to
// `captures`.
std::string config(const std::vector<Mount>& mounts, std::string_view batch, const std::string& captures);

// Batch lines, CR LF each, to follow a program: one line is appended to
// `file` for every exit code from 1 to the program's. A redirection is
// carried out even when its `if` fails, so the file exists once the
// program has returned, and its line count is the exit code.
std::string status_lines(std::string_view file);
int status_of(std::string_view codes);

// The file of `dir` named `name` in any case (DOS names are upper case), or
// empty.
std::string find_file(const std::string& dir, std::string_view name);

// The environment DOSBox runs in: no display, no sound, its own files under
// `home`.
std::vector<std::pair<std::string, std::string>> environment(const std::string& home);

// The command line that runs DOSBox with the configuration file `conf`.
std::vector<std::string> command(const std::string& dosbox, const std::string& conf);

}  // namespace vek::driver::dosbox
