// Instruction statements and their exact bytes, by class and operand form.
#include "asm86/test/vs86.h"

namespace vek::asm86::test {
namespace {

// var lies at $0123; the forms that name it address it directly.
constexpr std::string_view kVar = "var: equ $123\n";

TEST(Encoding, TwoOperandRegisterForms) {
  // Where the processor offers several encodings, these bytes pin the one expected. Between
  // registers the source goes in the reg field: in 89 D8, D8 is mod 3, reg 3 (bx), r/m 0 (ax). mov
  // of a number to a register uses the short B0 and B8 forms, while add ax, 5 takes 81 with a full
  // word, not the sign-extended byte form, and mov ax, var takes 8B 06, not the accumulator form.
  const Case cases[] = {
      {"mov ax, bx", "89 D8"},
      {"mov al, bl", "88 D8"},
      {"add cx, dx", "01 D1"},
      {"xor si, si", "31 F6"},
      {"sbb dh, ah", "18 E6"},
      {"mov ax, ds", "8C D8"},
      {"mov es, ax", "8E C0"},
      {"mov ss, bx", "8E D3"},
      {"mov ax, 5", "B8 05 00"},
      {"mov al, 5", "B0 05"},
      {"mov di, $1234", "BF 34 12"},
      {"mov bh, 255", "B7 FF"},
      {"mov ax, -1", "B8 FF FF"},
      {"mov al, -127", "B0 81"},
      {"mov cl, 'a'", "B1 61"},
      {"add ax, 5", "81 C0 05 00"},
      {"add al, 5", "80 C0 05"},
      {"or al, $80", "80 C8 80"},
      {"adc dx, 0", "81 D2 00 00"},
      {"sbb bx, 1", "81 DB 01 00"},
      {"and dx, $FF00", "81 E2 00 FF"},
      {"sub sp, 10", "81 EC 0A 00"},
      {"xor bl, 1", "80 F3 01"},
      {"cmp cl, 'a'", "80 F9 61"},
      {"mov si, offset var", "BE 23 01"},
      {"mov bx, @var", "BB 23 01"},
      {"add dx, offset var", "81 C2 23 01"},
      {"cmp ax, @var", "81 F8 23 01"},
      {"mov ax, var", "8B 06 23 01"},
      {"mov al, var", "8A 06 23 01"},
      {"add cx, var", "03 0E 23 01"},
      {"add ax, [bx]", "03 07"},
      {"mov dx, [bx+si]", "8B 10"},
      {"mov cx, [bp+di]", "8B 0B"},
      {"mov al, [di]", "8A 05"},
      {"xor ax, [si]", "33 04"},
  };
  expect_bytes(cases, kVar);
}

TEST(Encoding, TwoOperandMemoryForms) {
  // A number stored to memory is a word unless byte is written: mov var, 5 ends in 05 00 under
  // opcode C7, while mov byte var, 5 takes C6 and a single 05. The address or displacement stands
  // before the number, each with its low byte first.
  const Case cases[] = {
      {"mov var, ax", "89 06 23 01"},
      {"mov var, cl", "88 0E 23 01"},
      {"sub var, dx", "29 16 23 01"},
      {"cmp var, 3", "81 3E 23 01 03 00"},
      {"mov var, 5", "C7 06 23 01 05 00"},
      {"mov byte var, 5", "C6 06 23 01 05"},
      {"add var, 1", "81 06 23 01 01 00"},
      {"cmp byte var, 'z'", "80 3E 23 01 7A"},
      {"add [bx], ax", "01 07"},
      {"mov [di], al", "88 05"},
      {"sub word [bx], 1", "81 2F 01 00"},
      {"mov [bx+si], 7", "C7 00 07 00"},
      {"mov byte [si], 'x'", "C6 04 78"},
      {"cmp byte [di], 0", "80 3D 00"},
      {"mov [bp-2], ax", "89 46 FE"},
      {"mov [bx+1000], dl", "88 97 E8 03"},
      {"mov word [bp+6], 0", "C7 46 06 00 00"},
      {"and byte [si+200], $0F", "80 A4 C8 00 0F"},
  };
  expect_bytes(cases, kVar);
}

TEST(Encoding, Displacements) {
  // The pairs around 127/128 and -128/-129 mark where a byte displacement gives way to a word. The
  // choice is made on the value as a signed word, so $FFFF counts as -1 and fits in one byte. A
  // written zero is kept: [bx+0] becomes 47 00, not the shorter 07.
  const Case cases[] = {
      {"mov ax, [bp+4]", "8B 46 04"},
      {"mov ax, [bp+300]", "8B 86 2C 01"},
      {"mov ax, [bp]", "8B 46 00"},
      {"mov ax, [bp-2]", "8B 46 FE"},
      {"mov bl, [si+127]", "8A 5C 7F"},
      {"mov bl, [si+128]", "8A 9C 80 00"},
      {"mov ax, [di-128]", "8B 45 80"},
      {"mov ax, [di-129]", "8B 85 7F FF"},
      {"mov ax, [bx+0]", "8B 47 00"},
      {"mov ax, [bx+$FFFF]", "8B 47 FF"},
      {"mov ax, [bp+'A']", "8B 46 41"},
      // written without blanks or with them
      {"mov ax, [ si + 2 ]", "8B 44 02"},
      // @name inside the brackets: the value of a symbol defined before
      {"mov ax, [bp+@four]", "8B 46 04"},
      {"mov ax, [bp-@four]", "8B 46 FC"},
      {"mov ax, [si+@var]", "8B 84 23 01"},
      // + number behind an operand
      {"mov ax, var+2", "8B 06 25 01"},
      {"mov ax, [bx]+4", "8B 47 04"},
      {"mov ax, [bp+2]+2", "8B 46 04"},
      {"mov ax, 5+3", "B8 08 00"},
      {"mov si, offset var + 2", "BE 25 01"},
      {"mov ax, var + -3", "8B 06 20 01"},
  };
  // four and var must be defined ahead of the cases, since @name inside brackets does not accept a
  // symbol still undefined.
  expect_bytes(cases, "var: equ $123\nfour: equ 4\n");
}

// test and xchg have no direction bit: the register always goes in the reg
// field, with the opcode B+w.
TEST(Encoding, TestAndExchange) {
  // With two registers the order of the fields differs: test ax, bx gives C3, with ax in reg and
  // bx in r/m, while xchg ax, bx gives D8, the other way round. With memory the order written does
  // not matter, so both xchg lines with dx and var yield the same bytes.
  const Case cases[] = {
      {"test ax, 5", "F7 C0 05 00"},
      {"test bl, 1", "F6 C3 01"},
      {"test ax, bx", "85 C3"},
      {"test al, [bx]", "84 07"},
      {"test ax, var", "85 06 23 01"},
      {"test var, $8000", "F7 06 23 01 00 80"},
      {"test byte var, 1", "F6 06 23 01 01"},
      {"xchg ax, bx", "87 D8"},
      {"xchg [bx], ax", "87 07"},
      {"xchg cl, [bx]", "86 0F"},
      {"xchg dx, var", "87 16 23 01"},
      {"xchg var, dx", "87 16 23 01"},
  };
  expect_bytes(cases, kVar);
}

TEST(Encoding, OneOperandAndShifts) {
  // The reg field selects the operation, so inc and dec of [bx] share FF and differ in 07 against
  // 0F. In the shifts, bit 0 of the opcode means a word and bit 1 a count in cl: D0 is byte by 1,
  // D3 is word by cl. inc ax is expected in the two-byte form, not the one-byte one.
  const Case cases[] = {
      {"inc ax", "FF C0"},
      {"inc al", "FE C0"},
      {"dec word [bx]", "FF 0F"},
      {"dec byte [bx]", "FE 0F"},
      {"neg dx", "F7 DA"},
      {"not byte var", "F6 16 23 01"},
      {"inc var", "FF 06 23 01"},
      {"mul cx", "F7 E1"},
      {"imul bl", "F6 EB"},
      {"div word [bp+4]", "F7 76 04"},
      {"idiv si", "F7 FE"},
      {"shl ax, 1", "D1 E0"},
      {"shl al, 1", "D0 E0"},
      {"sal bx, 1", "D1 E3"},
      {"shr ax, cl", "D3 E8"},
      {"sar byte [bx], cl", "D2 3F"},
      {"rol var, 1", "D1 06 23 01"},
      {"ror cl, cl", "D2 C9"},
      {"rcl word [si+2], 1", "D1 54 02"},
      {"rcr dx, cl", "D3 DA"},
  };
  expect_bytes(cases, kVar);
}

TEST(Encoding, Branches) {
  // Displacements count from the end of the branch. In the first case the jmp ends at 4 and x is
  // 0, which gives -4, or FC FF. In je x+1 the branch ends at 2 and x is 3, so 3 + 1 - 2 stores
  // 02.
  const Case cases[] = {
      {"x: nop\njmp x", "90 E9 FC FF"},
      {"jmp x\nx:", "E9 00 00"},
      {"call x\nnop\nx:", "E8 01 00 90"},
      {"x: call x", "E8 FD FF"},
      {"x: je x", "74 FE"},
      {"jne x\nnop\nx:", "75 01 90"},
      {"jcxz x\nx:", "E3 00"},
      {"x: loop x", "E2 FE"},
      {"jmps x\nx:", "EB 00"},
      // the displacement written with + is kept, also when completed later
      {"jmp x+2\nx:", "E9 02 00"},
      {"je x+1\nnop\nx:", "74 02 90"},
      {"x: jmp x+3", "E9 00 00"},
      // indirect: a register, memory, or a name that does not start with a letter
      {"call ax", "FF D0"},
      {"jmp bx", "FF E3"},
      {"call [bx]", "FF 17"},
      {"jmp [bx+si]", "FF 20"},
      {"jmp [bp+4]", "FF 66 04"},
      {"call word [di]", "FF 15"},
      {"call _vec\n_vec: dw 0", "FF 16 04 00 00 00"},
      {"_vec: dw 0\njmp _vec", "00 00 FF 26 00 00"},
  };
  expect_bytes(cases);
}

// A short displacement reaches from −128 to 127 bytes behind the branch,
// backwards at once and forwards when the label is defined.
TEST(Encoding, ShortBranchLimits) {
  struct Limit {
    int fill;  // bytes between the branch and its label
    bool forward;
    const char* branch;  // its bytes, or empty for the error
    const char* err;
  };
  const Limit limits[] = {
      {126, false, "74 80", ""},
      {127, false, "", "VS86: 2: short branch out of range\r\n"},
      {127, true, "74 7F", ""},
      {128, true, "", "VS86: 3: short branch out of range\r\n"},
  };
  for (const Limit& l : limits) {
    std::string fill = "db 0 * " + std::to_string(l.fill) + "\n";
    std::string source = l.forward ? "jz x\n" + fill + "x:\n" : "x: " + fill + "jz x\n";
    SCOPED_TRACE(source);
    auto r = vs86(source);
    EXPECT_EQ(r.err, l.err);
    std::string zeros = hex(std::string(static_cast<size_t>(l.fill), '\0'));
    // A branch out of range must leave the output empty, without even the fill bytes.
    std::string expected = !*l.branch  ? ""
                           : l.forward ? std::string(l.branch) + " " + zeros
                                       : zeros + " " + l.branch;
    EXPECT_EQ(hex(r.out), expected);
  }
}

TEST(Encoding, StackInterruptAndFixedForms) {
  // int 3 has its own one-byte opcode CC; the other numbers follow CD as a byte, so int 33 and int
  // $21 agree. rep and cseg are statements of their own that put a prefix byte before the next
  // instruction.
  const Case cases[] = {
      {"push ax", "50"},    {"push di", "57"},       {"pop bx", "5B"},
      {"push es", "06"},    {"push cs", "0E"},       {"push ss", "16"},
      {"push ds", "1E"},    {"pop es", "07"},        {"pop ss", "17"},
      {"pop ds", "1F"},     {"int 3", "CC"},         {"int 33", "CD 21"},
      {"int $21", "CD 21"}, {"int 0", "CD 00"},      {"int 255", "CD FF"},
      {"aad", "D5 0A"},     {"aam", "D4 0A"},        {"nop", "90"},
      {"ret", "C3"},        {"rep\nmovsw", "F3 A5"}, {"cseg\nmov ax, [si]", "2E 8B 04"},
  };
  expect_bytes(cases);
}

}  // namespace
}  // namespace vek::asm86::test
