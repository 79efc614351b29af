// What the vkcm tests share: class directory images built entry by entry,
// and running vkcm in a directory of the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::classmgr::test {

inline constexpr uint16_t CNST = 0x0001, PROC = 0x0004, IPROC = 0x0020, PUBLC = 0x0040, EXTRN = 0x0080,
                          CLSS = 0x0100, IVAR = 0x0400, LINKD = 0x1000;

struct E {
  std::string name;
  uint16_t value = 0, size = 0, flags = 0;
  uint16_t name_field = 0;  // what the compiler writes
};

// Two bytes, little-endian.
std::string word(uint16_t w);
// "CDIR", the count, the entries, the names with their NULs.
std::string cdir(const std::vector<E>& entries);
// The entries of one class as the compiler writes them: the class entry,
// its members and the module marker.
std::vector<E> compiled_class(const std::string& name, const std::string& module,
                              std::vector<E> members = {});
std::vector<E> operator+(std::vector<E> a, const std::vector<E>& b);

// Runs build/bin/vkcm with `args` in `dir`.
vek::test::RunResult vkcm(const std::vector<std::string>& args, const std::string& input = {},
                          const std::string& dir = {}, const vek::test::RunOptions& base = {});

// The general error line, and the error line of the text of -m.
std::string error(const std::string& message);
std::string text_error(int line, int field, const std::string& message);

}  // namespace vek::classmgr::test
