#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "vstring.h"

using namespace vek;
using vek::test::escaped;

namespace {

// A row of format_cases.txt; the syntax is described at the top of the file.
struct Case {
  int line;
  unsigned size;
  std::string format, expected;
  std::vector<std::string> strings;  // keeps the texts the args point to
  std::vector<str::Arg> args;
};

std::string unescape(const std::string& f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '\\') {
      out += f[i];
      continue;
    }
    char e = f.at(++i);
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'e': break;
      case 'x': out += static_cast<char>(std::stoi(f.substr(i + 1, 2), nullptr, 16)), i += 2; break;
      default: ADD_FAILURE() << "unknown escape \\" << e << " in " << f;
    }
  }
  return out;
}

std::vector<Case> load_cases() {
  std::ifstream in(VEK_TEST_SOURCE_DIR "/format_cases.txt");
  EXPECT_TRUE(in) << "format_cases.txt not found";
  std::vector<Case> cases;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      fields.push_back(line.substr(start, bar - start));
    EXPECT_TRUE(fields.size() >= 3 && start == line.size()) << "line " << n << ": " << line;
    if (fields.size() < 3) continue;
    Case c{n, static_cast<unsigned>(std::stoul(fields[0])), unescape(fields[1]), unescape(fields[2]), {}, {}};
    c.strings.reserve(fields.size());
    for (size_t i = 3; i < fields.size(); ++i) {
      const std::string& a = fields[i];
      if (a.size() >= 2 && a.front() == '"' && a.back() == '"') {
        c.strings.push_back(unescape(a.substr(1, a.size() - 2)));
        c.args.emplace_back(c.strings.back());
      } else if (a.rfind("0x", 0) == 0) {
        c.args.emplace_back(std::stoul(a.substr(2), nullptr, 16));
      } else {
        c.args.emplace_back(std::stol(a));
      }
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(Format, SharedCases) {
  std::vector<Case> cases = load_cases();
  ASSERT_GT(cases.size(), 50u);
  constexpr char kGuard = '\x55';
  for (const Case& c : cases) {
    SCOPED_TRACE("format_cases.txt line " + std::to_string(c.line) + ": " + escaped(c.format));
    // Guard bytes behind the buffer show any store beyond its bound.
    std::vector<char> buf(c.size + 16, kGuard);
    EXPECT_EQ(str::nformat(buf.data(), static_cast<str::Word>(c.size), c.format.c_str(), c.args), buf.data());
    size_t n = strnlen(buf.data(), buf.size());
    EXPECT_EQ(escaped(std::string(buf.data(), n)), escaped(c.expected));
    EXPECT_LT(n, c.size);
    for (size_t i = n + 1; i < buf.size(); ++i) {
      ASSERT_EQ(buf[i], kGuard) << "byte " << i << " touched";
    }
    if (c.size == 65535) {
      EXPECT_EQ(escaped(str::format(c.format.c_str(), c.args)), escaped(c.expected));
    }
  }
}

TEST(Format, FormatIsBoundLikeTheLargestBuffer) {
  std::string s = str::format("%30000D%30000D%30000D", {1, 2, 3});
  EXPECT_EQ(s.size(), 65534u);
  EXPECT_EQ(s.substr(29995, 10), "    1     ");
  std::string line = "VKLD: ";
  str::append_format(line, "%S%C", {"x", '\n'});
  EXPECT_EQ(line, "VKLD: x\n");
}

TEST(Format, ArgumentKinds) {
  std::string owned = "own";
  const char raw[] = {'a', 'b', '\0', 'c'};
  EXPECT_EQ(str::format("%S %S %S %S", {owned, std::string_view(raw, 4), std::string_view(raw + 3, 1),
                                        static_cast<const char*>(nullptr)}),
            "own ab c ");
  // Missing arguments and the wrong kind take 0 and the empty string.
  EXPECT_EQ(str::format("[%D|%S|%S|%D]", {7, 8, "s"}), "[7||s|0]");
  EXPECT_EQ(str::format("%C", {static_cast<char>(0xE9)}), "\xE9");
  EXPECT_EQ(str::format("%UD %UD", {static_cast<int16_t>(-2), true}), "65534 1");
  EXPECT_EQ(str::format("%C", {0}), std::string(1, '\0'));
}

TEST(Format, ZeroSizeStoresNothing) {
  char buf[4] = "xyz";
  EXPECT_EQ(str::nformat(buf, 0, "abc"), buf);
  EXPECT_STREQ(buf, "xyz");
}

}  // namespace
