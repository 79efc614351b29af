// The program and its sources together: names, places, and what a name
// denotes where.
#include "debugger/symbols.h"

#include <gtest/gtest.h>

#include "debugger/test/linked.h"

namespace vek::debugger {
namespace {

// The linked program joined with its two sources, and short names for its four pieces of code. The
// pointers lead into the Program that `sym` holds, so the tests can compare them with what `sym`
// returns. A copied Fixture would still point into the original.
struct Fixture {
  SourceInfo one = scan_source("src/one.vek", test::kModuleOne);
  SourceInfo two = scan_source("two.vek", test::kModuleTwo);
  // Must stay below `one` and `two`: members are initialized in the order of declaration, and the
  // constructor hands their addresses to `sym`.
  Symbols sym;
  const Code *f, *body1, *bump, *body2;

  // Each module has one procedure followed by its body, so index 0 is the procedure and index 1
  // the body.
  explicit Fixture(bool symbols = true) : sym(program(symbols), {&one, &two}) {
    const auto& m = sym.program().modules;
    f = &m[0].procedures[0];
    body1 = &m[0].procedures[1];
    bump = &m[1].procedures[0];
    body2 = &m[1].procedures[1];
  }
  // Static, as it runs while `sym` is still to be constructed.
  static Program program(bool symbols) {
    std::string error;
    return *read_program(test::two_modules(symbols), &error);
  }
};

TEST(Symbols, NamesFilesAndPlaces) {
  Fixture x;
  EXPECT_TRUE(x.sym.warnings().empty());
  EXPECT_EQ(x.sym.name(x.f), "f");
  EXPECT_EQ(x.sym.name(x.body1), "*one*");
  EXPECT_EQ(x.sym.name(x.bump), "counter.bump");
  EXPECT_EQ(x.sym.name(x.body2), "*two*");
  EXPECT_EQ(x.sym.name(nullptr), "??");
  EXPECT_EQ(x.sym.klass(x.bump), "counter");
  EXPECT_EQ(x.sym.klass(x.f), "");
  // The source was scanned as src/one.vek; the directory is dropped.
  EXPECT_EQ(x.sym.file(0), "one.vek");
  Place p = x.sym.place(10);
  EXPECT_EQ(p.module, 0);
  EXPECT_EQ(p.code, x.f);
  ASSERT_TRUE(p.source);
  EXPECT_EQ(p.source->name, "f");
  EXPECT_EQ(p.line, 4);
  // Address 50 is in the start-up sequence from 47 to 64, which belongs to no module.
  EXPECT_EQ(x.sym.place(50).module, -1);
}

TEST(Symbols, LocationsOfLinesAndProcedures) {
  Fixture x;
  EXPECT_EQ(x.sym.module_of_file("one.vek"), 0);
  EXPECT_EQ(x.sym.module_of_file("src/one.vek"), 0);
  // The last part of the path decides: a directory that differs from the one scanned does not
  // prevent the match.
  EXPECT_EQ(x.sym.module_of_file("elsewhere/two.vek"), 1);
  EXPECT_EQ(x.sym.module_of_file("three.vek"), -1);
  // With no file named, the second and last module is taken.
  EXPECT_EQ(x.sym.default_module(), 1);
  // A line without code moves on to the next one that has some.
  int line = 1;
  // `line` is passed by pointer and comes back as the line really used: 1 becomes 3. The address
  // is that of the LINE at 4, not the entry at 3.
  EXPECT_EQ(x.sym.line_addresses(0, &line), (std::vector<uint16_t>{4}));
  EXPECT_EQ(line, 3);
  line = 5;
  EXPECT_EQ(x.sym.line_addresses(0, &line), (std::vector<uint16_t>{22}));
  EXPECT_EQ(line, 6);
  line = 7;
  EXPECT_TRUE(x.sym.line_addresses(0, &line).empty());
  EXPECT_EQ(x.sym.find_procedures("F"), (std::vector<const Code*>{x.f}));
  EXPECT_EQ(x.sym.find_procedures("bump"), (std::vector<const Code*>{x.bump}));
  EXPECT_EQ(x.sym.find_procedures("Counter.Bump"), (std::vector<const Code*>{x.bump}));
  EXPECT_EQ(x.sym.find_procedures("*two*"), (std::vector<const Code*>{x.body2}));
  // A class name alone denotes no procedure.
  EXPECT_TRUE(x.sym.find_procedures("counter").empty());
  EXPECT_EQ(x.sym.stop_address(x.f), 4);       // its first line
  EXPECT_EQ(x.sym.stop_address(x.body2), 45);  // no line: its entry
}

TEST(Symbols, WhatANameDenotes) {
  Fixture x;
  // Turns a lookup into a plain number, with -1 for a name that denotes nothing, so that found and
  // not found compare alike.
  auto kind = [&](const Code* c, uint16_t pc, const char* name) {
    auto s = x.sym.lookup(c, pc, name);
    return s ? static_cast<int>(s->kind) : -1;
  };
  using K = Symbol::Kind;
  // A local from its declaration on; an argument throughout.
  EXPECT_EQ(kind(x.f, 4, "t"), -1);
  // The LSYM of t stands in front of the STACK at 7, so t is known from there on, not at the LINE
  // at 4.
  EXPECT_EQ(kind(x.f, 7, "t"), static_cast<int>(K::Local));
  EXPECT_EQ(x.sym.lookup(x.f, 7, "T")->slot, 1);
  EXPECT_EQ(x.sym.lookup(x.f, 3, "a")->slot, -2);
  // Instance variables through self only in the class's procedures.
  EXPECT_EQ(x.sym.lookup(x.bump, 40, "last")->slot, 1);
  EXPECT_EQ(kind(x.bump, 40, "hits"), static_cast<int>(K::Instance));
  EXPECT_EQ(kind(x.f, 7, "hits"), -1);
  // Globals of the module first, then of the others.
  auto g = x.sym.lookup(x.bump, 40, "g");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->kind, K::Global);
  EXPECT_EQ(g->address, 2);
  EXPECT_EQ(g->shape, Shape::Scalar);
  auto buf = x.sym.lookup(x.f, 7, "buf");
  EXPECT_EQ(buf->shape, Shape::Bytes);
  // The module by itself tells of 3 words, which would be 6 bytes.
  EXPECT_EQ(buf->bytes, 5);  // as the source declares it
  // Without a current procedure, as before a run, globals are still found.
  EXPECT_EQ(x.sym.lookup(nullptr, 0, "made")->address, 12);
  auto k = x.sym.lookup(x.f, 7, "k");
  EXPECT_EQ(k->kind, K::Constant);
  EXPECT_EQ(k->value, 7);
  EXPECT_EQ(kind(x.body2, 45, "k"), -1);  // a constant of the other source

