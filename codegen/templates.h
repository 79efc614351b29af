// The code templates: 8086 machine code with slots for 16-bit parameters
// (p, q) and an 8-bit displacement (b), written as the bytes appear in the
// code and parsed at compile time.
#pragma once

#include <cstdint>

#include "vcode/vcode.h"

namespace vek::codegen {

struct Template {
  uint8_t size = 0;
  uint8_t bytes[12] = {};
  int8_t p = -1, q = -1, b = -1;  // offsets of the slots, -1 for none
};

consteval Template tpl(const char* text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw "bad hexadecimal digit in a template";
  };
  Template t;
  for (const char* s = text; *s;) {
    if (*s == ' ') {
      ++s;
      continue;
    }
    if (t.size > sizeof t.bytes - 2) throw "template too long";
    if (*s == 'p' || *s == 'q') {
      (*s == 'p' ? t.p : t.q) = static_cast<int8_t>(t.size);
      t.size += 2;
      ++s;
    } else if (*s == 'b') {
      t.b = static_cast<int8_t>(t.size++);
      ++s;
    } else {
      t.bytes[t.size++] = static_cast<uint8_t>(hex(s[0]) << 4 | hex(s[1]));
      s += 2;
    }
  }
  return t;
}

// Single templates, by what they do.
namespace tp {
inline constexpr Template kLdg = tpl("8B 06 p");                // mov ax, [p]
inline constexpr Template kLdl = tpl("8B 86 p");                // mov ax, [bp + p]
inline constexpr Template kLdi = tpl("8B 87 p");                // mov ax, [bx + p]
inline constexpr Template kLdlv = tpl("B8 p 01 E8");            // mov ax, p; add ax, bp
inline constexpr Template kLdiv = tpl("B8 p 01 D8");            // mov ax, p; add ax, bx
inline constexpr Template kImmediate = tpl("B8 p");             // mov ax, p
inline constexpr Template kSelf = tpl("89 D8");                 // mov ax, bx
inline constexpr Template kPush = tpl("50");                    // push ax
inline constexpr Template kPop = tpl("58");                     // pop ax
inline constexpr Template kSavg = tpl("89 06 p");               // mov [p], ax
inline constexpr Template kSavl = tpl("89 86 p");               // mov [bp + p], ax
inline constexpr Template kSavi = tpl("89 87 p");               // mov [bx + p], ax
inline constexpr Template kStore = tpl("5E 89 04");             // pop si; mov [si], ax
inline constexpr Template kStorb = tpl("5E 88 04");             // pop si; mov [si], al
inline constexpr Template kIncg = tpl("81 06 p q");             // add word [p], q
inline constexpr Template kIncl = tpl("81 86 p q");             // add word [bp + p], q
inline constexpr Template kInci = tpl("81 87 p q");             // add word [bx + p], q
inline constexpr Template kNeg = tpl("F7 D8");                  // neg ax
inline constexpr Template kBnot = tpl("F7 D0");                 // not ax
inline constexpr Template kLnot = tpl("F7 D8 19 C0 F7 D0");     // neg ax; sbb ax, ax; not ax
inline constexpr Template kTest = tpl("09 C0");                 // or ax, ax
inline constexpr Template kSwap = tpl("89 E6 87 04");           // mov si, sp; xchg [si], ax
inline constexpr Template kTrue = tpl("B8 FF FF");              // mov ax, 0FFFFh
inline constexpr Template kFalse = tpl("31 C0");                // xor ax, ax
inline constexpr Template kHdr = tpl("55 89 E5");               // push bp; mov bp, sp
inline constexpr Template kEnd = tpl("5D C3");                  // pop bp; ret
inline constexpr Template kMhdr = tpl("55 89 E5 53 8B 5E 04");  // ...; push bx; mov bx, [bp + 4]
inline constexpr Template kEndm = tpl("5B 5D C3");              // pop bx; pop bp; ret
inline constexpr Template kCalr = tpl("FF D0");                 // call ax
inline constexpr Template kCall = tpl("E8 p");                  // call near, p relative
inline constexpr Template kJump = tpl("E9 p");                  // jmp near, p relative
inline constexpr Template kShortJump = tpl("EB b");             // jmp short
inline constexpr Template kStack = tpl("81 EC p");              // sub sp, p
// mov di, p; mov cx, q; xor ax, ax; cld; rep stosb
inline constexpr Template kClearBss = tpl("BF p B9 q 31 C0 FC F3 AA");
inline constexpr Template kClean = tpl("81 C4 p");          // add sp, p
inline constexpr Template kHalt = tpl("B8 p B4 4C CD 21");  // mov ax, p; mov ah, 4Ch; int 21h
}  // namespace tp

// Where the second operand of a binary operator is: pending LDG (0), LDL
// (1), LDI (2), an immediate (3), SELF (4), or in AX with the first operand
// on the machine stack (5).
inline constexpr int kModes = 6;

struct BinaryRow {
  Template mode[kModes];
};

// The rows of the binary operators; NORMB shares ADD's.
enum BinaryOp : uint8_t {
  kDeref,
  kDrefb,
  kNorm,
  kMul,
  kDiv,
  kMod,
  kUmul,
  kUdiv,
  kAdd,
  kSub,
  kBand,
  kBor,
  kBxor,
  kBshl,
  kBshr,
  kCompare,
  kBinaryOps
};

extern const BinaryRow kBinary[kBinaryOps];

// The row of a binary operator, or -1 for another instruction.
int binary_row(uint8_t number);

// The conditional jumps of a relation: the one taken when a fused BRF must
// not branch, and the one for BRT (also used to build truth values).
struct Relation {
  uint8_t with_brf, with_brt;
};
// The relation of EQU … UGTEQ, or nullptr.
const Relation* relation(uint8_t number);

inline constexpr uint8_t kJe = 0x74, kJne = 0x75, kJl = 0x7C, kJg = 0x7F;

}  // namespace vek::codegen
