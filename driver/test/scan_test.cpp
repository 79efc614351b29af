// What vk reads without the compiler: the classes a source declares and
// uses, class directory entries as users depend on them, the class index
// and its own records.
#include <gtest/gtest.h>

#include "driver/classdir.h"
#include "driver/scan.h"
#include "driver/state.h"
#include "tests/harness/harness.h"

namespace vek::driver {
namespace {

using Names = std::vector<std::string>;

TEST(Scan, ClassesDeclaredAndUsed) {
  struct Case {
    const char* source;
    const char* module;
    Names defines, uses;
    bool debug;
  } cases[] = {
      {"MODULE hello(vek); OBJECT core[vek]; DO END", "hello", {}, {"vek"}, false},
      // Names fold to lower case; a class the source declares itself is
      // not a class it needs from elsewhere.
      {"Module Calc();\nPUBLIC CLASS Stack() END\nPUBLIC CLASS calc(STACK, vek) END DO END",
       "calc",
       {"stack", "calc"},
       {"vek"},
       false},
      {"MODULE m(a, b, a); CLASS c(b, d) END DO END", "m", {"c"}, {"a", "b", "d"}, false},
      // Comments, strings and character literals hide what they hold.
      {"! MODULE x(y);\nMODULE m(); VAR s; DO s := \"CLASS z(w) \\\" CLASS q(r)\"; s := '\"'; "
       "s := '\\''; END",
       "m",
       {},
       {},
       false},
      {"MODULE io(); PUBLIC ICLASS sys(\"system\") IDECL f(1, 0); END DO END", "io", {"sys"}, {}, false},
      {"MODULE d(vek);\n#debug;\nDO END", "d", {}, {"vek"}, true},
      {"#Debug; DO END", "", {}, {}, true},
      // A class list that breaks off still gives the names before it.
      {"MODULE m(a, b", "m", {}, {"a", "b"}, false},
      {"", "", {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Source s = scan(c.source);
    EXPECT_EQ(s.module, c.module);
    EXPECT_EQ(s.defines, c.defines);
    EXPECT_EQ(s.uses, c.uses);
    EXPECT_EQ(s.debug, c.debug);
  }
}

// A class directory file as the compiler writes it.
std::string classdir(const std::vector<ClassEntry>& entries) {
  auto word = [](std::string& s, unsigned w) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>(w >> 8);
  };
  std::string b = "CDIR";
  word(b, static_cast<unsigned>(entries.size()));
  for (const auto& e : entries) {
    word(b, 0);
    word(b, e.value);
    word(b, e.size);
    word(b, e.flags);
  }
  for (const auto& e : entries) b += e.name + '\0';
  return b;
}

constexpr uint16_t CLSS_PUBLC = 0x0140, CNST_PUBLC_IVAR = 0x0441, METHOD = 0x04C4, METHOD_LINKED = 0x1444,
                   IPROC = 0x0464;

std::vector<ClassEntry> stack_class(uint16_t size, uint16_t room) {
  return {{"stack", 0xFFFF, size, CLSS_PUBLC},
          {"room", room, 0, CNST_PUBLC_IVAR},
          {"push", 7, 1, METHOD},
          {"write", 10, 3, IPROC},
          {"*calc*", 0, 0, 0},
          {"other", 0xFFFF, 1, CLSS_PUBLC},
          {"*other*", 0, 0, 0}};
}

TEST(ClassDir, FingerprintFollowsWhatUsersAreCompiledFrom) {
  auto base = read_classdir(classdir(stack_class(17, 16)));
  ASSERT_TRUE(base);
  ASSERT_EQ(base->size(), 7u);
  EXPECT_EQ((*base)[2].name, "push");
  EXPECT_EQ(class_entries(*base, "stack").size(), 5u);
  EXPECT_EQ(class_entries(*base, "other").size(), 2u);
  const std::string fp = class_fingerprint(*base, "stack");

  // Another module's compilation renumbers methods and interface
  // procedures and rewrites EXTRN and LINKD: no change for users.
  auto renumbered = stack_class(17, 16);
  renumbered[2] = {"push", 3, 1, METHOD_LINKED};
  renumbered[3].value = 1;
  EXPECT_EQ(class_fingerprint(*read_classdir(classdir(renumbered)), "stack"), fp);
  // The other class's entries are not the stack's.
  auto other = stack_class(17, 16);
  other[5].size = 9;
  EXPECT_EQ(class_fingerprint(*read_classdir(classdir(other)), "stack"), fp);

  // Instance size, a constant, an argument count, a member more: changes.
  auto push2 = stack_class(17, 16);
  push2[2].size = 2;
  auto more = stack_class(17, 16);
  more.insert(more.begin() + 3, {"pop", 9, 0, METHOD});
  for (const auto& changed : {stack_class(20, 16), stack_class(17, 8), push2, more})
    EXPECT_NE(class_fingerprint(*read_classdir(classdir(changed)), "stack"), fp);
  EXPECT_EQ(class_fingerprint(*base, "queue"), "-");
}

TEST(ClassDir, MalformedFilesAreNone) {
  std::string good = classdir(stack_class(17, 16));
  for (const std::string& bad : {std::string(), std::string("CDI"), std::string("XDIR\1\0"),
                                 good.substr(0, 10), good.substr(0, good.size() - 1)})
    EXPECT_FALSE(read_classdir(bad)) << test::escaped(bad);
  EXPECT_TRUE(read_classdir(std::string("CDIR\0\0", 6)));
}

TEST(ClassIndex, ModulesEachClassNeeds) {
  auto index = read_class_index("vek:\nstring:vek\r\niostream:vek,string\nbroken line\n:x\nctype:");
  EXPECT_EQ(index.size(), 4u);
  EXPECT_EQ(index["vek"], Names{});
  EXPECT_EQ(index["string"], Names{"vek"});
  EXPECT_EQ(index["iostream"], (Names{"vek", "string"}));
  EXPECT_EQ(index["ctype"], Names{});
}

TEST(State, RoundTripAndDamage) {
  test::TempDir dir;
  State s;
  s.objects["calc"] = {"s1", "o1", "t1", {{"vek", "u1"}}, {{"calc", "d1"}, {"stack", "d2"}}};
  s.outputs["rpn.vx"] = {"k1", "h1"};
  s.classdir = "c1";
  ASSERT_TRUE(save_state(s, dir.file("state")));
  State back = load_state(dir.file("state"));
  ASSERT_EQ(back.objects.count("calc"), 1u);
  const ObjectRecord& r = back.objects["calc"];
  EXPECT_EQ(r.source, "s1");
  EXPECT_EQ(r.object, "o1");
  EXPECT_EQ(r.tool, "t1");
  EXPECT_EQ(r.uses, s.objects["calc"].uses);
  EXPECT_EQ(r.defines, s.objects["calc"].defines);
  EXPECT_EQ(back.outputs["rpn.vx"].key, "k1");
  EXPECT_EQ(back.outputs["rpn.vx"].hash, "h1");
  EXPECT_EQ(back.classdir, "c1");

  // A record cut short or of another form is trusted not at all: every
  // file is made again.
  std::string text = *test::read_file(dir.file("state"));
  for (const std::string& bad :
       {text.substr(0, text.size() - 3), std::string("vk-state 2\n"), text + "junk\n"}) {
    test::write_file(dir.file("state"), bad);
    State none = load_state(dir.file("state"));
    EXPECT_TRUE(none.objects.empty() && none.outputs.empty() && none.classdir.empty()) << bad;
  }
  EXPECT_TRUE(load_state(dir.file("missing")).objects.empty());
}

}  // namespace
}  // namespace vek::driver
