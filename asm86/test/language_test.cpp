// The source language around the instructions: data, numbers, labels and
// segments, equ, forward references and the fixed limits.
#include <string>

#include "asm86/test/vs86.h"

namespace vek::asm86::test {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Language, DataLists) {
  const Case cases[] = {
      {"db \"AB\", 0", "41 42 00"},
      {"dw \"AB\"", "41 00 42 00"},
      {"db 7 * 3", "07 07 07"},
      {"dw 5 * 2", "05 00 05 00"},
      {"db 1 * 0, 2", "02"},
      {"db 255, -128, +1, 'A'", "FF 80 01 41"},
      {"dw -1, $1234, 65535, -32768", "FF FF 34 12 FF FF 00 80"},
      {"db \"x;y,z\"", "78 3B 79 2C 7A"},
      {"db \"\"", ""},
      // an address is a word, in db too
      {"x: db offset x, @x", "00 00 00 00"},
      {"dw offset y + 2, 9\ny:", "06 00 09 00"},
  };
  expect_bytes(cases);
}

TEST(Language, NumbersAndEscapes) {
  const Case cases[] = {
      {"db 0, 09, 100, $0, $7F, $FF", "00 09 64 00 7F FF"},
      {"dw $ABCD, $0000FFFF", "CD AB FF FF"},
      {"db '\\a', '\\b', '\\e', '\\f', '\\n', '\\q', '\\r', '\\s', '\\t', '\\v'",
       "07 08 1B 0C 0A 22 0D 20 09 0B"},
      {"db '\\'', '\\\\', '\\z', '\\0', ''', '\"'", "27 5C 7A 30 27 22"},
      {"db \"\\a\\b\\e\\f\\n\\q\\\"\\r\\s\\t\\v\\\\\\z\"", "07 08 1B 0C 0A 22 22 0D 20 09 0B 5C 7A"},
      {"db - 5, -'a'", "FB 9F"},
      {"mov ax, 65535", "B8 FF FF"},
  };
  expect_bytes(cases);
}

TEST(Language, BlanksCommentsAndLineEnds) {
  const Case cases[] = {
      {"\tnop\t; a comment with , [ \" ' # and more", "90"},
      {"nop\r\nret\r\n", "90 C3"},
      {"\f mov\tax ,bx", "89 D8"},
      {"; only a comment\n\n   \nnop", "90"},
      {"x:nop\ny:\tret", "90 C3"},
  };
  expect_bytes(cases);
  auto r = vs86("nop\nret");  // no line end at the end
  EXPECT_EQ(hex(r.out), "90 C3");
}

TEST(Language, LabelsOriginAndBss) {
  const Case cases[] = {
      {"a: nop\nb: dw offset a, offset b", "90 00 00 01 00"},
      {".text $100\nstart: dw offset start", "00 01"},
      {"nop\n.text $100\nhere: dw offset here", "90 01 01"},
      {".text $100\nnop\n.text\nhere: dw offset here", "90 01 01"},
      {".bss\nbuf: db * 10\nwords: dw * 3\nend:\n.text\ndw offset buf, offset words, offset end",
       "00 00 0A 00 10 00"},
      {"dw offset late\n.bss\ndb * 4\nlate: dw * 1\n.text\nnop", "04 00 90"},
      {"_under: dw offset _under", "00 00"},
      {"a.b_1: dw offset a.b_1", "00 00"},
      {"Name: nop\nname: dw offset Name, offset name", "90 00 00 01 00"},
      // a register name is no keyword of a statement
      {"ax: dw offset ax", "00 00"},
  };
  expect_bytes(cases);
}

// An equ gives the label of its line (or the symbol last entered) its
// value; references waiting for that label receive the value, not the
// label's position.
TEST(Language, Equates) {
  const Case cases[] = {
      {"five: equ 5\nmov ax, offset five\nmov ax, five", "B8 05 00 8B 06 05 00"},
      {"jmp x\nmov ax, offset x\nx: equ $100", "E9 FD 00 B8 00 01"},
      {"mov ax, offset x + 1\nx:\n\n; the equ on a later line\n equ $200", "B8 01 02"},
      {"call _far\nequ $1234", "FF 16 34 12"},
      {"minus: equ -2\ndw offset minus", "FE FF"},
      {"nop\nx: equ 9\ndw offset x", "90 09 00"},
  };
  expect_bytes(cases);
}

