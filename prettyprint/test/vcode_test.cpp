// Adjust mode changes nothing but the layout: an adjusted source, with its
// keywords and names in another case too, compiles to the same module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prettyprint/test/support.h"

namespace {

using vek::test::RunOptions;
using vek::test::TempDir;
using vkprint_test::fixture;
using vkprint_test::print;

struct Compiled {
  std::string module, err;
  int status = -1;
};

// Compiles in dir, where CLASSDIR collects the classes compiled before.
Compiled compile(const std::string& source, const std::string& dir) {
  RunOptions o;
  o.cwd = dir;
  o.env["VEKDIR"] = vek::test::tree();
  auto r = vek::test::run({vek::test::tool("vktrn")}, source, o);
  return {r.out, r.err, r.status};
}

std::string adjusted(const std::string& source, std::vector<std::string> args) {
  args.insert(args.begin(), {"-o", "adjust"});
  auto r = print(args, source);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  return r.out;
}

const std::vector<std::vector<std::string>> kVariants = {
    {},
    {"-c", "kw:lc", "-c", "sym:uc"},
    {"-c", "kw:cap", "-c", "sym:cap"},
};

// Compiles the sources in order in one directory, and their adjusted forms
// in another, and compares the modules.
void same_modules(const std::vector<std::pair<std::string, std::string>>& sources) {
  for (const auto& variant : kVariants) {
    TempDir original, laid_out;
    for (const auto& [name, source] : sources) {
      const Compiled a = compile(source, original.path());
      ASSERT_EQ(a.status, 0) << name << "\n" << a.err;
      const Compiled b = compile(adjusted(source, variant), laid_out.path());
      EXPECT_EQ(b.err, "") << name;
      EXPECT_TRUE(a.module == b.module) << name << " adjusted with " << variant.size() / 2 << " conversions";
    }
  }
}

TEST(AdjustKeepsTheVcode, Fixtures) {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const std::string& m : vkprint_test::kModules) sources.emplace_back(m, fixture(m));
  // Tokens that run together when the layout drops the blank between them.
  sources.emplace_back("apart", "VAR a, b, x; DO x := a / \\b; x := a - -1; x := 0b101 + 0x1f; END");
  same_modules(sources);
}

TEST(AdjustKeepsTheVcode, ClassLibraryAndExamples) {
  // Compiled in an order that their classes allow: a source whose classes
  // are not known yet waits for the next round.
  std::vector<std::string> waiting = vkprint_test::project_sources();
  std::vector<std::pair<std::string, std::string>> sources;
  TempDir probe;
  for (bool progress = true; progress && !waiting.empty();) {
    progress = false;
    for (auto f = waiting.begin(); f != waiting.end();) {
      const std::string source = vek::test::read_file(*f).value_or("");
      if (compile(source, probe.path()).status == 0) {
        sources.emplace_back(*f, source);
        f = waiting.erase(f);
        progress = true;
      } else {
        ++f;
      }
    }
  }
  ASSERT_FALSE(sources.empty());
  same_modules(sources);
}

}  // namespace
