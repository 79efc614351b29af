/*
 * Keeps the directories of PATH as a list in the pool and looks for a program by trying file names
 * until one exists. locate takes the directories in list order and, in DOS mode, tries the four
 * endings in one directory before going to the next. Every attempt overwrites `found`, so its
 * content counts only when locate returns it.
 */
#include "make/search.h"

#include <cstring>
#include <string_view>

#include "make/model.h"
#include "make/output.h"
#include "runtime/system/system.h"
#include "runtime/classlib/vstring.h"

namespace vek::make {

namespace {

constexpr const char* kExtensions[] = {"", ".com", ".exe", ".bat"};

void add_directory(State& s, std::string_view name) {
  uint16_t n = save(s, name);
  uint16_t offset;
  *make<Directory>(s, offset) = {n, 0};
  if (s.last_path) {
    at<Directory>(s, s.last_path)->next = offset;
  } else {
    s.path = offset;
  }
  s.last_path = offset;
}

// Tries directory/name + extension (no directory: the name alone). A
// candidate that does not fit the name buffer is not tried.
bool exists(const State& s, const char* directory, const char* name, const char* extension, char* found) {
  // The extra 1 is the '/'. A length of 255 still fits, with the last of the 256 bytes for the
  // NUL.
  size_t need = std::strlen(name) + std::strlen(extension) + (directory ? std::strlen(directory) + 1 : 0);
  if (need >= kNameSize) return false;
  if (directory) {
    str::nformat(found, kNameSize, "%S/%S%S", {directory, name, extension});
  } else {
    str::nformat(found, kNameSize, "%S%S", {name, extension});
  }
  trace(s, 4, "locating program: %S", {found});
  uint16_t status[system::kStatusWords];
  return system::System::stat(found, status) == 0;
}

bool exists_with_extensions(const State& s, const char* directory, const char* name, char* found) {
  for (const char* e : kExtensions)
    if (exists(s, directory, name, e, found)) return true;
  return false;
}

}  // namespace

void set_search_path(State& s, const char* path) {
  if (s.dos) add_directory(s, ".");
  std::string_view rest(path);
  // A backslash marks a DOS path, where a colon can follow a drive letter: "C:\a;b" splits into
  // "C:\a" and "b".
  char separator = rest.find('\\') != std::string_view::npos ? ';' : ':';
  for (;;) {
    size_t end = rest.find(separator);
    // When no separator is left, `end` is npos and substr yields the whole rest, so the last
    // directory is added before the return.
    add_directory(s, rest.substr(0, end));
    if (end == std::string_view::npos) return;
    rest.remove_prefix(end + 1);
  }
}

const char* locate(const State& s, const char* name, char* found) {
  // Returned without a check that the file exists, and `found` stays untouched.
  if (std::strchr(name, '/')) return name;
  if (std::strchr(name, '\\')) return exists_with_extensions(s, nullptr, name, found) ? found : nullptr;
  for (uint16_t d = s.path; d; d = at<Directory>(s, d)->next) {
    const char* directory = text(s, at<Directory>(s, d)->name);
    if (s.dos ? exists_with_extensions(s, directory, name, found) : exists(s, directory, name, "", found))
      return found;
  }
  return nullptr;
}

}  // namespace vek::make
