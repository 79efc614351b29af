// Cross-check with an independent disassembler: valid instructions
// assembled by vs86 and disassembled by GNU objdump (Intel syntax) must be
// the instructions that were written.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "asm86/test/vs86.h"

namespace vek::asm86::test {
namespace {

// Assembles one long source built from pairs of written and expected text, disassembles the bytes
// and compares the two lists instruction by instruction. rows() makes the pairs, first from a
// fixed list and then by crossing mnemonics with operand forms; the test joins them in order and
// runs vs86 once. Since all rows share one source, their labels must be unique, and they rely on
// var and _ptr, which the test defines in front. The expected text must give one line for each
// instruction that objdump prints, or the later ones no longer line up.
struct Row {
  std::string source;    // one or more lines
  // May have fewer lines than the source: "lock\nnop" is written on two lines, but objdump shows
  // the prefix and its instruction as one.
  std::string expected;  // objdump's text, one line per instruction
};

// A newline at the end of the text adds no empty entry, so the size of the result is the number of
// expected instructions.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<Row> rows() {
  // The right side is objdump's spelling, which can differ for the same bytes: wait is shown as
  // fwait, "test ax, bx" with its operands exchanged, and int 3 as the one-byte int3. [bp] shows a
  // zero displacement because the 8086 has no encoding of plain [bp]. Branch targets count from
  // the start of the branch: "jmp y1" over a nop gives $+4, three bytes of jump and one of nop, so
  // a plain jmp is not shortened even when its target is near.
  std::vector<Row> r = {
      {"aaa", "aaa"},
      {"aas", "aas"},
      {"cbw", "cbw"},
      {"clc", "clc"},
      {"cld", "cld"},
      {"cli", "cli"},
      {"cmc", "cmc"},
      {"cwd", "cwd"},
      {"daa", "daa"},
      {"das", "das"},
      {"hlt", "hlt"},
      {"into", "into"},
      {"iret", "iret"},
      {"lahf", "lahf"},
      {"nop", "nop"},
      {"popf", "popf"},
      {"pushf", "pushf"},
      {"ret", "ret"},
      {"sahf", "sahf"},
      {"stc", "stc"},
      {"std", "std"},
      {"sti", "sti"},
      {"wait", "fwait"},
      {"xlat", "xlat BYTE PTR ds:[bx]"},
      {"inb", "in al,dx"},
      {"inw", "in ax,dx"},
      {"outb", "out dx,al"},
      {"outw", "out dx,ax"},
      {"cmpsb", "cmps BYTE PTR ds:[si],BYTE PTR es:[di]"},
      {"cmpsw", "cmps WORD PTR ds:[si],WORD PTR es:[di]"},
      {"lodsb", "lods al,BYTE PTR ds:[si]"},
      {"lodsw", "lods ax,WORD PTR ds:[si]"},
      {"movsb", "movs BYTE PTR es:[di],BYTE PTR ds:[si]"},
      {"movsw", "movs WORD PTR es:[di],WORD PTR ds:[si]"},
      {"scasb", "scas al,BYTE PTR es:[di]"},
      {"scasw", "scas ax,WORD PTR es:[di]"},
      {"stosb", "stos BYTE PTR es:[di],al"},
      {"stosw", "stos WORD PTR es:[di],ax"},
      {"aad", "aad 0xa"},
      {"aam", "aam 0xa"},
      {"lock\nnop", "lock nop"},
      {"rep\nmovsb", "rep movs BYTE PTR es:[di],BYTE PTR ds:[si]"},
      {"repz\ncmpsw", "repz cmps WORD PTR ds:[si],WORD PTR es:[di]"},
      {"repnz\nscasb", "repnz scas al,BYTE PTR es:[di]"},
      {"cseg\nmov ax, [si]", "mov ax,WORD PTR cs:[si]"},
      {"dseg\nmov al, [bx]", "mov al,BYTE PTR ds:[bx]"},
      {"eseg\nmov [di], ax", "mov WORD PTR es:[di],ax"},
      {"sseg\nmov cx, var", "mov cx,WORD PTR ss:0x123"},
      // mov's own forms
      {"mov ax, 5", "mov ax,0x5"},
      {"mov al, 5", "mov al,0x5"},
      {"mov bp, -1", "mov bp,0xffff"},
      {"mov dh, 'A'", "mov dh,0x41"},
      {"mov di, offset var", "mov di,0x123"},
      {"mov ax, ds", "mov ax,ds"},
      {"mov bx, es", "mov bx,es"},
      {"mov es, ax", "mov es,ax"},
      {"mov ss, dx", "mov ss,dx"},
      {"mov cs, ax", "mov cs,ax"},
      {"mov var, 5", "mov WORD PTR ds:0x123,0x5"},
      {"mov byte var, 5", "mov BYTE PTR ds:0x123,0x5"},
      {"mov [bx], 7", "mov WORD PTR [bx],0x7"},
      {"mov byte [bp], 'x'", "mov BYTE PTR [bp+0x0],0x78"},
      {"mov ax, [bp+4]", "mov ax,WORD PTR [bp+0x4]"},
      {"mov ax, [bp+300]", "mov ax,WORD PTR [bp+0x12c]"},
      {"mov ax, [bp]", "mov ax,WORD PTR [bp+0x0]"},
      {"mov cl, [si-1]", "mov cl,BYTE PTR [si-0x1]"},
      {"mov [di+@var], bx", "mov WORD PTR [di+0x123],bx"},
      // test and xchg
      {"test ax, 5", "test ax,0x5"},
      {"test cl, 1", "test cl,0x1"},
      {"test ax, bx", "test bx,ax"},
      {"test al, [bx]", "test BYTE PTR [bx],al"},
      {"test dx, var", "test WORD PTR ds:0x123,dx"},
      {"test var, 2", "test WORD PTR ds:0x123,0x2"},
      {"test byte var, 2", "test BYTE PTR ds:0x123,0x2"},
      {"xchg ax, bx", "xchg ax,bx"},
      {"xchg ch, dl", "xchg ch,dl"},
      {"xchg [bx], si", "xchg WORD PTR [bx],si"},
      {"xchg si, var", "xchg WORD PTR ds:0x123,si"},
      // add and cmp into memory at a symbol
      {"add var, 1", "add WORD PTR ds:0x123,0x1"},
      {"cmp byte var, 'z'", "cmp BYTE PTR ds:0x123,0x7a"},
      // stack and interrupts
      {"push ax", "push ax"},
      {"push sp", "push sp"},
      {"pop di", "pop di"},
      {"push es", "push es"},
      {"push cs", "push cs"},
      {"push ss", "push ss"},
      {"push ds", "push ds"},
      {"pop es", "pop es"},
      {"pop ss", "pop ss"},
      {"pop ds", "pop ds"},
      {"int 3", "int3"},
      {"int $21", "int 0x21"},
      {"int 0", "int 0x0"},
      {"int 255", "int 0xff"},
      // branches: direct, then indirect through a register or memory
      {"x1: jmp x1", "jmp $+0"},
      {"jmp y1\nnop\ny1:", "jmp $+4\nnop"},
      {"x2: call x2", "call $+0"},
      {"call y2\ny2:", "call $+3"},
      {"x3: jmp x3+5", "jmp $+5"},
      {"call ax", "call ax"},
      {"jmp si", "jmp si"},
      {"call [bx]", "call WORD PTR [bx]"},
      {"jmp [bx+si]", "jmp WORD PTR [bx+si]"},
      {"call [bp+4]", "call WORD PTR [bp+0x4]"},
      {"jmp word [di-2]", "jmp WORD PTR [di-0x2]"},
      {"call _ptr", "call WORD PTR ds:0x200"},
      {"jmp _ptr", "jmp WORD PTR ds:0x200"},
  };

