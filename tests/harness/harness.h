// Test harness shared by the tool tests: run a program with given input,
// arguments, environment and directory, and look at what it did.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test {

struct RunOptions {
  std::string cwd;                         // empty: the test's own directory
  std::map<std::string, std::string> env;  // set or override
  std::vector<std::string> unset;          // remove from the environment
  bool clear_env = false;                  // start from an empty environment
  int timeout_seconds = 60;                // killed after this; timed_out set
  bool output_closed = false;              // standard output: a pipe nobody reads
};

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit code, or 128 + signal number
  bool signaled = false;
  bool timed_out = false;
};

// Runs argv[0] (a path) with the rest as arguments, feeding `input` on
// standard input.
RunResult run(const std::vector<std::string>& argv, std::string_view input = {},
              const RunOptions& options = {});

// Path of a tool built into build/bin, and of the installation tree build/vek.
std::string tool(std::string_view name);
std::string tree();

// A fresh directory removed again (with its contents) at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool exists(const std::string& path);

// Bytes shown with C escapes, for readable failure messages.
std::string escaped(std::string_view bytes);

}  // namespace vek::test
