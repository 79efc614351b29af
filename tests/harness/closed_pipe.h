// A pipe whose reading end is closed: a tool that gets its writing end as
// standard output meets a closed pipe on its first write.
#pragma once

#include <unistd.h>

#include <string>

namespace vek::test {

class ClosedPipe {
 public:
  ClosedPipe() {
    if (::pipe(fds_) == 0) ::close(fds_[0]);
  }
  ~ClosedPipe() {
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  ClosedPipe(const ClosedPipe&) = delete;
  ClosedPipe& operator=(const ClosedPipe&) = delete;

  // The shell redirection that makes it standard output of a command.
  std::string redirection() const { return ">&" + std::to_string(fds_[1]); }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace vek::test
