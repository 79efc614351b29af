#include "codegen/generator.h"

#include "codegen/directives.h"
#include "codegen/messages.h"
#include "vcode/vcode.h"

namespace vek::codegen {

using namespace vcode;

namespace {
// Frame offsets: local n at BP − 2n, instance variable n at BX + 2n.
uint16_t local(uint16_t n) { return static_cast<uint16_t>(0u - 2u * n); }
uint16_t ivar(uint16_t n) { return static_cast<uint16_t>(2u * n); }
}  // namespace

void Generator::begin(int pass) {
  pass_ = pass;
  accumulator_ = false;
  depth_ = 0;
  pending_ = false;
}

void Generator::load(uint8_t number, uint16_t word) {
  if (accumulator_) push();
  switch (number) {
    case LDG: text_.emit(tp::kLdg, labels_.find(word)); break;
    case LDL: text_.emit(tp::kLdl, local(word)); break;
    case LDI: text_.emit(tp::kLdi, ivar(word)); break;
    case LDLV: text_.emit(tp::kLdlv, local(word)); break;
    case LDIV: text_.emit(tp::kLdiv, ivar(word)); break;
    case LDGV:
    case LDLAB: text_.emit(tp::kImmediate, labels_.find(word)); break;
    case NUM: text_.emit(tp::kImmediate, word); break;
    case SELF: text_.emit(tp::kSelf); break;
    default: fail(Message::UnknownInLoad);
  }
  accumulator_ = true;
  pending_ = false;
}

void Generator::push() {
  if (!accumulator_) fail(Message::AccumulatorInPush);
  text_.emit(tp::kPush);
  ++depth_;
  accumulator_ = false;
}

// pop ax leaves the flags alone: compare-and-branch relies on it.
void Generator::pop() {
  if (depth_ > 0) {
    text_.emit(tp::kPop);
    --depth_;
    accumulator_ = true;
  } else if (accumulator_) {
    accumulator_ = false;
  } else {
    fail(Message::UnderflowInPop);
  }
}

void Generator::unary(const Template& t) {
  flush();
  if (!accumulator_) {
    if (depth_ <= 0) fail(Message::AccumulatorInUnary);
    pop();
  }
  text_.emit(t);
}

void Generator::binary(uint8_t number) {
  if (!accumulator_ && pending_) load(pending_op_, pending_word_);
  if (!accumulator_) {
    if (depth_ <= 0) fail(Message::TooFewInBinary);
    pop();
  }
  int mode = 5;
  uint16_t p = 0;
  if (pending_) {
    switch (pending_op_) {
      case LDG: mode = 0, p = labels_.find(pending_word_); break;
      case LDL: mode = 1, p = local(pending_word_); break;
      case LDI: mode = 2, p = ivar(pending_word_); break;
      case LDGV:
      case LDLAB: mode = 3, p = labels_.find(pending_word_); break;
      case NUM: mode = 3, p = pending_word_; break;
      case SELF: mode = 4; break;
      case LDLV: fail(Message::LocalInBinary);
      case LDIV: fail(Message::IvarInBinary);
      default: fail(Message::BadModeInBinary);
    }
  } else {
    if (depth_ <= 0) fail(Message::UnderflowInBinary);
    --depth_;
  }
  pending_ = false;
  accumulator_ = true;
  int row = binary_row(number);
  text_.emit(kBinary[row].mode[mode], p);
  if (row == kCompare) compare(number);
}

// After the compare template: fuse it with a BRF or BRT that follows, or
// build the truth value in AX.
void Generator::compare(uint8_t number) {
  const Relation* r = relation(number);
  if (!r) fail(Message::UnknownRelation);
  int next = reader_.opcode();
  if (next == code(BRF) || next == code(BRT)) {
    pop();
    uint16_t label = reader_.word();
    text_.jump_if(next == code(BRF) ? r->with_brf : r->with_brt, 3);
    text_.branch(tp::kJump, labels_.find(label));
    return;
  }
  reader_.push_back(next);
  text_.jump_if(r->with_brt, 5);
  text_.emit(tp::kTrue);
  text_.emit(tp::kShortJump, 0, 0, 2);
  text_.emit(tp::kFalse);
}

void Generator::store(const Instruction& insn) {
  flush();
  if (!accumulator_) {
    if (depth_ <= 0) fail(Message::TooFewInStore);
    pop();
  }
  switch (insn.number) {
    case SAVG: text_.emit(tp::kSavg, labels_.find(insn.a)); break;
    case SAVL: text_.emit(tp::kSavl, local(insn.a)); break;
    case SAVI: text_.emit(tp::kSavi, ivar(insn.a)); break;
    case STORE:
    case STORB:
      // The address must be on the machine stack, under the value in AX.
      if (depth_ <= 0) fail(Message::TooFewInStore);
      text_.emit(insn.number == STORE ? tp::kStore : tp::kStorb);
      --depth_;
      break;
    default: fail(Message::BadModeInStore);
  }
  pop();
}

void Generator::call(const Instruction& insn) {
  flush();
  if (insn.number == CALR) {
    if (!accumulator_) {
      if (depth_ <= 0) fail(Message::NoRegInCalr);
      pop();
    }
    text_.emit(tp::kCalr);
  } else {
    // The last argument or the receiving object goes to the machine stack.
    if (accumulator_) push();
    if (insn.number == CALL) {
      text_.branch(tp::kCall, labels_.find(insn.a));
    } else if (pass_ == 1) {
      text_.emit(tp::kImmediate);
      text_.emit(tp::kCall);
    } else {
      const Libraries::Procedure* proc = libraries_.mapped(insn.a);
      if (!proc) fail(Message::BadInterfaceMapping);
      text_.emit(tp::kImmediate, proc->selector);
      text_.branch(tp::kCall, proc->call);
    }
  }
  // AX holds the result; the arguments stay counted until CLEAN.
  accumulator_ = true;
}

void Generator::branch(uint8_t number, uint16_t label) {
  flush();
  if (number == JUMP) {
    text_.branch(tp::kJump, labels_.find(label));
    // The value left by one arm of a conditional expression: the pop ax
    // lies behind the jump and is never executed.
    if (depth_ > 0 || accumulator_) pop();
    return;
  }
  if (!accumulator_) {
    if (depth_ <= 0) fail(Message::TooFewInBranch);
    pop();
  }
  text_.emit(tp::kTest);
  if (number == BRF || number == BRT) pop();
  text_.jump_if(number == BRT || number == NBRT ? kJe : kJne, 3);
  text_.branch(tp::kJump, labels_.find(label));
}

void Generator::next(uint8_t number, uint16_t label) {
  flush();
  if (!accumulator_ || depth_ < 1) fail(Message::TooFewInNext);
  text_.emit(kBinary[kCompare].mode[5]);
  --depth_;
  text_.jump_if(number == UNEXT ? kJl : kJg, 3);
  text_.branch(tp::kJump, labels_.find(label));
  pop();
}

void Generator::swap() {
  flush();
  // Both words must be in reach of the template: the top in AX.
  if (!accumulator_ && depth_ > 0) pop();
  if (depth_ < 1) fail(Message::TooFewInSwap);
  text_.emit(tp::kSwap);
}

void Generator::generate(const Instruction& insn) {
  const uint8_t n = insn.number;
  switch (n) {
    case LDG:
    case LDGV:
    case LDL:
    case LDLV:
    case LDI:
    case LDIV:
    case LDLAB:
    case NUM:
    case SELF:
      flush();
      pending_ = true;
      pending_op_ = n;
      pending_word_ = insn.a;
      return;
    case NEG: return unary(tp::kNeg);
    case LNOT: return unary(tp::kLnot);
    case BNOT: return unary(tp::kBnot);
    case SAVG:
    case SAVL:
    case SAVI:
    case STORE:
    case STORB: return store(insn);
    case CALL:
    case CALR:
    case ICALL: return call(insn);
    case BRF:
    case BRT:
    case NBRF:
    case NBRT:
    case JUMP: return branch(n, insn.a);
    case UNEXT:
    case DNEXT: return next(n, insn.a);
    case POP: flush(); return pop();
    case CLEAN:
      depth_ -= insn.a;
      if (insn.a) text_.emit(tp::kClean, static_cast<uint16_t>(2u * insn.a));
      return;
    case STACK: return text_.emit(tp::kStack, static_cast<uint16_t>(2u * insn.a));
    case INCG: return text_.emit(tp::kIncg, labels_.find(insn.a), insn.b);
    case INCI: return text_.emit(tp::kInci, ivar(insn.a), insn.b);
    case INCL: return text_.emit(tp::kIncl, local(insn.a), insn.b);
    case HDR:
    case MHDR:
      text_.emit(n == HDR ? tp::kHdr : tp::kMhdr);
      accumulator_ = false;
      return;
    case END:
    case ENDM:
      text_.emit(n == END ? tp::kEnd : tp::kEndm);
      if (depth_ != 0) fail(Message::UnbalancedStack);
      accumulator_ = false;
      return;
    case CLAB:
      flush();
      if (pass_ == 1) labels_.define(insn.a, Kind::Code, static_cast<uint16_t>(text_.position()));
      // The linker's start-up label, reached once before any module body:
      // DOS leaves the memory behind the loaded image as it was, but the
      // BSS must read as zeros. Pass 1 only measures, so its operands do
      // not matter; in pass 2 they are the data size and the whole BSS.
      if (insn.a == 0) text_.emit(tp::kClearBss, data_.size(), data_.bss_size());
      return;
    case HALT: return text_.emit(tp::kHalt, insn.a);
    case DUP:
      flush();
      push();
      accumulator_ = true;  // AX still holds the value
      return;
    case SWAP: return swap();
    default:
      if (directive(insn, pass_, data_, libraries_)) return;
      if (binary_row(n) >= 0) return binary(n);
      fail(Message::UnknownInGenerate);
  }
}

}  // namespace vek::codegen
