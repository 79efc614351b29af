// The vocabulary of the assembler as data: the instruction table (sorted,
// searched by bisection), the registers and the memory operand forms.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vek::asm86 {

// Tells which method of the encoder handles the operands and how the template bytes are to be
// read. A new class needs a case in Encoder::run(). Field bytes in templates are already shifted
// to bits 3 to 5, so div, operation 6, is written as 30.
enum class Class : uint8_t {
  Plain,   // one byte: the template's first
  Word,    // the template read as one number, emitted as a word
  Two,     // immediate-form opcode I, register/memory opcode B
  One,     // opcode O, field F
  Shift,   // opcode O, field F; count 1 or cl
  // The length of the template tells the two apart: jmp has E9FF20, jmps just EB.
  Branch,  // near opcode, indirect opcode, field; or a short opcode alone
  Stack,   // register base, segment register base
  // The one-byte opcode for interrupt 3, then the opcode that is followed by the interrupt number.
  Interrupt,
};

struct Mnemonic {
  std::string_view name;
  Class cls;
  // Digits must be upper case, because digit() would turn 'a' into 42.
  std::string_view tmpl;  // two, four or six hexadecimal digits

  static constexpr int digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }
  constexpr int bytes() const { return static_cast<int>(tmpl.size() / 2); }
  // Precondition: i is below bytes(), as nothing here checks the index. For E8FF10, byte(1) is 15
  // * 16 + 15 = 255.
  constexpr uint8_t byte(int i) const {
    return static_cast<uint8_t>(digit(tmpl[2 * i]) * 16 + digit(tmpl[2 * i + 1]));
  }
  // Code::word() emits the low byte first, so the digits are in reverse of the output: aad is
  // written 0AD5 and comes out as D5 0A.
  constexpr uint16_t word() const { return static_cast<uint16_t>(byte(0) << 8 | byte(1)); }
};

// Synonyms are separate entries with equal templates, such as je and jz. Prefixes such as rep,
// lock and cseg are plain one-byte instructions, and each needs a line of its own because the
// encoder expects the line end after it.
inline constexpr Mnemonic kMnemonics[] = {
    {"aaa", Class::Plain, "37"},    {"aad", Class::Word, "0AD5"},      {"aam", Class::Word, "0AD4"},
    {"aas", Class::Plain, "3F"},    {"adc", Class::Two, "8010"},       {"add", Class::Two, "8000"},
    {"and", Class::Two, "8020"},    {"call", Class::Branch, "E8FF10"}, {"cbw", Class::Plain, "98"},
    {"clc", Class::Plain, "F8"},    {"cld", Class::Plain, "FC"},       {"cli", Class::Plain, "FA"},
    {"cmc", Class::Plain, "F5"},    {"cmp", Class::Two, "8038"},       {"cmpsb", Class::Plain, "A6"},
    {"cmpsw", Class::Plain, "A7"},  {"cseg", Class::Plain, "2E"},      {"cwd", Class::Plain, "99"},
    {"daa", Class::Plain, "27"},    {"das", Class::Plain, "2F"},       {"dec", Class::One, "FE08"},
    {"div", Class::One, "F630"},    {"dseg", Class::Plain, "3E"},      {"eseg", Class::Plain, "26"},
    {"hlt", Class::Plain, "F4"},    {"idiv", Class::One, "F638"},      {"imul", Class::One, "F628"},
    {"inb", Class::Plain, "EC"},    {"inc", Class::One, "FE00"},       {"int", Class::Interrupt, "CCCD"},
    {"into", Class::Plain, "CE"},   {"inw", Class::Plain, "ED"},       {"iret", Class::Plain, "CF"},
    {"ja", Class::Branch, "77"},    {"jae", Class::Branch, "73"},      {"jb", Class::Branch, "72"},
    {"jbe", Class::Branch, "76"},   {"jc", Class::Branch, "72"},       {"jcxz", Class::Branch, "E3"},
    {"je", Class::Branch, "74"},    {"jg", Class::Branch, "7F"},       {"jge", Class::Branch, "7D"},
    {"jl", Class::Branch, "7C"},    {"jle", Class::Branch, "7E"},      {"jmp", Class::Branch, "E9FF20"},
    {"jmps", Class::Branch, "EB"},  {"jnc", Class::Branch, "73"},      {"jne", Class::Branch, "75"},
    {"jno", Class::Branch, "71"},   {"jnp", Class::Branch, "7B"},      {"jns", Class::Branch, "79"},
    {"jnz", Class::Branch, "75"},   {"jo", Class::Branch, "70"},       {"jp", Class::Branch, "7A"},
    {"js", Class::Branch, "78"},    {"jz", Class::Branch, "74"},       {"lahf", Class::Plain, "9F"},
    {"lock", Class::Plain, "F0"},   {"lodsb", Class::Plain, "AC"},     {"lodsw", Class::Plain, "AD"},
    {"loop", Class::Branch, "E2"},  {"loopnz", Class::Branch, "E0"},   {"loopz", Class::Branch, "E1"},
    {"mov", Class::Two, "C688"},    {"movsb", Class::Plain, "A4"},     {"movsw", Class::Plain, "A5"},
    {"mul", Class::One, "F620"},    {"neg", Class::One, "F618"},       {"nop", Class::Plain, "90"},
    {"not", Class::One, "F610"},    {"or", Class::Two, "8008"},        {"outb", Class::Plain, "EE"},
    {"outw", Class::Plain, "EF"},   {"pop", Class::Stack, "5807"},     {"popf", Class::Plain, "9D"},
    {"push", Class::Stack, "5006"}, {"pushf", Class::Plain, "9C"},     {"rcl", Class::Shift, "D010"},
    {"rcr", Class::Shift, "D018"},  {"rep", Class::Plain, "F3"},       {"repnz", Class::Plain, "F2"},
    {"repz", Class::Plain, "F3"},   {"ret", Class::Plain, "C3"},       {"rol", Class::Shift, "D000"},
    {"ror", Class::Shift, "D008"},  {"sahf", Class::Plain, "9E"},      {"sal", Class::Shift, "D020"},
    {"sar", Class::Shift, "D038"},  {"sbb", Class::Two, "8018"},       {"scasb", Class::Plain, "AE"},
    {"scasw", Class::Plain, "AF"},  {"shl", Class::Shift, "D020"},     {"shr", Class::Shift, "D028"},
    {"sseg", Class::Plain, "36"},   {"stc", Class::Plain, "F9"},       {"std", Class::Plain, "FD"},
    {"sti", Class::Plain, "FB"},    {"stosb", Class::Plain, "AA"},     {"stosw", Class::Plain, "AB"},
    {"sub", Class::Two, "8028"},    {"test", Class::Two, "F684"},      {"wait", Class::Plain, "9B"},
    {"xchg", Class::Two, "9086"},   {"xlat", Class::Plain, "D7"},      {"xor", Class::Two, "8030"},
};

