// Everything one run of the assembler keeps: the fixed tables and the
// position in the source.
#pragma once

#include <cstdint>

#include "asm86/diagnostics.h"
#include "asm86/image.h"
#include "asm86/lexer.h"
#include "asm86/symbols.h"

namespace vek::asm86 {

inline constexpr uint16_t kBssLimit = 32000;

// A label waits for the statement behind it: an equ there gives it its
// value, and only then are its references completed.
struct PendingLabel {
  int symbol = -1;
  uint16_t value = 0;
  Segment segment = Segment::Text;
  int line = 0;
};

struct Assembly {
  Assembly(int in, int err)
      : diag(err), source(in, diag), lexer(source, diag), image(diag), symbols(image, diag) {}

  Diagnostics diag;
  Source source;
  Lexer lexer;
  Image image;
  Symbols symbols;
  Segment segment = Segment::Text;
  uint16_t bss_size = 0;
  PendingLabel pending;
};

}  // namespace vek::asm86
