/*
 * Builds by hand the Vcode of a program linked from two modules, and holds the source texts that
 * the tests scan beside it. `two_modules` appends operators to one Builder in text order, so
 * inserting or dropping an instruction moves the text addresses after it, on which the tests rely.
 * The operands of `line` and the names given to `sym` have to be kept in step with the source
 * strings and with those tests.
 */
#include "debugger/test/linked.h"

#include "vcode/vcode.h"

namespace vek::debugger::test {

using namespace vek::vcode;

const char* const kModuleOne =
    "MODULE one();\n"
    "VAR g, buf::5; CONST K = 7;\n"
    "f(a) DO VAR t;\n"
    "  t := a;\n"
    "END\n"
    "DO\n"
    "  f(1);\n"
    "END\n";

const char* const kModuleTwo =
    "MODULE two();\n"
    "PUBLIC CLASS counter()\n"
    "  VAR hits, last;\n"
    "  PUBLIC bump(by) RETURN hits;\n"
    "END\n"
    "VAR made;\n"
    "DO END\n";

std::string two_modules(bool symbols) {
  // Operands are 16-bit words, so a negative slot goes in as its two's complement: -2 becomes
  // 65534.
  const auto minus = [](int n) { return static_cast<uint16_t>(n); };
  Builder b;
  auto sym = [&](Op op, uint16_t v, const char* name) {
    if (symbols) b.name(op, v, name);
  };
  // Without symbols a GLUE with the same operand stands where the LINE was, so that the
  // instructions behind it keep their places.
  auto line = [&](uint16_t n) { b.op(symbols ? LINE : GLUE, n); };
  b.op(INIT, 7, 0).op(JUMP, 0);
  b.op(DATA, 0).op(DLAB, 2).op(VEC, 0);
  sym(GSYM, 2, "g");
  b.op(DLAB, 3).op(VEC, 3).op(HINT, 2);
  sym(GSYM, 3, "buf");
  b.op(CLAB, 4).op(HDR).op(HINT, 1);
  sym(LSYM, minus(-2), "a");
  line(3);
  sym(LSYM, 1, "t");
  b.op(STACK, 1);
  line(4);
  b.op(LDL, minus(-2)).op(POP).op(STACK, minus(-1)).op(END);
  b.op(CLAB, 1).op(HDR).op(HINT, 0);
  line(6);
  b.op(NUM, 1).op(CALL, 4).op(CLEAN, 1).op(POP).op(END);
  b.op(DATA, 0);
  // These stand before DLAB 8, the first label of module two, so a reader has to assign them to
  // that module without a label to go by.
  sym(ISYM, 0, "hits");
  sym(ISYM, 1, "last");
  b.op(DLAB, 8).op(VEC, 0);
  sym(GSYM, 3, "made");
  b.op(CLAB, 7).op(MHDR).op(HINT, 2);
  sym(LSYM, minus(-3), "by");
  line(2);
  b.op(LDI, 0).op(POP).op(ENDM);
  b.op(CLAB, 6).op(HDR).op(HINT, 0).op(END);
  b.op(CLAB, 0).op(CALL, 1).op(CLEAN, 0).op(POP).op(CALL, 6).op(CLEAN, 0).op(POP).op(HALT, 0);
  return b;
}

}  // namespace vek::debugger::test
