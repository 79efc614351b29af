/*
 * Carries out the directives on the shared Assembly once their keyword has been read. In the text
 * segment db and dw append each item to the image as it is parsed; in .bss they merely raise
 * bss_size. equ and settle_label() both resolve the pending label, one with a given value and the
 * other with the recorded position.
 */
#include "asm86/directives.h"

#include "asm86/encoder.h"
#include "asm86/numbers.h"
#include "asm86/operands.h"

namespace vek::asm86 {

namespace {

void end_of_statement(Assembly& a) {
  if (!a.lexer.at_line_end()) a.diag.fail(Msg::EolExpected);
}

uint16_t repeat_count(Assembly& a) {
  Number n;
  // Without this test a name after the star would not be reported as a bad count.
  if (!(a.lexer.at(Tok::Number) || a.lexer.at(Tok::Plus) || a.lexer.at(Tok::Minus)))
    a.diag.fail(Msg::BadRepeatCount);
  parse_number(a.lexer, a.diag, n);
  if (n.value < 0) a.diag.fail(Msg::BadRepeatCount);
  return static_cast<uint16_t>(n.value);
}

void emit(Assembly& a, bool words, unsigned v) {
  // Low byte first: $1234 becomes 34 12. A byte item uses b[0] alone.
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  a.image.emit(b, words ? 2 : 1);
}

void item(Assembly& a, bool words) {
  Lexer& lex = a.lexer;
  if (lex.at(Tok::String)) {
    // In a dw list each character fills a word: "ab" gives 61 00 62 00. The cast keeps characters
    // above 127 from being sign-extended.
    for (char c : lex.next().text) emit(a, words, static_cast<uint8_t>(c));
    if (lex.at(Tok::Star)) a.diag.fail(Msg::NotRepeatable);
    return;
  }
  Operand o;
  if (parse_offset(a, o)) {
    if (lex.at(Tok::Star)) a.diag.fail(Msg::NotRepeatable);
    // An address goes out as a word whatever `words` says, and commit() records the reference if
    // the symbol is still undefined.
    Code c(a);
    c.address(o);
    c.commit();
    return;
  }
  Number n;
  if (!parse_number(lex, a.diag, n)) a.diag.fail(Msg::InitializerExpected);
  // Signed and unsigned bytes are both accepted: 200 and -56 each give C8.
  if (!words && (n.value < -128 || n.value > 255)) a.diag.fail(Msg::ValueTooBig, n.text);
  uint16_t count = 1;
  if (lex.accept(Tok::Star)) count = repeat_count(a);
  while (count--) emit(a, words, static_cast<unsigned>(n.value));
}

void reserve(Assembly& a, unsigned unit) {
  if (!a.lexer.accept(Tok::Star)) a.diag.fail(Msg::CountExpected);
  // Summed in 32 bits, so that the limit is tested before the value is narrowed. `dw * 10` adds 20
  // bytes.
  uint32_t size = a.bss_size + repeat_count(a) * unit;
  end_of_statement(a);
  if (size > kBssLimit) a.diag.fatal(Msg::BssOverflow);
  a.bss_size = static_cast<uint16_t>(size);
}

void define(Assembly& a, bool words) {
  if (a.segment == Segment::Bss) return reserve(a, words ? 2 : 1);
  do {
    item(a, words);
  } while (a.lexer.accept(Tok::Comma));
  end_of_statement(a);
}

}  // namespace

void define_bytes(Assembly& a) { define(a, false); }
void define_words(Assembly& a) { define(a, true); }

void settle_label(Assembly& a) {
  PendingLabel p = a.pending;
  if (p.symbol < 0) return;
  // Cleared before define(), so the label is not settled twice even if that call throws.
  a.pending.symbol = -1;
  a.symbols.define(p.symbol, p.value, p.segment, p.line);
}

void equate(Assembly& a) {
  int s = a.symbols.last;
  if (s < 0) a.diag.fail(Msg::MissingLabel);
  Number n;
  parse_number(a.lexer, a.diag, n, true);
  // Checked before any symbol changes, so a line with trailing text defines nothing.
  end_of_statement(a);
  uint16_t v = static_cast<uint16_t>(n.value);
  if (a.pending.symbol == s) {
    // The label's references receive this value, never its position.
    a.pending.symbol = -1;
    return a.symbols.define(s, v, a.pending.segment, a.diag.line);
  }
  settle_label(a);
  // References already completed hold the old value: a second value would
  // leave them wrong.
  if (a.symbols.defined(s)) a.diag.fail(Msg::DuplicateSymbol);
  a.symbols.define(s, v, a.segment, a.diag.line);
}

void select_text(Assembly& a) {
  Number n;
  if (!a.lexer.at_line_end()) {
    parse_number(a.lexer, a.diag, n, true);
    end_of_statement(a);
    // The origin is added to the image size, not set as the next address: `.text $100` after 16
    // bytes makes the next address $110. Without a number the old origin stays.
    a.image.origin = static_cast<uint16_t>(n.value);
  }
  a.segment = Segment::Text;
}

void select_bss(Assembly& a) {
  end_of_statement(a);
  a.segment = Segment::Bss;
}

}  // namespace vek::asm86
