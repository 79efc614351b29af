// Whole files: whether one is there, and the new files of one change,
// which take their places together.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classmgr/report.h"
#include "runtime/core/replace.h"

namespace vek::classmgr {

// True when the directory holds an entry of that name, readable or not.
bool exists(const std::string& path);

// True when a name names a file in its directory and nothing else: no "/"
// or "\\", and not "." or "..".
bool is_plain_file_name(std::string_view name);

// Closes the handle, if there is one, however the scope ends.
struct Handle {
  int fd;
  ~Handle();
};

// The files of one change, each written first to a temporary file beside
// its place; commit() renames them into place in the order they were
// added, so that a failure before then (a full disk, an interrupt) leaves
// every place as it was, and a rename refused halfway puts back the files
// renamed before it. Files not committed are removed.
class Staged {
 public:
  // A temporary file for `path`; `uncreated` is the error when there is
  // none, `refused` when it cannot be put in place.
  core::Replacement& add(const std::string& path, const Failure& uncreated, Failure refused);
  // The copy of `from` (a file name, or the handle `fd` open on it), in
  // 512-byte blocks: "cannot open file", "cannot create file", "file read
  // error", "file write error".
  core::Replacement& copy(const std::string& from, const std::string& to, int fd = -1);
  // Puts every file in place, with the terminating signals held back so
  // that an interrupt does not cut the change in two.
  void commit();

 private:
  struct File {
    std::unique_ptr<core::Replacement> file;
    Failure refused;
  };
  std::vector<File> files_;
};

}  // namespace vek::classmgr
