/*
 * Turns machine code into text that tests can compare: hex as plain byte pairs, disassemble_8086
 * through objdump on a temporary file, whose listing it reduces to one normalized string per
 * instruction.
 */
#include "tests/harness/disassembly.h"

#include <cstdio>
#include <regex>
#include <sstream>

#include "tests/harness/harness.h"

namespace vek::test {

std::string hex(std::string_view bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, s.empty() ? "%02X" : " %02X", c);
    s += b;
  }
  return s;
}

std::vector<std::string> disassemble_8086(std::string_view code) {
  TempDir dir;
  write_file(dir.file("code.bin"), code);
  auto r =
      run({"/usr/bin/objdump", "-D", "-b", "binary", "-m", "i8086", "-M", "intel", dir.file("code.bin")});
  if (r.status != 0) return {"objdump failed: " + r.err};
  static const std::regex line(R"(^ *([0-9a-f]+):\t[0-9a-f ]+\t(.*)$)");
  static const std::regex branch(R"(^(j[a-z]+|call|loop[a-z]*) +0x([0-9a-f]+)$)");
  static const std::regex blanks("\\s+");
  std::vector<std::string> v;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    // Lines without an address, bytes and text column, such as objdump's headers, yield nothing.
    if (!std::regex_match(l, m, line)) continue;
    std::string text = std::regex_replace(std::string(m[2]), blanks, " ");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::smatch b;
    if (std::regex_match(text, b, branch)) {
      // Both numbers are hex offsets from the start of the code: a jump at 10 to c gives 12 - 16 =
      // -4, hence "$-4".
      long d = std::stol(b[2], nullptr, 16) - std::stol(m[1], nullptr, 16);
      text = std::string(b[1]) + (d < 0 ? " $-" : " $+") + std::to_string(d < 0 ? -d : d);
    }
    v.push_back(text);
  }
  return v;
}

}  // namespace vek::test
