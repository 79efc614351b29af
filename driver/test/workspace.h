// A directory of its own for each test of vk, with the examples copied in
// when a test wants them, and vk run there without VEKDIR: it finds the
// tree beside its own directory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::driver {

class Workspace {
 public:
  void copy_examples();
  std::string path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& text) const;
  // Replaces the first `from` in the file; a test failure when it is not there.
  void replace(const std::string& name, const std::string& from, const std::string& to) const;
  // The names in the directory, sorted.
  std::vector<std::string> listing() const { return names(path()); }
  static std::vector<std::string> names(const std::string& dir);
  // Inode and modification time of each file: equal when none was written.
  std::vector<std::pair<long, long>> stamps(const std::vector<std::string>& names) const;

  test::RunResult vk(const std::vector<std::string>& args, const std::string& input = {},
                     test::RunOptions options = {}) const;

 private:
  test::TempDir dir_;
};

// Links the modules and then `last` (the bytes of a module) with vkld and
// runs the program under vkx; its standard output.
std::string link_and_run(const Workspace& w, const std::vector<std::string>& modules,
                         const std::string& last);

}  // namespace vek::driver
