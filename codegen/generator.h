// GENERATE: the translation of one Vcode instruction into 8086 code through
// the operand model. The top of the Vcode stack is kept in AX (the
// accumulator) and the second operand of an operator may stay pending as an
// operand instruction not yet turned into code, so that most expressions
// need no machine stack at all.
#pragma once

#include <cstdint>

#include "codegen/data.h"
#include "codegen/labels.h"
#include "codegen/libraries.h"
#include "codegen/reader.h"
#include "codegen/text.h"

namespace vek::codegen {

class Generator {
 public:
  Generator(Text& text, Labels& labels, DataSegment& data, Libraries& libraries, Reader& reader)
      : text_(text), labels_(labels), data_(data), libraries_(libraries), reader_(reader) {}

  // Both passes start from the same state, so that they emit the same bytes.
  void begin(int pass);
  void generate(const Instruction& insn);

 private:
  void load(uint8_t number, uint16_t word);
  void push();
  void pop();
  void flush() {
    if (pending_) load(pending_op_, pending_word_);
  }
  void unary(const Template& t);
  void binary(uint8_t number);
  void compare(uint8_t number);
  void store(const Instruction& insn);
  void call(const Instruction& insn);
  void branch(uint8_t number, uint16_t label);
  void next(uint8_t number, uint16_t label);
  void swap();

  Text& text_;
  Labels& labels_;
  DataSegment& data_;
  Libraries& libraries_;
  Reader& reader_;
  int pass_ = 1;
  bool accumulator_ = false;
  int depth_ = 0;  // values pushed on the machine stack
  bool pending_ = false;
  uint8_t pending_op_ = 0;
  uint16_t pending_word_ = 0;
};

}  // namespace vek::codegen