TEST(Language, ForwardReferences) {
  const Case cases[] = {
      {"mov ax, var\nmov var, 5\nmov byte var, 5\nvar: dw 0",
       "8B 06 0F 00 C7 06 0F 00 05 00 C6 06 0F 00 05 00 00"},
      {"mov si, offset t\nadd dx, offset t\nt:", "BE 07 00 81 C2 07 00"},
      {"inc var\nshl var, 1\ncall _var\nvar:\n_var:", "FF 06 0C 00 D1 26 0C 00 FF 16 0C 00"},
      // the displacement written with the reference is kept
      {"mov ax, var+3\nmov ax, offset var + 4\ndw offset var + 5\nvar:", "8B 06 0C 00 B8 0D 00 0E 00"},
      // several references to one symbol
      {"jmp x\njmp x\nje x\nx: dw offset x", "E9 05 00 E9 02 00 74 00 08 00"},
      // each branch measured from where it stands, whatever the origin there
      {"jmp x\n.text $100\nx: nop\n", "E9 00 01 90"},
      {"x: nop\n.text $100\njmp x\n", "90 E9 FC FE"},
  };
  expect_bytes(cases);
}

// 169 references may wait at once; entries are taken round-robin and
// freed when their symbol is defined.
TEST(Language, ImarksAreReused) {
  std::string source = repeat("dw offset a\n", 100) + repeat("dw offset b\n", 69) + "a:\n" +
                       repeat("dw offset c\n", 100) + "b:\nc:\n";
  auto r = vs86(source);
  ASSERT_EQ(r.err, "");
  ASSERT_EQ(r.out.size(), 538u);
  EXPECT_EQ(hex(r.out.substr(0, 2)), "52 01");    // a at 338
  EXPECT_EQ(hex(r.out.substr(200, 2)), "1A 02");  // b at 538
  EXPECT_EQ(hex(r.out.substr(536, 2)), "1A 02");
  r = vs86(repeat("dw offset a\n", 169) + repeat("dw offset a\n", 1) + "a:\n");
  EXPECT_EQ(r.err, "VS86: 170: ouf of free imarks\r\nterminating.\r\n");
}

TEST(Language, FullTables) {
  // 16384 bytes of text; 32000 bytes of BSS
  auto r = vs86("db 1 * 16383\ndb 2\n.bss\ndw * 15999\ndb * 2");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), 16384u);
  EXPECT_EQ(r.out.back(), 2);
  // 4096 bytes of names: 64 names of 63 characters
  std::string names;
  for (int i = 0; i < 64; ++i)
    names += std::string(61, 'n') + static_cast<char>('A' + i / 26) + static_cast<char>('a' + i % 26) + ":\n";
  r = vs86(names);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  r = vs86(names + "x:\n");
  EXPECT_EQ(r.err, "VS86: 65: out of name space\r\nterminating.\r\n");
}

// Lines up to 128 token characters, however the input arrives in chunks.
TEST(Language, InputBuffer) {
  std::string longest = "db \"" + std::string(125, 'x') + "\"\n";  // 2 + 125 + NUL
  std::string comment = "nop ; " + std::string(1000, 'c') + "\n";
  std::string source = repeat("nop\n", 300) + longest + comment + repeat("\t\t  ret  \n", 100) + longest;
  auto r = vs86(source);
  ASSERT_EQ(r.err, "");
  ASSERT_EQ(r.out.size(), 300u + 125 + 1 + 100 + 125);
  EXPECT_EQ(r.out.substr(300, 125), std::string(125, 'x'));
  EXPECT_EQ(r.out[425], '\x90');
  EXPECT_EQ(r.out.substr(426, 100), std::string(100, '\xC3'));
  r = vs86(repeat("nop\n", 300) + "db \"" + std::string(126, 'x') + "\"\n");
  EXPECT_EQ(r.err, "VS86: 301: line too long\r\nterminating.\r\n");
  // a string may run over a line end, which still counts as a line
  r = vs86("db \"a\nb\"\nmov\n");
  EXPECT_EQ(r.err, "VS86: 3: operand expected\r\n");
}

TEST(Language, ExtensionLibraryForm) {
  auto source = vek::test::read_file(std::string(VEK_TEST_SOURCE_DIR) + "/library.s");
  ASSERT_TRUE(source);
  auto r = vs86(*source);
  ASSERT_EQ(r.err, "");
  const std::string& x = r.out;
  ASSERT_EQ(x.size(), 0x48u);
  EXPECT_EQ(hex(x.substr(0, 6)), "E9 30 00 E8 08 00");  // jmp after (the signature); call dispatch
  EXPECT_EQ(hex(x.substr(6, 4)), "1C 00 25 00");        // jump table: count, store
  // the dispatcher, 14 bytes
  EXPECT_EQ(hex(x.substr(0x0E, 14)), "5E 89 F7 01 C7 2E 8B 05 81 EE 06 00 FF E0");
  EXPECT_EQ(hex(x.substr(0x1C, 4)), "2E FF 44 0A");  // cseg; inc word [si+10]
  EXPECT_EQ(hex(x.substr(0x2B, 4)), "2E 87 54 0C");  // cseg; xchg dx, [si+12]
  EXPECT_EQ(x.substr(0x33), std::string("VEKLIB\7count\0\7store\0\0", 21));
}

}  // namespace
}  // namespace vek::asm86::test
