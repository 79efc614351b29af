/*
 * Assembles a source by running its statements one line at a time against a shared Assembly, then
 * writes the text image if no error was counted. A statement is an optional label followed by a
 * directive or an instruction. A label is first held as pending, so that a following equ can give
 * it a value in place of its position; the next other statement or the end of the input settles
 * it. Non-fatal errors drop the rest of the line and the loop goes on.
 */
#include "asm86/assembler.h"

#include <memory>
#include <string_view>

#include "runtime/core/core.h"
#include "runtime/core/tool_main.h"
#include "asm86/directives.h"
#include "asm86/encoder.h"
#include "asm86/mnemonics.h"
#include "asm86/state.h"

namespace vek::asm86 {

namespace {

struct Directive {
  std::string_view name;
  void (*run)(Assembly&);
};
constexpr Directive kDirectives[] = {
    {".bss", select_bss}, {".text", select_text}, {"db", define_bytes}, {"dw", define_words}, {"equ", equate},
};

const Directive* find_directive(std::string_view name) {
  return find_in(kDirectives, [&](const Directive& d) { return d.name == name; });
}

// A leading name that fails this test is read as a label, so a misspelt `mvo ax, bx` is reported
// as a missing ':'.
bool is_keyword(std::string_view name) { return find_directive(name) || find_mnemonic(name); }

bool at_equ(Lexer& lex) { return lex.at(Tok::Name) && lex.peek().text == "equ"; }

void label(Assembly& a) {
  Token n = a.lexer.next();
  if (n.text[0] == '.') a.diag.fail(Msg::BadLabel);
  if (!a.lexer.accept(Tok::Colon)) a.diag.fail(Msg::MissingColon);
  int s = a.symbols.intern(n.text);
  if (a.symbols.defined(s)) a.diag.fail(Msg::DuplicateSymbol);
  // The value is fixed now: a later change of origin does not move the label. In .bss it counts
  // from the start of the reserved space.
  bool text = a.segment == Segment::Text;
  a.pending = PendingLabel{s, text ? a.image.address() : a.bss_size, a.segment, a.diag.line};
  a.symbols.last = s;
}

void keyword_statement(Assembly& a) {
  Lexer& lex = a.lexer;
  if (lex.at(Tok::Name)) {
    std::string_view name = lex.peek().text;
    if (const Directive* d = find_directive(name)) {
      lex.next();
      return d->run(a);
    }
    if (const Mnemonic* m = find_mnemonic(name)) {
      // Reserved space holds no code.
      if (a.segment == Segment::Bss) a.diag.fail(Msg::BadStatement);
      lex.next();
      return assemble_instruction(a, *m);
    }
  }
  a.diag.fail(Msg::BadStatement);
}

void statement(Assembly& a) {
  Lexer& lex = a.lexer;
  if (lex.at_line_end()) return;
  // An equ at the start of a line belongs to the label of an earlier line, which must still be
  // pending when equate() runs.
  if (!at_equ(lex)) settle_label(a);
  if (lex.at(Tok::Name) && !is_keyword(lex.peek().text)) {
    label(a);
    if (lex.at_line_end()) return;
    if (!at_equ(lex)) settle_label(a);
  }
  keyword_statement(a);
  if (!lex.at_line_end()) a.diag.fail(Msg::EolExpected);
}

int finish(Assembly& a, int out) {
  // A label that ends the source is still pending and would otherwise count as undefined.
  settle_label(a);
  for (int s = 0; s < a.symbols.count(); ++s)
    if (!a.symbols.defined(s)) a.diag.report(Msg::UndefinedSymbol, a.symbols.name(s));
  if (a.diag.errors()) return 1;
  if (core::write(out, a.image.data(), a.image.size()) != a.image.size()) a.diag.fatal(Msg::WriteFailed);
  return 0;
}

int assemble(Assembly& a, int out) {
  do {
    try {
      statement(a);
    } catch (const Abandon&) {
      // If the line end was already read, this consumes nothing, so the next line is not lost.
      a.lexer.skip_line();
    }
  } while (a.lexer.new_line());
  return finish(a, out);
}

}  // namespace

int run_tool(int in, int out, int err) {
  // The failures of the frame are reported at the line reached, like any
  // fatal message; the assembly outlives the run for that.
  std::unique_ptr<Assembly> a;
  core::Diagnostics diag("VS86: ", err);
  diag.terminating();
  auto at_line = [&a](const char* message) {
    return [&a, message](core::Diagnostics& d) { d.report_fatal({a ? a->diag.line : 1}, message); };
  };
  return core::tool_main(diag,
                         [&] {
                           a = std::make_unique<Assembly>(in, err);
                           return assemble(*a, out);
                         },
                         {at_line("out of memory"), at_line("internal error")});
}

}  // namespace vek::asm86
