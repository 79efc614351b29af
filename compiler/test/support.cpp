/*
 * Runs vktrn on a source text and cuts its listed output into the pieces that tests compare. The
 * compile functions return the raw module with its listing, and declarations and body take that
 * listing apart. Their checks do not stop a test, so they return some string even when the listing
 * has the wrong shape.
 */
#include "compiler/test/support.h"

#include <gtest/gtest.h>

#include "vcode/listing.h"

namespace compiler_test {

using vek::test::RunOptions;

Compiled compile(std::string_view source, const std::string& dir,
                 const std::map<std::string, std::string>& env) {
  RunOptions options;
  options.cwd = dir;
  options.env = env;
  if (!env.count("VEKDIR")) options.unset.push_back("VEKDIR");
  options.timeout_seconds = 20;
  auto r = vek::test::run({vek::test::tool("vktrn")}, source, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_FALSE(r.signaled);
  return {r.out, vek::vcode::list(r.out), r.err, r.status};
}

// The directory belongs to this call alone. Modules that use each other's classes need the
// overload above with a shared directory.
Compiled compile(std::string_view source) {
  vek::test::TempDir dir;
  return compile(source, dir.path());
}

std::string declarations(const std::string& listing) {
  const std::string preamble = "INIT 7 1\nCALL 1\nHALT 0\nDATA 0\n";
  EXPECT_EQ(listing.substr(0, preamble.size()), preamble);
  // substr throws when the start lies past the end, so a listing shorter than the preamble is cut
  // at its own size.
  return listing.substr(std::min(preamble.size(), listing.size()));
}

std::string body(const std::string& listing) {
  const std::string start = "CLAB 1\nHDR\nHINT 0\n";
  size_t at = listing.find(start);
  EXPECT_NE(at, std::string::npos) << listing;
  if (at == std::string::npos) return listing;
  std::string rest = listing.substr(at + start.size());
  const std::string end = "END\n";
  EXPECT_TRUE(rest.size() >= end.size() && rest.compare(rest.size() - end.size(), end.size(), end) == 0)
      << listing;
  return rest.substr(0, rest.size() - std::min(rest.size(), end.size()));
}

std::string diag(std::string_view text) { return "VKTRN: " + std::string(text) + "\r\n"; }

std::string fixture(std::string_view name) {
  auto bytes = vek::test::read_file(std::string(VEK_TEST_SOURCE_DIR) + "/fixtures/" + std::string(name));
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes.value_or("");
}

}  // namespace compiler_test
