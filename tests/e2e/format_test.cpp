// The shared table of format cases, run through the VEK string class: one
// generated program makes one nformat (or format, for size 65535) call per
// row and prints each result with its NUL, so that the C++ formatter and the
// VEK one are held to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"

namespace vek::e2e {
namespace {

using test::escaped;

struct Row {
  int line = 0;
  unsigned size = 0;
  std::string format, expected;
  std::vector<std::string> args;  // VEK table members
};

// The escapes of the table: \n \r \t \\ \xHH, and \e for no byte.
std::string bytes_of(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    switch (char e = field[++i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'e': break;
      case 'x':
        out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default: out += e;
    }
  }
  return out;
}

// A NUL-terminated byte string as a VEK expression: PACKED holds any byte.
std::string vek_string(const std::string& bytes) {
  if (bytes.empty()) return "\"\"";
  std::string s = "PACKED [";
  for (size_t i = 0; i < bytes.size(); ++i)
    s += (i ? ", " : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
  return s + "]";
}

// Decimal literals stop at 32767, so every word is written in hexadecimal.
std::string vek_word(const std::string& field) {
  long v = field.rfind("0x", 0) == 0 ? std::stol(field.substr(2), nullptr, 16) : std::stol(field);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(v) & 0xFFFFu);
  return hex;
}

std::vector<Row> load(const std::string& path) {
  auto text = test::read_file(path);
  EXPECT_TRUE(text) << path;
  std::vector<Row> rows;
  std::istringstream in(text.value_or(""));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      fields.push_back(line.substr(start, bar - start));
    if (fields.size() < 3 || start != line.size()) {
      ADD_FAILURE() << path << ":" << n << ": not a case: " << line;
      continue;
    }
    Row r;
    r.line = n;
    r.size = static_cast<unsigned>(std::stoul(fields[0]));
    r.format = bytes_of(fields[1]);
    r.expected = bytes_of(fields[2]);
    for (size_t i = 3; i < fields.size(); ++i) {
      const std::string& a = fields[i];
      bool text = a.size() >= 2 && a.front() == '"' && a.back() == '"';
      r.args.push_back(text ? vek_string(bytes_of(a.substr(1, a.size() - 2))) : vek_word(a));
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string program(const std::vector<Row>& rows) {
  std::string s =
      "MODULE formats(vek, string);\n"
      "OBJECT core[vek], str[string];\n"
      "VAR buf::512;\n"
      "done() core.write(1, buf, str.length(buf) + 1);\n"
      "DO\n";
  for (const Row& r : rows) {
    std::string args = "[";
    for (size_t i = 0; i < r.args.size(); ++i) args += (i ? ", " : "") + r.args[i];
    args += r.args.empty() ? "0]" : "]";
    if (r.size == 65535)
      s += "  str.format(buf, " + vek_string(r.format) + ", " + args + ");";
    else
      s += "  str.nformat(" + vek_word(std::to_string(r.size)) + ", buf, " + vek_string(r.format) + ", " + args + ");";
    s += " done();\n";
  }
  return s + "END\n";
}

TEST(FormatCases, VekFormatGivesTheBytesOfTheTable) {
  std::vector<Row> rows = load(VEK_SOURCE_DIR "/runtime/classlib/test/format_cases.txt");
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