  // The uniform classes, every mnemonic in every operand form.
  for (std::string m : {"adc", "add", "and", "cmp", "or", "sbb", "sub", "xor", "mov"}) {
    // With a register the memory operand takes the register's size; with a number these rows write
    // byte or word. Numbers come back in hexadecimal, a negative displacement with its sign (-300
    // as -0x12c), but a negative immediate as its 16-bit pattern (-2 as 0xfffe).
    const Row forms[] = {
        {m + " ax, bx", m + " ax,bx"},
        {m + " bl, ch", m + " bl,ch"},
        {m + " si, [bx+di]", m + " si,WORD PTR [bx+di]"},
        {m + " dl, [bp+si]", m + " dl,BYTE PTR [bp+si]"},
        {m + " [bp+si], di", m + " WORD PTR [bp+si],di"},
        {m + " [bp+di], al", m + " BYTE PTR [bp+di],al"},
        {m + " ax, var", m + " ax,WORD PTR ds:0x123"},
        {m + " var, al", m + " BYTE PTR ds:0x123,al"},
        {m + " byte [di+5], 9", m + " BYTE PTR [di+0x5],0x9"},
        {m + " word [bx-300], 1", m + " WORD PTR [bx-0x12c],0x1"},
        {m + " word [si], -2", m + " WORD PTR [si],0xfffe"},
    };
    r.insert(r.end(), std::begin(forms), std::end(forms));
    // The fixed list above already covers mov with a register and a number or an offset.
    if (m == "mov") continue;
    r.push_back({m + " cx, 300", m + " cx,0x12c"});
    r.push_back({m + " dl, 7", m + " dl,0x7"});
    r.push_back({m + " dx, offset var", m + " dx,0x123"});
  }
  for (std::string m : {"inc", "dec", "not", "neg", "mul", "imul", "div", "idiv"}) {
    r.push_back({m + " cx", m + " cx"});
    r.push_back({m + " dh", m + " dh"});
    r.push_back({m + " word [si]", m + " WORD PTR [si]"});
    r.push_back({m + " byte var", m + " BYTE PTR ds:0x123"});
    // Memory without a size and without a register to take it from is assembled as a word.
    r.push_back({m + " [bp+2]", m + " WORD PTR [bp+0x2]"});
  }
  // Keeps the written mnemonic apart from the shown one, for instructions that have several names
  // for one opcode.
  struct Named {
    const char* written;
    const char* shown;
  };
  // The first entry names its type so that the element type of the braced list can be deduced; the
  // bare pairs after it are converted to that type. sal and shl are the same instruction, and
  // objdump prints shl.
  for (Named m : {Named{"rcl", "rcl"},
                  {"rcr", "rcr"},
                  {"rol", "rol"},
                  {"ror", "ror"},
                  {"sal", "shl"},
                  {"sar", "sar"},
                  {"shl", "shl"},
                  {"shr", "shr"}}) {
    std::string w = m.written, s = m.shown;
    // The 8086 shifts by 1 or by cl, so these are the two counts tried; messages_test.cpp expects
    // other counts to be refused.
    r.push_back({w + " ax, 1", s + " ax,1"});
    r.push_back({w + " bl, cl", s + " bl,cl"});
    r.push_back({w + " dx, cl", s + " dx,cl"});
    r.push_back({w + " byte [bx], 1", s + " BYTE PTR [bx],1"});
    r.push_back({w + " var, cl", s + " WORD PTR ds:0x123,cl"});
  }
  // Synonyms come back under one name, such as jc as jb, jnc as jae and jz as je. jmps is the
  // short form of jmp and is shown as plain jmp.
  const Named shorts[] = {
      {"ja", "ja"},     {"jae", "jae"},  {"jb", "jb"},     {"jbe", "jbe"},       {"jc", "jb"},
      {"jcxz", "jcxz"}, {"je", "je"},    {"jg", "jg"},     {"jge", "jge"},       {"jl", "jl"},
      {"jle", "jle"},   {"jmps", "jmp"}, {"jnc", "jae"},   {"jne", "jne"},       {"jno", "jno"},
      {"jnp", "jnp"},   {"jns", "jns"},  {"jnz", "jne"},   {"jo", "jo"},         {"jp", "jp"},
      {"js", "js"},     {"jz", "je"},    {"loop", "loop"}, {"loopnz", "loopne"}, {"loopz", "loope"},
  };
  int n = 0;
  for (Named m : shorts) {
    // The running number keeps the labels apart in the joined source: s0 and s0f for the first
    // mnemonic, s1 and s1f for the next.
    std::string l = "s" + std::to_string(n++);
    // A branch to itself tests a backward distance: the stored byte is -2, as it counts from the
    // end of the two-byte instruction, and objdump shows $+0.
    r.push_back({l + ": " + m.written + " " + l, std::string(m.shown) + " $+0"});
    // The forward case, whose label is still unknown when the branch is assembled. Two bytes of
    // branch and one of nop make $+3.
    r.push_back(
        {std::string(m.written) + " " + l + "f\nnop\n" + l + "f:", std::string(m.shown) + " $+3\nnop"});
  }
  return r;
}

TEST(Objdump, DisassemblesToTheWrittenInstructions) {
  // Without objdump there is nothing to compare with, so the test is skipped and not failed.
  if (access("/usr/bin/objdump", X_OK) != 0) GTEST_SKIP() << "objdump (binutils) is not installed";
  // The two equ lines define symbols but produce no bytes, so expected starts empty. A leading
  // underscore makes a branch indirect: "call _ptr" goes through the word at 0x200.
  std::string source = "var: equ $123\n_ptr: equ $200\n", expected;
  for (const Row& r : rows()) {
    source += r.source + "\n";
    expected += r.expected + "\n";
  }
  auto a = vs86(source);
  // Stops here on a message, since vs86 then writes no output and the comparison below would say
  // nothing of the cause.
  ASSERT_EQ(a.err, "");
  std::vector<std::string> want = lines(expected), got = vek::test::disassemble_8086(a.out);
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    // Stops at the first difference: an instruction of the wrong length shifts the ones after it,
    // and their failures would only hide the first.
    ASSERT_EQ(got[i], want[i]) << "instruction " << i;
  }
  // The loop ends with the shorter list, so missing or surplus instructions at the end show up
  // here.
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
}  // namespace vek::asm86::test