// A misplaced entry stops the build; without this check the bisection could miss names that are in
// the table. Two equal names would still pass.
static_assert(std::is_sorted(std::begin(kMnemonics), std::end(kMnemonics),
                             [](const Mnemonic& a, const Mnemonic& b) { return a.name < b.name; }));

// The instruction table entry of a lower-case mnemonic, or null.
inline const Mnemonic* find_mnemonic(std::string_view name) {
  auto it = std::lower_bound(std::begin(kMnemonics), std::end(kMnemonics), name,
                             [](const Mnemonic& m, std::string_view n) { return m.name < n; });
  // The search gives the first entry not below the name, which need not be a match: "jx" lands on
  // jz. A name above xor lands on the end, which must be tested before it is dereferenced.
  return it != std::end(kMnemonics) && it->name == name ? it : nullptr;
}

struct Register {
  std::string_view name;
  // The code for the reg and r/m fields. It is not unique: ax and al are both 0, and the `byte`
  // flag tells them apart, as the size bit of the opcode does in the output.
  uint8_t number;
  bool byte;
};
// Byte registers 4 to 7 are the high halves, so ah shares its number with sp and not with ax.
inline constexpr Register kRegisters[] = {
    {"ax", 0, false}, {"cx", 1, false}, {"dx", 2, false}, {"bx", 3, false},
    {"sp", 4, false}, {"bp", 5, false}, {"si", 6, false}, {"di", 7, false},
    {"al", 0, true},  {"cl", 1, true},  {"dl", 2, true},  {"bl", 3, true},
    {"ah", 4, true},  {"ch", 5, true},  {"dh", 6, true},  {"bh", 7, true},
};
// The order is the processor's numbering, es 0 to ds 3, and must be kept: push ds is 06 + (3 << 3)
// = 1E.
inline constexpr std::string_view kSegmentRegisters[] = {"es", "cs", "ss", "ds"};

// [first+second] or [first] with its r/m code; `displacement` tells whether
// a displacement may follow, `always` that one is always encoded.
struct MemoryForm {
  // `second` is empty for a form with a single register.
  std::string_view first, second;
  uint8_t rm;
  bool displacement;
  // Set for [bp] alone: its r/m code 6 without a displacement would mean a direct address, so even
  // a zero displacement has to be written.
  bool always;
};
inline constexpr MemoryForm kMemoryForms[] = {
    {"bx", "si", 0, false, false}, {"bx", "di", 1, false, false}, {"bp", "si", 2, false, false},
    {"bp", "di", 3, false, false}, {"si", "", 4, true, false},    {"di", "", 5, true, false},
    {"bp", "", 6, true, true},     {"bx", "", 7, true, false},
};

// Searches in order and returns the first match, or null if there is none. The pointer refers into
// the table itself, so it is valid as long as the table is. Unlike find_mnemonic(), it does not
// need a sorted table.
template <class T, size_t N, class F>
constexpr const T* find_in(const T (&table)[N], F match) {
  for (const T& e : table)
    if (match(e)) return &e;
  return nullptr;
}

}  // namespace vek::asm86
