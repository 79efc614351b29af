/*
 * Holds the formatter to the shared table of cases, then checks what its rows do not show: the
 * bound of the unsized calls, the C++ argument kinds and a buffer of size 0. Each table row
 * becomes a Case that owns its texts, is formatted into a guarded buffer and is compared in
 * escaped form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/classlib/test/format_cases.h"
#include "tests/harness/harness.h"
#include "runtime/classlib/vstring.h"

using namespace vek;
using vek::test::escaped;

namespace {

// A row of format_cases.txt with its arguments as the formatter takes them.
struct Case {
  int line;
  unsigned size;
  std::string format, expected;
  std::vector<std::string> strings;  // keeps the texts the args point to
  std::vector<str::Arg> args;
};

std::vector<Case> load_cases() {
  std::vector<Case> cases;
  for (format_cases::Row& r : format_cases::load(VEK_TEST_SOURCE_DIR "/format_cases.txt")) {
    Case c{r.line, r.size, std::move(r.format), std::move(r.expected), {}, {}};
    // The args point into strings, so it must not reallocate while they are added.
    c.strings.reserve(r.args.size());
    for (const format_cases::Arg& a : r.args) {
      if (a.text) {
        c.strings.push_back(a.bytes);
        c.args.emplace_back(c.strings.back());
      } else {
        c.args.emplace_back(a.word);
      }
    }
    // Moving hands over the vector's storage, so the args still point to the right strings; a copy
    // would leave them pointing into c.
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(Format, SharedCases) {
  std::vector<Case> cases = load_cases();
  // A table that failed to load would otherwise pass with no case run.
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
    // Starting behind the terminator, this also covers the unused bytes inside the bound.
    for (size_t i = n + 1; i < buf.size(); ++i) {
      ASSERT_EQ(buf[i], kGuard) << "byte " << i << " touched";
    }
    // format takes no size and works to this bound, so only these rows must give the same text.
    if (c.size == 65535) {
      EXPECT_EQ(escaped(str::format(c.format.c_str(), c.args)), escaped(c.expected));
    }
  }
}

TEST(Format, FormatIsBoundLikeTheLargestBuffer) {
  std::string s = str::format("%30000D%30000D%30000D", {1, 2, 3});
  // Three fields of 30000 are cut to 65535 bytes less the terminator.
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
  // The word behind -2 is 65536 - 2.
  EXPECT_EQ(str::format("%UD %UD", {static_cast<int16_t>(-2), true}), "65534 1");
  EXPECT_EQ(str::format("%C", {0}), std::string(1, '\0'));
}

TEST(Format, ZeroSizeStoresNothing) {
  char buf[4] = "xyz";
  EXPECT_EQ(str::nformat(buf, 0, "abc"), buf);
  EXPECT_STREQ(buf, "xyz");
}

}  // namespace
