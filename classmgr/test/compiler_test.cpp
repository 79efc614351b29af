// Class directories written by the compiler, split, indexed and installed
// by vkcm, and found by the compiler again.
#include <gtest/gtest.h>

#include <filesystem>

#include "classmgr/test/support.h"

using namespace vek::classmgr::test;
namespace t = vek::test;

namespace {

t::RunResult compile(const std::string& source, const std::string& dir, t::RunOptions o = {}) {
  o.cwd = dir;
  return t::run({t::tool("vktrn")}, source, o);
}

// Module text: an interface class and a class with a constant and a
// method; module shape uses text, and a program uses both classes of text.
const char* kText =
    "MODULE text();\n"
    "PUBLIC ICLASS tty(\"tty\") IDECL put(1, 0); END\n"
    "PUBLIC CLASS text()\n"
    "  VAR len;\n"
    "  PUBLIC CONST WIDTH = 80;\n"
    "  PUBLIC size(s) RETURN s + 1;\n"
    "END\n"
    "DO END\n";

const char* kShape =
    "MODULE shape(text);\n"
    "PUBLIC CLASS shape()\n"
    "  OBJECT t[text];\n"
    "  PUBLIC width() RETURN t.size(text.width);\n"
    "END\n"
    "DO END\n";

const char* kProgram =
    "MODULE prog(text, tty); OBJECT t[text], o[tty]; VAR n;\n"
    "DO n := t.size(text.width); o.put(n); END\n";

TEST(WithTheCompiler, SplitIndexInstallAndCompileAgainstTheResult) {
  t::TempDir dir;
  const std::string build = dir.file("build"), base = dir.file("vek"), user = dir.file("prog");
  for (const std::string& d : {build, base + "/classes", base + "/lib", user})
    std::filesystem::create_directories(d);
  t::write_file(base + "/classes/CLASSNDX", "vek:\n");

  // A class's index line comes from the CLASSDIR of its own compilation,
  // which holds the classes it used.
  ASSERT_EQ(compile(kText, build).status, 0);
  auto r = vkcm({"-n", "text", "-o", "text.ndx", "CLASSDIR"}, {}, build);
  ASSERT_EQ(r.status, 0) << r.err;
  r = compile(kShape, build);
  ASSERT_EQ(r.status, 0) << r.err;
  r = vkcm({"-n", "shape", "CLASSDIR"}, {}, build);
  EXPECT_EQ(r.out, "shape:text\n");
  r = vkcm({"-s", "CLASSDIR"}, {}, build);
  EXPECT_EQ(r.out, "tty.dir: extracted\r\ntext.dir: extracted\r\nshape.dir: extracted\r\n");

  t::write_file(build + "/text.cls", kText);
  t::write_file(build + "/tty.cls", "");
  for (const char* c : {"text", "tty"}) {
    r = vkcm({"-qi", c, "-b", base}, {}, build);
    ASSERT_EQ(r.status, 0) << c << ": " << r.err;
  }
  EXPECT_EQ(t::read_file(base + "/classes/CLASSNDX"), "vek:\ntext:\n");

  t::RunOptions installed;
  installed.env["VEKDIR"] = base;
  r = compile(kProgram, user, installed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.out.empty());
}

}  // namespace
