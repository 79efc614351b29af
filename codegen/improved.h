// The improved translation (VKCGEXE_IMPROVE=1): the same Vcode, the same
// libraries, call gate and layout, but faster code. Where the default
// model keeps one operand pending, this one keeps up to eight Vcode stack
// values as operands not yet turned into code: constants and addresses,
// words in memory, and element addresses built from a vector and an index
// (`flags::k` is the byte at [si + flags] once SI holds k). An operator
// then takes its operands straight from memory or as immediates, a store
// writes to the element it names, a comparison that a branch follows
// compares memory with a constant, and a branch whose target is near is a
// short jump (Jumps settles which ones are).
//
// A loop whose head holds only a test (FOR's UNEXT, a WHILE's comparison
// and BRF) is turned around: the jump back to the head repeats the test
// and branches into the body while it holds, so that every round takes one
// branch instead of two.
//
// A jump to a label where the procedure only returns (POP and END, or
// END) returns at once: pass 1 notes those labels, the later passes use
// them.
//
// A value stays unmaterialised only as long as nothing could change what
// it reads: before a store, a call or an increment the values below the
// operands are pushed, and at every label and branch the Vcode stack has
// the default's shape (the top in AX, the rest on the machine stack), so
// that all paths into a label agree.
#pragma once

#include <cstdint>

#include "codegen/data.h"
#include "codegen/jumps.h"
#include "codegen/labels.h"
#include "codegen/libraries.h"
#include "codegen/messages.h"
#include "codegen/reader.h"
#include "codegen/text.h"

namespace vek::codegen {

class Improver {
 public:
  Improver(Text& text, Labels& labels, DataSegment& data, Libraries& libraries, Reader& reader, Jumps& jumps)
      : text_(text), labels_(labels), data_(data), libraries_(libraries), reader_(reader), jumps_(jumps) {}

  // pass 1 defines the labels, a settling pass (also numbered 1) moves
  // them, pass 2 writes the code.
  void begin(int pass, bool settling);
  void generate(const Instruction& insn);

  // A memory word addressed without an index register: [label + disp],
  // [bp + disp] or [bx + disp] (no label, no base: the number disp).
  enum class Base : uint8_t { None, Bp, Bx };
  struct Cell {
    Base base = Base::None;
    bool labeled = false;
    uint16_t label = 0;
    uint16_t disp = 0;
    bool operator==(const Cell&) const = default;
  };
  // Where the index of an address comes from: the word at a cell, AX, or
  // SI or DI once loaded (with the scale applied).
  enum class Index : uint8_t { None, Word, Ax, Si, Di };
  // What an operand stands for: the address itself (a constant being the
  // address of nothing), the word or the byte there, or a value in AX.
  enum class Loc : uint8_t { Value, Word, Byte, Ax };
  struct Operand {
    Loc loc = Loc::Value;
    Cell at;  // base, label and displacement of the address
    Index index = Index::None;
    Cell ix;  // holds the index (Index::Word)
    uint8_t scale = 1;
    bool frame = false;  // as LDLV or LDIV left it, which no operator takes
    bool uses_ax() const { return loc == Loc::Ax || index == Index::Ax; }
    bool reads_memory() const { return loc == Loc::Word || loc == Loc::Byte || index == Index::Word; }
    // A number or a label's address.
    bool immediate() const { return loc == Loc::Value && index == Index::None && at.base == Base::None; }
    bool constant() const { return immediate() && !at.labeled; }
    bool word_cell() const { return loc == Loc::Word && index == Index::None; }
  };

 private:
  static constexpr int kOperands = 8;
  enum Reg : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };

  // Code.
  void byte(uint8_t b) { text_.byte(b); }
  void word(uint16_t w) {
    byte(static_cast<uint8_t>(w));
    byte(static_cast<uint8_t>(w >> 8));
  }
  void bytes(std::initializer_list<uint8_t> list) {
    for (uint8_t b : list) byte(b);
  }
  uint16_t address(const Cell& c) const {
    return static_cast<uint16_t>((c.labeled ? labels_.find(c.label) : 0) + c.disp);
  }
  uint16_t value(const Operand& o) const { return address(o.at); }
  // The ModRM byte and displacement of `o`'s address (its index loaded),
  // with `reg` in the reg field.
  void modrm(uint8_t reg, const Operand& o);
  void load_index(Operand& o, Reg r);
  void to_reg(Operand o, Reg r);
  void push_operand(Operand o);
  // op r/m16, immediate: the sign-extended byte form where it fits.
  void immediate_op(uint8_t ext, const Operand& rm, uint16_t value);
  void jump(uint8_t cc, uint16_t label);
  void jump_to(uint8_t cc, uint16_t target, bool short_form);

  // The Vcode stack.
  Operand& top(int i = 0) { return ops_[count_ - 1 - i]; }
  int total() const { return depth_ + count_; }
  void add(const Operand& o);
  void drop(int n) { count_ -= n; }
  void spill(int upto);  // pushes ops_[0..upto]
  void spill_all() { spill(count_ - 1); }
  // Pushes what lies below the top `keep` operands and reads memory.
  void settle_below(int keep);
  void to_ax(int i);  // operand i from the top into AX
  void lift();
  void need(int n, Message underflow);
  void canonical();

  // Loop heads: the test that a label's code starts with, recorded as it
  // is translated, and repeated at a jump back to the label.
  struct Step {
    uint8_t number;
    uint16_t a;
  };
  struct Loop {
    static constexpr int kLabels = 4, kSteps = 10;
    uint16_t labels[kLabels];
    int label_count = 0;
    Step steps[kSteps];
    int step_count = 0;
    bool complete = false;
    uint16_t body = 0;  // the code behind the test
  };
  static constexpr int kLoops = 16;
  void head(uint16_t label);
  void note(const Instruction& insn);
  void noted();
  Loop* loop_at(uint16_t label);
  void repeat(const Loop& loop);
  const Instruction* ahead();
  void take_ahead();

  // Labels at which the procedure returns: the labels since the last
  // instruction, and what followed them.
  enum Return : uint8_t { kNoReturn, kEnd, kPopEnd };
  void watch_return(const Instruction& insn);

  // Instructions.
  void translate(const Instruction& insn);
  void load(uint8_t number, uint16_t word);
  void unary(uint8_t number);
  void binary(uint8_t number);
  bool fold_address(uint8_t number);
  void arithmetic(int row, Operand& b);
  void reversed(int row, Operand& a);
  bool update(int row);
  uint8_t compare(uint8_t relation);
  void relate(uint8_t number);
  void store(const Instruction& insn);
  void save(const Instruction& insn);
  void call(const Instruction& insn);
  void branch(uint8_t number, uint16_t label);
  void next(uint8_t number, uint16_t label);
  void increment(Cell c, uint16_t d);

  Text& text_;
  Labels& labels_;
  DataSegment& data_;
  Libraries& libraries_;
  Reader& reader_;
  Jumps& jumps_;
  int pass_ = 1;
  bool settling_ = false;
  int depth_ = 0;  // values on the machine stack, below the operands
  Operand ops_[kOperands];
  int count_ = 0;
  Loop loops_[kLoops];
  int next_loop_ = 0;
  int recording_ = -1;   // the loop whose head is being translated
  bool tested_ = false;  // its test is complete
  const Loop* repeating_ = nullptr;
  int repeated_ = 0;  // steps of it translated
  Instruction step_;  // the one handed out
  Return returns_[Labels::kCount] = {};
  uint16_t watched_[4] = {};
  int watched_count_ = 0;
  int watched_pop_ = -1;  // how many were before a POP
};

}  // namespace vek::codegen
