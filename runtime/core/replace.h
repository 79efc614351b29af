// Writing a file whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only when complete and on
// the disk. A terminating signal removes the temporary file.
#pragma once

#include <string>

namespace vek::core {

class Replacement {
 public:
  // Creates the temporary file in the target's directory; fd() is −1 when
  // that fails.
  explicit Replacement(std::string target);
  ~Replacement();  // removes the temporary file unless committed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  int fd() const { return fd_; }
  const std::string& target() const { return target_; }
  // Syncs and closes the temporary file and renames it over the target,
  // then syncs the directory; false (and the target untouched) when any
  // step before the rename fails.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void abandon();

 private:
  std::string directory() const;
  void sync_directory() const;

  std::string target_, temp_;
  int fd_ = -1;
  int slot_ = -1;  // its entry in the table the signal handler walks
};

}  // namespace vek::core
