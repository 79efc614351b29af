#include "classmgr/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/core/signal_cleanup.h"

namespace vek::classmgr {

bool exists(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a symbolic link whose target is gone still counts as
  // existing.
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

namespace {

// A second name for an existing file, hidden beside it, so that a change
// refused halfway can put it back. A file system without links gives none:
// the change is then only as whole as its renames.
struct Old {
  bool existed = false;
  std::string name;  // empty: none
};

Old keep_old(const std::string& path) {
  if (!exists(path)) return {};
  const size_t slash = path.rfind('/') + 1;  // 0 without one
  std::string name = path.substr(0, slash) + "." + path.substr(slash) + ".old.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {true, {}};
  core::close(fd);
  if (::unlink(name.c_str()) == 0 && ::link(path.c_str(), name.c_str()) == 0) return {true, name};
  ::unlink(name.c_str());
  return {true, {}};
}

}  // namespace

void Staged::commit() {
  core::cleanup::Held held;
  std::vector<Old> old;
  for (File& f : files_) old.push_back(keep_old(f.file->target()));
  size_t done = 0;
  while (done < files_.size() && files_[done].file->commit()) ++done;
  // Refused halfway: back as it was, the old file where there was one and
  // none where there was none. An old file that cannot go back stays under
  // its second name.
  for (size_t i = 0; i < done && done < files_.size(); ++i) {
    const std::string& target = files_[i].file->target();
    if (!old[i].existed) {
      ::unlink(target.c_str());
    } else if (!old[i].name.empty()) {
      ::rename(old[i].name.c_str(), target.c_str());
      old[i].name.clear();
    }
  }
  for (const Old& o : old)
    if (!o.name.empty()) ::unlink(o.name.c_str());
  if (done < files_.size()) throw files_[done].refused;
}

}  // namespace vek::classmgr
