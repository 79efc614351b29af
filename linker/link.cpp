#include "linker/link.h"

#include <algorithm>

namespace vek::linker {

using vcode::Insn;
using vcode::Op;

Linker::Linker(int in_fd, int out_fd, const char* libdir)
    : in_(in_fd, vcode::Past::Report), out_(out_fd), libdir_(libdir) {}

int Linker::run() {
  try {
    Insn insn;
    insn.bytes.reserve(vcode::kNameMax + 1);
    for (;;) {
      vcode::Status status = in_.read(insn);
      if (status == vcode::Status::End) {
        if (in_.failed()) fatal(Fatal::ReadFailed);
        break;
      }
      if (status == vcode::Status::Invalid) fatal(Fatal::IllegalOpcode);
      if (status == vcode::Status::Short) fatal(in_.failed() ? Fatal::ReadFailed : Fatal::Truncated);
      step(insn);
      if (out_.failed()) fatal(Fatal::WriteFailed);
    }
    finish();
  } catch (const Stop&) {
    return 1;
  }
  return report_.failed() ? 1 : 0;
}

void Linker::fatal(Fatal what) {
  // The run ends at once: output still in the buffer is not written.
  report_.fatal(in_.position(), what);
  throw Stop{};
}

void Linker::step(Insn& insn) {
  if (vcode::kTable[insn.number()].label) insn.a = relocate(insn.a);
  switch (insn.number()) {
    case Op::INIT: start_module(insn); break;
    case Op::PUB: enter(symbols_, insn, insn.a, Error::DuplicateSymbol, Fatal::SymbolOverflow); break;
    case Op::IPROC:
      name(insn);
      insn.a = static_cast<uint16_t>(insn.a + interface_base_);
      interface_top_ = std::max<uint32_t>(interface_top_, insn.a);
      emit(insn);
      enter(interfaces_, insn, insn.a, Error::DuplicateInterfaceSymbol, Fatal::InterfaceSymbolOverflow);
      break;
    case Op::EXT:
      reference(symbols_, links_, insn, Error::UnresolvedExternalReference, Fatal::LinkMapOverflow);
      break;
    case Op::IREF:
      reference(interfaces_, interface_links_, insn, Error::UnresolvedInterface, Fatal::InterfaceMapOverflow);
      break;
    case Op::CALX: call(insn, links_.find(insn.a), Op::CALL, Error::UnresolvedExternalLabel); break;
    case Op::ICALX:
      call(insn, interface_links_.find(insn.a), Op::ICALL, Error::UnresolvedInterfaceReference);
      break;
    case Op::LIB:
      if (insn.bytes != Libraries::kCore && !libraries_.add(insn.bytes)) fatal(Fatal::TooManyLibraries);
      break;
    default: emit(insn); break;
  }
}

// INIT begins a module: the preamble that makes a module runnable on its
// own is dropped, and the module's numbers start above everything so far.
void Linker::start_module(Insn& insn) {
  if (insn.a != vcode::kVersion) fatal(Fatal::Version);
  skip_preamble();
  label_base_ = label_top_;
  interface_base_ = interface_top_;
  links_.clear();
  interface_links_.clear();
  uint16_t init = relocate(insn.b);
  if (module_count_ == kMaxModules) fatal(Fatal::TooManyModules);
  modules_[module_count_++] = init;
  if (label_base_ == 0) {
    emit(Op::INIT, vcode::kVersion, 0);
    emit(Op::JUMP, 0);
  }
}

// The CALL 1 and HALT 0 after INIT, taken as two opcode bytes with a word each.
void Linker::skip_preamble() {
  if (in_.skip(6) != vcode::Status::Ok) fatal(in_.failed() ? Fatal::ReadFailed : Fatal::Truncated);
}

void Linker::finish() {
  emit(Op::CLAB, 0);
  for (size_t i = 0; i < module_count_; ++i) {
    if (modules_[i] == 0) continue;
    emit(Op::CALL, modules_[i]);
    emit(Op::CLEAN, 0);
    emit(Op::POP);
  }
  emit(Op::HALT, 0);
  if (!out_.flush()) fatal(Fatal::WriteFailed);
  if (!libraries_.write(libdir_)) fatal(Fatal::CannotCreateLibdir);
}

uint16_t Linker::relocate(uint16_t label) {
  auto r = static_cast<uint16_t>(label + label_base_);
  label_top_ = std::max<uint32_t>(label_top_, r + 1u);
  return r;
}

// The name of PUB, EXT, IPROC or IREF; no reader of the program could load
// a longer one.
std::string_view Linker::name(const Insn& insn) {
  if (insn.bytes.size() > vcode::kNameMax) fatal(Fatal::NameTooLong);
  return insn.bytes;
}

template <class Tree>
void Linker::enter(Tree& tree, const Insn& insn, uint16_t value, Error duplicate, Fatal full) {
  std::string_view n = name(insn);
  switch (tree.enter(n, value)) {
    case Tree::Entered::Added: break;
    case Tree::Entered::Duplicate: report_.error(n, duplicate); break;
    case Tree::Entered::Full: fatal(full);
  }
}

// EXT or IREF: resolved against what earlier modules published, or kept in
// the program so that the loader names what is missing.
template <class Tree, class Map>
void Linker::reference(const Tree& tree, Map& map, const Insn& insn, Error unresolved, Fatal full) {
  std::string_view n = name(insn);
  const uint16_t* target = tree.find(n);
  if (!target) report_.error(n, unresolved);
  if (!map.add(insn.a, target ? *target : Map::kUnresolved)) fatal(full);
  if (!target) emit(insn);
}

// CALX or ICALX: a number the module never declared calls label or ID 0.
void Linker::call(const Insn& insn, const int32_t* target, Op resolved, Error unknown) {
  if (!target) {
    report_.error(insn.a, unknown);
    emit(resolved, 0);
  } else if (*target >= 0) {
    emit(resolved, static_cast<uint16_t>(*target));
  } else {
    emit(insn);
  }
}

}  // namespace vek::linker
