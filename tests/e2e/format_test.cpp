// The shared table of format cases, run through the VEK string class: one
// generated program makes one nformat (or format, for size 65535) call per
// row and prints each result with its NUL, so that the C++ formatter and the
// VEK one are held to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/classlib/test/format_cases.h"
#include "tests/harness/harness.h"
#include "tests/e2e/programs.h"

namespace vek::e2e {
namespace {

using test::escaped;

// A NUL-terminated byte string as a VEK expression: PACKED holds any byte.
std::string vek_string(const std::string& bytes) {
  if (bytes.empty()) return "\"\"";
  std::string s = "PACKED [";
  for (size_t i = 0; i < bytes.size(); ++i)
    s += (i ? ", " : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
  return s + "]";
}

using format_cases::Row;

// Decimal literals stop at 32767, so every word is written in hexadecimal.
std::string vek_word(uint16_t w) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(w));
  return hex;
}

std::string vek_arg(const format_cases::Arg& a) { return a.text ? vek_string(a.bytes) : vek_word(a.word); }

std::string program(const std::vector<Row>& rows) {
  std::string s =
      "MODULE formats(vek, string);\n"
      "OBJECT core[vek], str[string];\n"
      "VAR buf::512;\n"
      "done() core.write(1, buf, str.length(buf) + 1);\n"
      "DO\n";
  for (const Row& r : rows) {
    std::string args = "[";
    for (size_t i = 0; i < r.args.size(); ++i) args += (i ? ", " : "") + vek_arg(r.args[i]);
    args += r.args.empty() ? "0]" : "]";
    if (r.size == 65535)
      s += "  str.format(buf, " + vek_string(r.format) + ", " + args + ");";
    else
      s += "  str.nformat(" + vek_word(static_cast<uint16_t>(r.size)) + ", buf, " + vek_string(r.format) +
           ", " + args + ");";
    s += " done();\n";
  }
  return s + "END\n";
}

TEST(FormatCases, VekFormatGivesTheBytesOfTheTable) {
  std::vector<Row> rows = format_cases::load(VEK_SOURCE_DIR "/runtime/classlib/test/format_cases.txt");
  ASSERT_FALSE(rows.empty());

  test::TempDir dir;
  test::write_file(dir.file("formats.vek"), program(rows));
  Case c;
  c.name = c.program = "formats";
  c.source = dir.file("formats.vek");
  c.module_dir = dir.path();
  c.link = {"vek", "string"};
  Built b = build(c, dir.path(), test::tree());
  ASSERT_TRUE(b.ok) << b.log;
  test::RunOptions options;
  options.cwd = dir.path();
  auto r = test::run({test::tree() + "/bin/vkx", b.program}, {}, options);
  ASSERT_EQ(r.status, 0) << r.err;

  std::vector<std::string> results;
  for (size_t start = 0, nul; (nul = r.out.find('\0', start)) != std::string::npos; start = nul + 1)
    results.push_back(r.out.substr(start, nul - start));
  ASSERT_EQ(results.size(), rows.size()) << escaped(r.out);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(escaped(results[i]), escaped(rows[i].expected))
        << "format_cases.txt:" << rows[i].line << ": " << escaped(rows[i].format);
}

}  // namespace
}  // namespace vek::e2e
