// What the vkmake tests share: a directory with a makefile and files of
// chosen dates, vkmake run in it, and the texts it writes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::make::test {

// A temporary directory to run vkmake in.
class Workspace {
 public:
  Workspace() = default;
  explicit Workspace(const std::string& makefile) { write("VKmkfile", makefile); }

  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& bytes) const;
  // A shell script that may be run as a program.
  void script(const std::string& name, const std::string& body) const;
  // Sets the modification time (local time) of an existing or new file.
  void date(const std::string& name, int year, int month, int day, int hour, int minute, int second) const;
  // The same, minutes after 2020-01-01 00:00.
  void date(const std::string& name, int minutes) const;
  std::string read(const std::string& name) const;

 private:
  vek::test::TempDir dir_;
};

// vkmake with `args` in the workspace; PATH is /usr/bin:/bin and COMSPEC
// is unset unless `env` says otherwise.
vek::test::RunResult vkmake(const Workspace& w, const std::vector<std::string>& args = {},
                            const vek::test::RunOptions& base = {});

// Run options that set these environment variables.
vek::test::RunOptions env(std::map<std::string, std::string> variables);

// Lines joined with CR LF after each.
std::string lines(const std::vector<std::string>& text);
// The error line of standard error.
std::string error(int line, const std::string& message);

}  // namespace vek::make::test