  ASSERT_EQ(x.sym.arguments(x.bump).size(), 1u);
  EXPECT_EQ(x.sym.arguments(x.bump)[0].slot, -3);
  // At the last instruction of f, t is the one local; the argument a is not among the locals.
  EXPECT_EQ(x.sym.locals(x.f, 20).size(), 1u);
  EXPECT_TRUE(x.sym.locals(x.body1, 30).empty());
}

// Without LSYM the arguments still follow from the source and the frame.
TEST(Symbols, ArgumentsOfAModuleWithoutSymbols) {
  Fixture x(false);
  EXPECT_EQ(x.sym.name(x.f), "f");
  auto a = x.sym.arguments(x.f);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].name, "a");
  // The last argument of a procedure is at slot -2. A method has its receiver there in the frame,
  // which moves `by` to -3.
  EXPECT_EQ(a[0].slot, -2);
  auto by = x.sym.arguments(x.bump);
  ASSERT_EQ(by.size(), 1u);
  EXPECT_EQ(by[0].slot, -3);  // past the receiver
  // The source declares hits, but without an ISYM it is not found.
  EXPECT_FALSE(x.sym.lookup(x.bump, 40, "hits"));
}

TEST(Symbols, ASourceThatDoesNotFitItsModule) {
  // Two procedures, where module one has a single one besides its body. The numbers are compared
  // without the bodies, and the warning counts modules from 1.
  SourceInfo wrong = scan_source("w.vek", "f(a, b) RETURN 0;\ng() RETURN 0;\nDO END\n");
  SourceInfo two = scan_source("two.vek", test::kModuleTwo);
  std::string error;
  Symbols sym(*read_program(test::two_modules(), &error), {&wrong, &two});
  ASSERT_EQ(sym.warnings().size(), 1u);
  EXPECT_EQ(sym.warnings()[0],
            "w.vek does not match module 1 of the program (2 procedures against 1): its "
            "procedures stay unnamed");
  EXPECT_EQ(sym.name(&sym.program().modules[0].procedures[0]), "??");
  // The mismatch stays with its module: the second source still names the procedures of module
  // two.
  EXPECT_EQ(sym.name(&sym.program().modules[1].procedures[0]), "counter.bump");
}

}  // namespace
}  // namespace vek::debugger
