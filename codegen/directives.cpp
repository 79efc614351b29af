/*
 * Hands the data directives to the DataSegment, binds interface procedures, accepts directives
 * that need no work here, and stops on instructions that cannot be translated.
 */
#include "codegen/directives.h"

#include "codegen/messages.h"
#include "vcode/vcode.h"

namespace vek::codegen {

using namespace vcode;

bool directive(const Instruction& insn, int pass, DataSegment& data, Libraries& libraries) {
  switch (insn.number) {
    case INIT:
      if (insn.a != kVersion) fail(Message::UnsupportedVersion);
      return true;
    case DLAB: data.dlab(insn.a); return true;
    case VEC: data.vec(insn.a); return true;
    case DATA: data.data(insn.a); return true;
    case DREF:
    case CREF: data.ref(insn.a); return true;
    case STR: data.str(insn.bytes, insn.count); return true;
    case IPROC:
      // Pass 1 does no binding but still returns true, so the caller does not take the instruction
      // for its own.
      if (pass == 2) libraries.bind(insn.a, insn.bytes, insn.count);
      return true;
    case HINT:
    case LIB:
    case GLUE:
    case CMAP:
    case PUB:
    case EXT:
    case IREF: return true;
    // These cases rely on fail not returning; otherwise SYS would run on into CALX.
    case SYS: fail(Message::SysUnsupported);
    case CALX: fail(Message::UnresolvedCalx);
    case ICALX: fail(Message::UnresolvedIcalx);
    default: return false;
  }
}

}  // namespace vek::codegen
