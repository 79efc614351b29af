// A plain text rendering of Vcode, one instruction per line, for tests and
// debugging output: "NAME a b \"bytes\"" with the operands the opcode byte
// carries, in decimal (the first operand signed as a 16-bit word).
#pragma once

#include <string>
#include <string_view>

namespace vek::vcode {

// Lists `bytes` from the start; an invalid opcode byte or a cut instruction
// ends the listing with a line "?? 0xNN" or "(short)".
std::string list(std::string_view bytes);

}  // namespace vek::vcode
