// The statements that are not instructions: db and dw lists, equ, .text
// and .bss. Each runs once its keyword has been read.
#pragma once

#include "asm86/state.h"

namespace vek::asm86 {

void define_bytes(Assembly& a);
void define_words(Assembly& a);
void equate(Assembly& a);
void select_text(Assembly& a);
void select_bss(Assembly& a);

// Gives the waiting label its position and completes its references.
void settle_label(Assembly& a);

}  // namespace vek::asm86
