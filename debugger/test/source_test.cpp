// The source scanner: declarations in the order the compiler emits them,
// read with the compiler's rules for comments, strings and literals.
#include "debugger/source.h"

#include <gtest/gtest.h>

namespace vek::debugger {
namespace {

// Writes a procedure as class.name, with "!" behind it when `method` is set, so that one
// comparison checks order, class and kind together.
std::vector<std::string> names(const std::vector<Procedure>& procs) {
  std::vector<std::string> out;
  for (const Procedure& p : procs)
    out.push_back((p.klass.empty() ? "" : p.klass + ".") + p.name + (p.method ? "!" : ""));
  return out;
}

TEST(Source, ProceduresMethodsAndTheBodyInDefinitionOrder) {
  SourceInfo s = scan_source("m.vek",
                             "MODULE Demo(vek);\n"
                             "DECL later(1);\n"
                             "first(a, b) RETURN a + b;\n"
                             "PUBLIC CLASS box()\n"
                             "  VAR size, items[8], tag::5;\n"
                             "  OBJECT inner[vek];\n"
                             "  hidden(x) RETURN x;\n"
                             "  PUBLIC Put(v) DO items[size] := v; RETURN 0; END\n"
                             "  PUBLIC get() IF (size) RETURN items[0];\n"
                             "END\n"
                             "later(n) IE (n) RETURN 1; ELSE RETURN 2;\n"
                             "DO VAR k;\n"
                             "  k := first(1, 2);\n"
                             "END\n");
  // Names come back in lower case, whatever the source writes: Demo gives demo, and Put below
  // gives put.
  EXPECT_EQ(s.module, "demo");
  // `later` is declared on row 2 but listed where it is defined, on row 11, and once. `hidden` is
  // in the class without PUBLIC, so it carries the class name but is no method.
  EXPECT_EQ(names(s.procedures),
            (std::vector<std::string>{"first", "box.hidden", "box.put!", "box.get!", "later"}));
  EXPECT_EQ(s.procedures[0].args, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.procedures[0].line, 3);
  EXPECT_EQ(s.procedures[2].args, (std::vector<std::string>{"v"}));
  EXPECT_EQ(s.procedures[4].line, 11);
  // The body is kept apart from `procedures`, which is why it is missing from the list of names
  // above.
  ASSERT_TRUE(s.body);
  EXPECT_EQ(s.body->line, 12);
  ASSERT_EQ(s.body->locals.size(), 1u);
  EXPECT_EQ(s.body->locals[0].name, "k");
  ASSERT_EQ(s.classes.size(), 1u);
  const auto& ivars = s.classes[0].ivars;
  // VAR and OBJECT declarations share one list in source order, so `inner` comes fourth.
  ASSERT_EQ(ivars.size(), 4u);
  EXPECT_EQ(ivars[1].shape, Shape::Words);
  EXPECT_EQ(ivars[1].words, 8);
  EXPECT_EQ(ivars[2].shape, Shape::Bytes);
  EXPECT_EQ(ivars[2].bytes, 5);
  // Bytes are rounded up to whole words of two: 5 bytes take 3 words.
  EXPECT_EQ(ivars[2].words, 3);
  EXPECT_EQ(ivars[3].shape, Shape::Object);
  EXPECT_EQ(ivars[3].klass, "vek");
}

// Nothing inside a comment, a string or a character literal is a token:
// a semicolon there ends no statement, a keyword there opens no block.
TEST(Source, CommentsStringsAndCharactersHideWhatTheyHold) {
  SourceInfo s = scan_source("t.vek",
                             "! f(x) DO END\n"
                             "f(x) DO VAR a; ! ; END DO\n"
                             "  a := \"; END DO IF (\";\n"
                             "  a := ';';\n"
                             "  a := '\\'';\n"
                             "  IF (a) DO VAR b[2]; b[0] := \"\\n\"; END\n"
                             "END\n"
                             "g() RETURN %1;\n"
                             "DO END\n");
  // The f on row 1 is inside a comment. Had a quoted END or DO on the later rows counted, f would
  // close early or take in g.
  EXPECT_EQ(names(s.procedures), (std::vector<std::string>{"f", "g"}));
  // `b` is declared in a block nested inside f, yet it joins the locals of f behind `a`.
  ASSERT_EQ(s.procedures[0].locals.size(), 2u);
  EXPECT_EQ(s.procedures[0].locals[1].name, "b");
  EXPECT_EQ(s.procedures[0].locals[1].words, 2);
  EXPECT_EQ(s.procedures[1].line, 8);
  // The newline at the end of the text starts no tenth line.
  EXPECT_EQ(s.lines.size(), 9u);
  // Lines are numbered from 1 and keep their indentation; a number past the end gives no line.
  EXPECT_EQ(s.line(4), "  a := ';';");
  EXPECT_FALSE(s.line(10));
}

// Constants as the compiler evaluates them: from left to right, with
// STRUCT members numbered and class constants under their class.
TEST(Source, ConstantsAndTheSizesTheyGive) {
  SourceInfo s = scan_source("c.vek",
                             "CONST A = 2+3*4, B = -A, H = 0x10 | 1, N = %2;\n"
                             "STRUCT P = PX, PY;\n"
                             "VAR v[A], w::H, x[unknown.K];\n"
                             "PUBLIC CLASS k() PUBLIC CONST ROOM = 3; VAR r[ROOM]; END\n"
                             "DO END\n");
  // No operator binds tighter than another: 2+3 is 5, times 4 is 20, where the usual precedence
  // would give 14.
  EXPECT_EQ(s.constants.at("a"), 20);
  EXPECT_EQ(s.constants.at("b"), -20);
  EXPECT_EQ(s.constants.at("h"), 17);
  // In a number a leading % is a minus sign.
  EXPECT_EQ(s.constants.at("n"), -2);
  // The name of a STRUCT stands for the number of its members, 2 here, and the members count from
  // 0, so PY is 1.
  EXPECT_EQ(s.constants.at("p"), 2);
  EXPECT_EQ(s.constants.at("py"), 1);
  EXPECT_EQ(s.constants.at("k.room"), 3);
  ASSERT_EQ(s.globals.size(), 3u);
  EXPECT_EQ(s.globals[0].words, 20);
  EXPECT_EQ(s.globals[1].bytes, 17);
  // 17 bytes, the value of H, round up to 9 words.
  EXPECT_EQ(s.globals[1].words, 9);
  EXPECT_EQ(s.globals[2].shape, Shape::Words);
  EXPECT_EQ(s.globals[2].words, 0);  // not known here
  // Inside its class ROOM is found without the class name, though it is stored as k.room.
  EXPECT_EQ(s.classes[0].ivars[0].words, 3);
}

// Each text ends in the middle of something. The scanner has to come back from it; whether a
// half-written procedure is listed is left open, hence at most one.
TEST(Source, BrokenTextGivesWhatCouldBeRead) {
  for (const char* text :
       {"", "f(", "f(a, b", "f() DO", "PUBLIC CLASS c(", "\"open", "'", "DO VAR", "f() IF (x"}) {
    SCOPED_TRACE(text);
    SourceInfo s = scan_source("b.vek", text);
    EXPECT_LE(s.procedures.size(), 1u);
  }
}

}  // namespace
}  // namespace vek::debugger
