#include "classmgr/files.h"

#include <sys/stat.h>

#include "runtime/core/core.h"
#include "runtime/core/signal_cleanup.h"

namespace vek::classmgr {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_plain_file_name(std::string_view name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

Handle::~Handle() {
  if (fd >= 0) core::close(fd);
}

core::Replacement& Staged::add(const std::string& path, const Failure& uncreated, Failure refused) {
  files_.push_back({std::make_unique<core::Replacement>(path), std::move(refused)});
  core::Replacement& file = *files_.back().file;
  if (file.fd() < 0) throw uncreated;
  return file;
}

core::Replacement& Staged::copy(const std::string& from, const std::string& to, int fd) {
  Handle in{fd >= 0 ? -1 : core::open(from.c_str(), 0)};
  if (fd < 0 && in.fd < 0) fail(Message::CannotOpenFile, from);
  const int source = fd >= 0 ? fd : in.fd;
  const Failure uncreated{Message::CannotCreateFile, to};
  core::Replacement& out = add(to, uncreated, uncreated);
  char block[512];
  for (;;) {
    const long n = core::read(source, block, sizeof block);
    if (n < 0) fail(Message::FileReadError, from);
    if (n == 0) break;
    if (core::write(out.fd(), block, static_cast<size_t>(n)) != n) fail(Message::FileWriteError, to);
  }
  return out;
}

void Staged::commit() {
  core::cleanup::Held held;
  for (File& f : files_)
    if (!f.file->commit()) throw f.refused;
}

}  // namespace vek::classmgr
