#include "classmgr/installation.h"

#include "classmgr/class_index.h"
#include "runtime/core/core.h"
#include "classmgr/files.h"
#include "classmgr/report.h"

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

}  // namespace

std::string base_directory(const Options& o) {
  // An empty name would put the classes under the root directory.
  if (o.has_base && !o.base.empty()) return o.base;
  if (auto dir = core::getenv("VEKDIR"); dir && !dir->empty()) return *dir;
  fail(Message::NoBaseDirectory);
}

void install(const std::string& klass, const std::string& base, bool quiet, io::Stream& console) {
  // A class goes in whole: the required files are checked before the first
  // copy.
  for (const FileKind& k : kKinds)
    if (k.required && !exists(klass + k.extension)) fail(Message::CannotOpenRequired, klass + k.extension);
  for (const FileKind& k : kKinds) {
    const std::string source = klass + k.extension;
    if (exists(source)) copy_file(source, installed(base, k, source));
  }
  const std::string ndx = klass + ".ndx";
  if (exists(ndx)) {
    merge_index_line(base, klass, ndx);
  } else if (!quiet) {
    for (const char* line : kNoIndexWarning) console.writef(line, {klass});
  }
}

void uninstall(const std::string& klass, const std::string& base) {
  for (const FileKind& k : kKinds) {
    const std::string path = installed(base, k, klass + k.extension);
    if (k.required && !exists(path)) fail(Message::FileNotFound, path);
  }
  for (const FileKind& k : kKinds) {
    const std::string path = installed(base, k, klass + k.extension);
    if (exists(path) && core::remove(path.c_str()) < 0) fail(Message::CannotRemoveFile, path);
  }
  remove_index_line(base, klass);
}

}  // namespace vek::classmgr
