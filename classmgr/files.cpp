#include "classmgr/files.h"

#include <sys/stat.h>

#include "runtime/core/core.h"
#include "runtime/core/replace.h"
#include "classmgr/report.h"

namespace vek::classmgr {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// Closes the handle when the copy ends, however it ends.
struct Handle {
  int fd;
  ~Handle() {
    if (fd >= 0) core::close(fd);
  }
};

}  // namespace

void copy_file(const std::string& from, const std::string& to) {
  Handle in{core::open(from.c_str(), 0)};
  if (in.fd < 0) fail(Message::CannotOpenFile, from);
  core::Replacement out(to);
  if (out.fd() < 0) fail(Message::CannotCreateFile, to);
  char block[512];
  for (;;) {
    const long n = core::read(in.fd, block, sizeof block);
    if (n < 0) fail(Message::FileReadError, from);
    if (n == 0) break;
    if (core::write(out.fd(), block, static_cast<size_t>(n)) != n) fail(Message::FileWriteError, to);
  }
  if (!out.commit()) fail(Message::CannotCreateFile, to);
}

}  // namespace vek::classmgr
