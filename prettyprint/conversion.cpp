/*
 * Changes the case of a token in place, character for character, so its length stays the same.
 */
#include "prettyprint/conversion.h"

#include "runtime/classlib/vctype.h"

namespace vek::prettyprint {

void convert(Conversion how, char* text, size_t length) {
  if (how == kNone) return;
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 from becoming negative where char is signed.
    const int c = static_cast<unsigned char>(text[i]);
    const bool up = how == kUpper || (how == kCapital && i == 0);
    text[i] = static_cast<char>(up ? ctype::ucase(c) : ctype::lcase(c));
  }
}

}  // namespace vek::prettyprint
