// 8086 machine code as GNU objdump (binutils) disassembles it, for tests
// that check generated code against an independent disassembler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek::test {

// "B8 05 00"
std::string hex(std::string_view bytes);

// The instructions of `code` in Intel syntax, blanks folded; a branch
// target becomes its distance from the instruction ("jne $+7"). When
// objdump fails, the result is one line that says so.
std::vector<std::string> disassemble_8086(std::string_view code);

}  // namespace vek::test
