/*
 * Builds class directory images and expected error lines byte by byte, and runs vkcm for the
 * tests. Entry lists from compiled_class can be joined with + and passed to cdir, which puts one
 * header before them all.
 */
#include "classmgr/test/support.h"

namespace vek::classmgr::test {

std::string word(uint16_t w) { return {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

std::string cdir(const std::vector<E>& entries) {
  std::string s = "CDIR" + word(static_cast<uint16_t>(entries.size()));
  // The image order is name field, value, size, flags, unlike the order in E. A size of 0x0102 is
  // stored as 02 01.
  for (const E& e : entries) s += word(e.name_field) + word(e.value) + word(e.size) + word(e.flags);
  for (const E& e : entries) s += e.name + '\0';
  return s;
}

std::vector<E> compiled_class(const std::string& name, const std::string& module, std::vector<E> members) {
  std::vector<E> c{{name, 0xFFFF, 2, CLSS | PUBLC}};
  c.insert(c.end(), members.begin(), members.end());
  c.push_back({"*" + module + "*"});
  return c;
}

std::vector<E> operator+(std::vector<E> a, const std::vector<E>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

vek::test::RunResult vkcm(const std::vector<std::string>& args, const std::string& input,
                          const std::string& dir, const vek::test::RunOptions& base) {
  std::vector<std::string> argv{vek::test::tool("vkcm")};
  argv.insert(argv.end(), args.begin(), args.end());
  // An empty dir leaves the working directory given in base.
  vek::test::RunOptions o = base;
  if (!dir.empty()) o.cwd = dir;
  return vek::test::run(argv, input, o);
}

std::string error(const std::string& message) { return "VKCM: " + message + "\r\n"; }

std::string text_error(int line, int field, const std::string& message) {
  return "VKCM(make):" + std::to_string(line) + ":" + std::to_string(field) + ": " + message + "\r\n";
}

}  // namespace vek::classmgr::test
