#include "classmgr/installation.h"

#include "classmgr/class_index.h"
#include "classmgr/files.h"
#include "classmgr/report.h"
#include "runtime/core/core.h"
#include "runtime/core/state_file.h"

namespace vek::classmgr {

namespace {

struct FileKind {
  const char* extension;
  const char* subdirectory;
  bool required;
};

constexpr FileKind kKinds[] = {
    {".cls", "/classes", true},
    {".dir", "/classes", true},
    {".o", "/lib", false},
    {".x", "/lib", false},
};

constexpr const char* kNoIndexWarning[] = {
    "*** No index file has been found for the class\r\n",
    "*** '%S'\r\n",
    "*** If this class depends on other classes, it\r\n",
    "*** will not link correctly.\r\n",
};

std::string installed(const std::string& base, const FileKind& k, const std::string& file) {
  return base + k.subdirectory + "/" + file;
}

// The class name becomes the name of files in the base directory and the
// current one; it names nothing else.
void check_name(const std::string& klass) {
  if (!is_plain_file_name(klass) || klass.empty()) fail(Message::IllegalName, klass);
}

// Changes to a class's files and its index line are made one at a time.
void lock_index(core::FileLock& lock, const std::string& base) {
  if (!lock.acquire(index_path(base))) fail(Message::CannotLockIndex);
}

}  // namespace

std::string base_directory(const Options& o) {
  // An empty name would put the classes under the root directory.
  if (o.has_base && !o.base.empty()) return o.base;
  // An unset variable and an empty one both end in the failure below, which does not return.
  if (auto dir = core::getenv("VEKDIR"); dir && !dir->empty()) return *dir;
  fail(Message::NoBaseDirectory);
}

void install(const std::string& klass, const std::string& base, bool quiet, io::Stream& console) {
  check_name(klass);
  // A class goes in whole: the required files are checked before the first
  // copy, every file and the index are written beside their places, and
  // only then do they take them, the index last.
  for (const FileKind& k : kKinds)
    if (k.required && !exists(klass + k.extension)) fail(Message::CannotOpenRequired, klass + k.extension);
  Staged change;
  for (const FileKind& k : kKinds) {
    const std::string source = klass + k.extension;
    if (exists(source)) change.copy(source, installed(base, k, source));
  }
  core::FileLock lock;
  lock_index(lock, base);
  const std::string ndx = klass + ".ndx";
  const bool indexed = exists(ndx);
  if (indexed) stage_index(change, base, klass, &ndx);
  change.commit();
  if (!indexed && !quiet) {
    for (const char* line : kNoIndexWarning) console.writef(line, {klass});
  }
}

void uninstall(const std::string& klass, const std::string& base) {
  check_name(klass);
  for (const FileKind& k : kKinds) {
    const std::string path = installed(base, k, klass + k.extension);
    if (k.required && !exists(path)) fail(Message::FileNotFound, path);
  }
  // The index line goes first: a failure after it leaves files of a class
  // that the index no longer lists, never a line of a class that is gone.
  core::FileLock lock;
  lock_index(lock, base);
  Staged change;
  stage_index(change, base, klass, nullptr);
  change.commit();
  for (const FileKind& k : kKinds) {
    const std::string path = installed(base, k, klass + k.extension);
    if (exists(path) && core::remove(path.c_str()) < 0) fail(Message::CannotRemoveFile, path);
  }
}

}  // namespace vek::classmgr
