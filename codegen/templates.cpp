#include "codegen/templates.h"

namespace vek::codegen {

using namespace vcode;

const BinaryRow kBinary[kBinaryOps] = {
    // DEREF: mov si, <b>; shl si, 1; add si, ax; mov ax, [si]
    {{tpl("8B 36 p D1 E6 03 F0 8B 04"), tpl("8B B6 p D1 E6 03 F0 8B 04"), tpl("8B B7 p D1 E6 03 F0 8B 04"),
      tpl("BE p D1 E6 03 F0 8B 04"), tpl("8B F3 D1 E6 03 F0 8B 04"),
      tpl("D1 E0 5E 03 F0 8B 04")}},  // shl ax, 1; pop si; add si, ax; mov ax, [si]
    // DREFB: add ax, <b>; mov si, ax; xor ax, ax; mov al, [si]
    {{tpl("03 06 p 89 C6 31 C0 8A 04"), tpl("03 86 p 89 C6 31 C0 8A 04"), tpl("03 87 p 89 C6 31 C0 8A 04"),
      tpl("81 C0 p 89 C6 31 C0 8A 04"), tpl("01 D8 89 C6 31 C0 8A 04"),
      tpl("5E 03 F0 31 C0 8A 04")}},  // pop si; add si, ax; xor ax, ax; mov al, [si]
    // NORM: mov dx, <b>; shl dx, 1; add ax, dx
    {{tpl("8B 16 p D1 E2 01 D0"), tpl("8B 96 p D1 E2 01 D0"), tpl("8B 97 p D1 E2 01 D0"),
      tpl("BA p D1 E2 01 D0"), tpl("89 DA D1 E2 01 D0"),
      tpl("D1 E0 5A 01 D0")}},  // shl ax, 1; pop dx; add ax, dx
    // MUL: mov cx, <b>; imul cx
    {{tpl("8B 0E p F7 E9"), tpl("8B 8E p F7 E9"), tpl("8B 8F p F7 E9"), tpl("B9 p F7 E9"), tpl("F7 EB"),
      tpl("59 F7 E9")}},
    // DIV: mov cx, <b>; cwd; idiv cx
    {{tpl("8B 0E p 99 F7 F9"), tpl("8B 8E p 99 F7 F9"), tpl("8B 8F p 99 F7 F9"), tpl("B9 p 99 F7 F9"),
      tpl("99 F7 FB"), tpl("59 87 C8 99 F7 F9")}},  // pop cx; xchg ax, cx; cwd; idiv cx
    // MOD: mov cx, <b>; xor dx, dx; div cx; mov ax, dx
    {{tpl("8B 0E p 31 D2 F7 F1 89 D0"), tpl("8B 8E p 31 D2 F7 F1 89 D0"), tpl("8B 8F p 31 D2 F7 F1 89 D0"),
      tpl("B9 p 31 D2 F7 F1 89 D0"), tpl("31 D2 F7 F3 89 D0"), tpl("59 87 C8 31 D2 F7 F1 89 D0")}},
    // UMUL: mov cx, <b>; mul cx
    {{tpl("8B 0E p F7 E1"), tpl("8B 8E p F7 E1"), tpl("8B 8F p F7 E1"), tpl("B9 p F7 E1"), tpl("F7 E3"),
      tpl("59 F7 E1")}},
    // UDIV: mov cx, <b>; xor dx, dx; div cx
    {{tpl("8B 0E p 31 D2 F7 F1"), tpl("8B 8E p 31 D2 F7 F1"), tpl("8B 8F p 31 D2 F7 F1"),
      tpl("B9 p 31 D2 F7 F1"), tpl("31 D2 F7 F3"), tpl("59 87 C8 31 D2 F7 F1")}},
    // ADD and NORMB: add ax, <b>
    {{tpl("03 06 p"), tpl("03 86 p"), tpl("03 87 p"), tpl("81 C0 p"), tpl("01 D8"), tpl("5A 01 D0")}},
    // SUB: sub ax, <b>
    {{tpl("2B 06 p"), tpl("2B 86 p"), tpl("2B 87 p"), tpl("81 E8 p"), tpl("29 D8"),
      tpl("5A 87 D0 29 D0")}},  // pop dx; xchg ax, dx; sub ax, dx
    // BAND
    {{tpl("23 06 p"), tpl("23 86 p"), tpl("23 87 p"), tpl("81 E0 p"), tpl("21 D8"), tpl("5A 21 D0")}},
    // BOR
    {{tpl("0B 06 p"), tpl("0B 86 p"), tpl("0B 87 p"), tpl("81 C8 p"), tpl("09 D8"), tpl("5A 09 D0")}},
    // BXOR
    {{tpl("33 06 p"), tpl("33 86 p"), tpl("33 87 p"), tpl("81 F0 p"), tpl("31 D8"), tpl("5A 31 D0")}},
    // BSHL: mov cx, <b>; shl ax, cl
    {{tpl("8B 0E p D3 E0"), tpl("8B 8E p D3 E0"), tpl("8B 8F p D3 E0"), tpl("B9 p D3 E0"), tpl("89 D9 D3 E0"),
      tpl("59 87 C8 D3 E0")}},
    // BSHR: mov cx, <b>; shr ax, cl
    {{tpl("8B 0E p D3 E8"), tpl("8B 8E p D3 E8"), tpl("8B 8F p D3 E8"), tpl("B9 p D3 E8"), tpl("89 D9 D3 E8"),
      tpl("59 87 C8 D3 E8")}},
    // compare: cmp ax, <b>; mode 5: pop dx; cmp dx, ax
    {{tpl("3B 06 p"), tpl("3B 86 p"), tpl("3B 87 p"), tpl("81 F8 p"), tpl("39 D8"), tpl("5A 39 C2")}},
};

int binary_row(uint8_t number) {
  switch (number) {
    case DEREF: return kDeref;
    case DREFB: return kDrefb;
    case NORM: return kNorm;
    case MUL: return kMul;
    case DIV: return kDiv;
    case MOD: return kMod;
    case UMUL: return kUmul;
    case UDIV: return kUdiv;
    case ADD:
    case NORMB: return kAdd;
    case SUB: return kSub;
    case BAND: return kBand;
    case BOR: return kBor;
    case BXOR: return kBxor;
    case BSHL: return kBshl;
    case BSHR: return kBshr;
    default: return number >= EQU && number <= UGTEQ ? kCompare : -1;
  }
}

namespace {
// Indexed by the relation's distance from EQU.
constexpr Relation kRelations[] = {
    {0x74, 0x75},  // EQU: je, jne
    {0x75, 0x74},  // NEQU: jne, je
    {0x7C, 0x7D},  // LESS: jl, jge
    {0x7F, 0x7E},  // GRTR: jg, jle
    {0x7E, 0x7F},  // LTEQ: jle, jg
    {0x7D, 0x7C},  // GTEQ: jge, jl
    {0x72, 0x73},  // ULESS: jb, jae
    {0x77, 0x76},  // UGRTR: ja, jbe
    {0x76, 0x77},  // ULTEQ: jbe, ja
    {0x73, 0x72},  // UGTEQ: jae, jb
};
static_assert(sizeof kRelations / sizeof kRelations[0] == UGTEQ - EQU + 1);
}  // namespace

const Relation* relation(uint8_t number) {
  return number >= EQU && number <= UGTEQ ? &kRelations[number - EQU] : nullptr;
}

}  // namespace vek::codegen
