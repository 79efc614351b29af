// The baseline JIT: the translated text compiled to x86-64 machine code in
// one pass, a template per instruction.
#pragma once

namespace vek::vm {
class Machine;
struct Translation;
}  // namespace vek::vm

namespace vek::vm::jit {

// Compiles the text and runs it from IP 0. The run ends by HALT, by a fault
// or by an extension, or goes on in the interpreter where the compiled code
// hands over (a jump into the middle of an instruction, or the fuzz build's
// budget running short). Returns only when the text cannot be compiled,
// before anything ran.
void run(Machine& m, const Translation& t);

// Whether the text compiles, for the tests: run() would not fall back to
// the interpreter for it.
bool compiles(const Machine& m, const Translation& t);

}  // namespace vek::vm::jit
