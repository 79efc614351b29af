// The core services, each reached by name through ICALL and by number
// through SYS, with files in a temporary directory.
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

using vek::test::read_file;
using vek::test::write_file;

// Builds small VM programs that call the core services, runs them and compares the bytes they
// write with the expected ones. A test pairs a Program with a Core, which emits calls through
// ICALL or SYS as the test parameter says; nothing executes until run or run_in gets the finished
// bytes. Results stay on the VM stack until out() writes them as 16-bit words, and print() writes
// memory, so an expected string follows the order of the calls. The enumerators serve both as SYS
// numbers and, less one, as indexes into the name table, so the two orders must agree.
enum Service {
  kBpw = 1,
  kMemcopy,
  kMemcomp,
  kMemfill,
  kMemscan,
  kGetarg,
  kGetenv,
  kOpen,
  kRead,
  kWrite,
  kNewline,
  kSeek,
  kClose,
  kRename,
  kRemove,
  kCvalist,
};

// Calls the services by name (binding them with the CMAP they need) or by
// SYS number, leaving each result on the stack.
class Core {
 public:
  Core(Program& p, bool sys) : p_(p), sys_(sys) {
    // Bit k of mask marks argument k, counted from 0 at the left, as an address. For vek_cvalist,
    // 12 sets bits 2 and 3, its source and destination.
    static const struct {
      const char* name;
      int argc, mask;
    } kNames[] = {
        {"vek_bpw", 0, 0},     {"vek_memcopy", 3, 3}, {"vek_memcomp", 3, 3}, {"vek_memfill", 3, 1},
        {"vek_memscan", 3, 1}, {"vek_getarg", 3, 2},  {"vek_getenv", 3, 3},  {"vek_open", 2, 1},
        {"vek_read", 3, 2},    {"vek_write", 3, 2},   {"vek_newline", 1, 1}, {"vek_seek", 3, 0},
        {"vek_close", 1, 0},   {"vek_rename", 2, 3},  {"vek_remove", 1, 1},  {"vek_cvalist", 4, 12},
    };
    // The bindings go into the program ahead of the calls that use their IDs. SYS takes the
    // service number itself and needs none.
    if (!sys_)
      for (int n = kBpw; n <= kCvalist; ++n)
        id_[n] = p.bind(kNames[n - 1].name, kNames[n - 1].argc, kNames[n - 1].mask);
  }
  Program& call(Service n, std::initializer_list<Val> args) {
    return sys_ ? p_.sys(n, args) : p_.icall(id_[n], args);
  }

 private:
  Program& p_;
  bool sys_;
  // Indexed by Service, which starts at 1, so entry 0 is unused. In SYS mode the array stays zero
  // and call() does not read it.
  uint16_t id_[kCvalist + 1] = {};
};

// The parameter becomes the sys argument of Core: true calls by number, false by name. One
// expected string holds for both, so a difference between the two routes fails a test.
class CoreServices : public ::testing::TestWithParam<bool> {};

TEST_P(CoreServices, BlocksOfBytes) {
  Program p;
  Core core(p, GetParam());
  uint16_t digits = p.str("0123456789"), a = p.str("\x61\x01"), b = p.str("\xE1\xFF");
  // The literal is split because "\xE9c" would be read as one hex escape, taking the c as a digit.
  uint16_t scan = p.str(
               "ab\xE9"
               "c"),
           buf = p.vec(4);
  uint16_t src = p.label(), dest = p.label();
  p.b.op(DLAB, src).op(DATA, 0x1111).op(DATA, 0x2222).op(DLAB, dest).op(DATA, 0).op(DATA, 0);
  core.call(kBpw, {}).out();
  // Source and destination overlap by nine bytes. A plain forward copy would spread the first '0'
  // over the whole range; the right result is "0" followed by the old ten digits, which overwrite
  // the NUL, hence 11 bytes printed.
  core.call(kMemcopy, {Val::addr(digits, 1), Val::addr(digits), 10}).out().print(digits, 11);
  // The result is the difference of the bytes taken as unsigned: 0x61 − 0xE1 is 97 − 225 = −128.
  // Signed bytes would give 97 + 31 = 128.
  core.call(kMemcomp, {Val::addr(a), Val::addr(b), 1}).out();
  core.call(kMemcomp, {Val::addr(a, 1), Val::addr(b, 1), 1}).out();  // 0x01 − 0xFF
  core.call(kMemcomp, {Val::addr(a), Val::addr(a), 2}).out();
  core.call(kMemcomp, {Val::addr(a), Val::addr(b), 0}).out();
  // The low byte of the fill value counts: 0x141 stores 0x41, 'A'. The fourth byte printed shows
  // that the fill stops after three.
  core.call(kMemfill, {Val::addr(buf), 0x141, 3}).out().print(buf, 4);
  core.call(kMemscan, {Val::addr(scan), 233, 4}).out();
  // −23 is 0xFFE9 as a word, so its low byte is the same 233 as in the call above and the hit is
  // again at offset 2.
  core.call(kMemscan, {Val::addr(scan), -23, 4}).out();
  core.call(kMemscan, {Val::addr(scan), 'z', 4}).out();
  core.call(kMemscan, {Val::addr(scan), 'a', 0}).out();
  // A positive count copies that many words from src to dest; a negative one copies from dest back
  // to src.
  core.call(kCvalist, {2, 3, Val::addr(src), Val::addr(dest)}).out().print(dest, 4);
  p.b.op(LDGV, src).op(NUM, 0).op(NUM, 0).op(STORE);
  core.call(kCvalist, {-1, 0, Val::addr(src), Val::addr(dest)}).out().print(src, 4);
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, word(2) + word(0) + "00123456789" + word(-128) + word(1 - 255) + word(0) + word(0) +
                       word(0) + std::string("AAA\0", 4) + word(2) + word(2) + word(-1) + word(-1) + word(0) +
                       "\x11\x11\x22\x22" + word(0) + "\x11\x11\x22\x22");
}

// Scans and copies cut at the end of the data space, hits past the count,
// counts beyond 16 bytes, and overlapping copies both ways.
TEST_P(CoreServices, BlocksAtTheEdges) {
  Program p;
  Core core(p, GetParam());
  constexpr int kTop = 65530;  // the last 6 bytes: "UVWXYZ"
  // This loop runs while the program is built and emits six separate stores. The VM stack starts
  // at 63488 and grows down, so it does not touch these bytes.
  for (int k = 0; k < 6; ++k) p.num(kTop + k).num('U' + k).op(STORB);
  uint16_t text = p.str("abcdefghijklmnopqrstuvwxyz0123456789"), buf = p.vec(24);
  // Emits code that reads n bytes from a numeric address and writes each as a whole word, so 'a'
  // appears as word('a').
  auto bytes = [&](int addr, int n) {
    for (int k = 0; k < n; ++k) p.num(addr + k).num(0).op(DREFB).out();
  };
  core.call(kMemscan, {kTop, 'Z', 100}).out();
  core.call(kMemscan, {kTop, 0, 100}).out();  // the NUL past the end does not count
  core.call(kMemscan, {kTop, 'Z' + 0x300, 6}).out();
  // Five bytes cover "UVWXY", so the 'Z' at offset 5 lies just past the count and the result is
  // −1.
  core.call(kMemscan, {kTop, 'Z', 5}).out();
  // 'r' is at offset 17: a count of 18 just reaches it and 17 just misses it.
  core.call(kMemscan, {Val::addr(text), 'r', 18}).out();
  core.call(kMemscan, {Val::addr(text), 'r', 17}).out();
  // Counts are unsigned here: −1 means 65535, so the scan goes on to the '9' at offset 35.
  core.call(kMemscan, {Val::addr(text), '9', -1}).out();
  core.call(kMemcopy, {kTop + 4, Val::addr(text), 10}).out();  // 2 bytes fit
  bytes(kTop + 4, 2);
  // Addresses 0 and 1 must still be zero, which shows that the copy was cut at the top and did not
  // wrap around.
  bytes(0, 2);
  core.call(kMemcopy, {Val::addr(buf), kTop + 3, -1}).out().print(buf, 4);  // 3 bytes
  // These four copies work on the same text in turn, so each expected string builds on the one
  // before: "abcdefg" becomes "aabcdeg", then "abcdeeg". The copies of 30 bytes repeat both
  // directions with longer blocks.
  core.call(kMemcopy, {Val::addr(text, 1), Val::addr(text), 5}).out().print(text, 7);
  core.call(kMemcopy, {Val::addr(text), Val::addr(text, 1), 5}).out().print(text, 7);
  core.call(kMemcopy, {Val::addr(text, 2), Val::addr(text), 30}).out().print(text, 34);
  core.call(kMemcopy, {Val::addr(text), Val::addr(text, 3), 30}).out().print(text, 34);
  core.call(kMemcopy, {Val::addr(buf), Val::addr(text), 0}).out().print(buf, 4);
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  std::string scans = word(5) + word(-1) + word(5) + word(-1) + word(17) + word(-1) + word(35);
  std::string copies = word(0) + word('a') + word('b') + word(0) + word(0) + word(0) +
                       std::string("Xab\0", 4) + word(0) + "aabcdeg" + word(0) + "abcdeeg" + word(0) +
                       "ababcdeeghijklmnopqrstuvwxyz012367" + word(0) + "bcdeeghijklmnopqrstuvwxyz012362367" +
                       word(0) + std::string("Xab\0", 4);
  EXPECT_EQ(r.out, scans + copies);
}

TEST_P(CoreServices, ArgumentsAndEnvironment) {
  Program p;
  Core core(p, GetParam());
  uint16_t buf = p.vec(40), var = p.str("VKX_VAR"), none = p.str("VKX_NONE");
  // Marks the buffer so that a byte the next call leaves alone shows as '#'. It goes through SYS
  // in both modes and drops its result, so it adds nothing to the output.
  auto fill = [&] { p.sys(kMemfill, {Val::addr(buf), '#', 8}).op(POP); };
  core.call(kGetarg, {1, Val::addr(buf), 80}).out().print(buf, 6);
  // The size includes the NUL: with 4, "0123456789" is cut to "012" and the result is 3, the
  // length stored.
  core.call(kGetarg, {2, Val::addr(buf), 4}).out().print(buf, 4);
  fill();
  // There are two arguments, so number 3 fails with −1, yet still stores a NUL: the buffer reads
  // "\0#".
  core.call(kGetarg, {3, Val::addr(buf), 80}).out().print(buf, 2);
  fill();
  core.call(kGetarg, {-1, Val::addr(buf), 80}).out().print(buf, 2);
  fill();
  core.call(kGetarg, {1, Val::addr(buf), 0}).out().print(buf, 2);
  core.call(kGetenv, {Val::addr(var), Val::addr(buf), 80}).out().print(buf, 6);
  core.call(kGetenv, {Val::addr(var), Val::addr(buf), 4}).out().print(buf, 4);
  fill();
  core.call(kGetenv, {Val::addr(none), Val::addr(buf), 80}).out().print(buf, 2);
  fill();
  // A negative size is not taken as a large unsigned one: the call fails and leaves both marks in
  // place.
  core.call(kGetenv, {Val::addr(var), Val::addr(buf), -1}).out().print(buf, 2);
  core.call(kGetarg, {0, Val::addr(buf), 80}).out().print(buf, 80);
  p.halt();
  TempDir dir;
  RunOptions env;
  env.env["VKX_VAR"] = "value";
  env.unset = {"VKX_NONE"};
  RunResult r = run_in(dir, p.bytes(), {"first", "0123456789"}, env);
  EXPECT_EQ(r.err, "");
  std::string path = dir.file("prog.vx");
  // buf holds 40 words, 80 bytes, so a longer path would be cut and the comparison below would
  // fail for the wrong reason.
  ASSERT_LT(path.size(), 80u);
  std::string head = word(5) + std::string("first\0", 6) + word(3) + std::string("012\0", 4) + word(-1) +
                     std::string("\0#", 2) + word(-1) + std::string("\0#", 2) + word(-1) +
                     "##" +  // size 0 stores nothing
                     word(5) + std::string("value\0", 6) + word(3) + std::string("val\0", 4) + word(-1) +
                     std::string("\0#", 2) + word(-1) + "##";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  // Argument 0 is the program file as given.
  EXPECT_EQ(r.out.substr(head.size(), 2 + path.size() + 1),
            word(static_cast<int>(path.size())) + path + '\0');
}

TEST_P(CoreServices, Files) {
  Program p;
  Core core(p, GetParam());
  uint16_t f = p.str("f.txt"), g = p.str("g.txt"), h = p.str("h.txt"), none = p.str("none");
  uint16_t text = p.str("hello world!J"), buf = p.vec(12), fd = p.vec(1);
  // The handle is known only when the program runs, so calls take it from fd. After a new open()
  // the same Val stands for the new handle.
  Val file = Val::at(fd);
  auto open = [&](uint16_t path, int mode) { core.call(kOpen, {Val::addr(path), mode}).op(SAVG, fd); };
  open(f, 1);
  p.op(LDG, fd).out();
  core.call(kWrite, {file, Val::addr(text), 12}).out();
  core.call(kSeek, {file, 0, 0}).out();
  core.call(kRead, {file, Val::addr(buf), 5}).out().print(buf, 5);
  // Origin 1 moves forward from the current position: from 5 past the space to 6, where "world"
  // starts.
  core.call(kSeek, {file, 1, 1}).out();
  core.call(kRead, {file, Val::addr(buf), 5}).out().print(buf, 5);
  core.call(kRead, {file, Val::addr(buf), 5}).out().print(buf, 1);
  core.call(kRead, {file, Val::addr(buf), 5}).out();
  // Origin 2 counts back from the end: 12 − 3 = 9, which leaves "ld!".
  core.call(kSeek, {file, 3, 2}).out();
  core.call(kRead, {file, Val::addr(buf), 5}).out().print(buf, 3);
  core.call(kSeek, {file, 0, 2}).out();
  core.call(kRead, {file, Val::addr(buf), 5}).out();
  // Origin 3 counts back from the current position, here the end: 12 − 2 = 10, which leaves "d!".
  // Origin 4 is refused below.
  core.call(kSeek, {file, 2, 3}).out();
  core.call(kRead, {file, Val::addr(buf), 5}).out().print(buf, 2);
  core.call(kSeek, {file, 0, 4}).out();
  core.call(kClose, {file}).out();
  core.call(kClose, {file}).out();
  open(f, 3);  // append
  core.call(kWrite, {file, Val::addr(text, 12), 1}).out();
  core.call(kClose, {file}).op(POP);
  // Mode 2 keeps the contents, so the write replaces just the 'h'. With the 'J' appended before,
  // the file reads "Jello world!J".
  open(f, 2);  // read and write from the start
  core.call(kWrite, {file, Val::addr(text, 12), 1}).out();
  core.call(kClose, {file}).op(POP);
  // None of these modes creates a missing file; mode 1 did so for f.txt.
  for (int mode : {3, 0, 2}) core.call(kOpen, {Val::addr(none), mode}).out();
  core.call(kOpen, {Val::addr(f), 4}).out();
  open(g, 1);  // empties g
  core.call(kClose, {file}).op(POP);
  // Renaming onto an existing file fails and leaves both files, so the next rename still finds
  // f.txt.
  core.call(kRename, {Val::addr(f), Val::addr(g)}).out();
  core.call(kRename, {Val::addr(f), Val::addr(h)}).out();
  open(h, 0);
  core.call(kRead, {file, Val::addr(buf), 20}).out().print(buf, 13);
  core.call(kClose, {file}).op(POP);
  core.call(kRemove, {Val::addr(h)}).out();
  core.call(kRemove, {Val::addr(h)}).out();
  p.halt();

  TempDir dir;
  write_file(dir.file("g.txt"), "old");
  RunResult r = run_in(dir, p.bytes());
  EXPECT_EQ(r.err, "");
  ASSERT_GE(r.out.size(), 2u);
  // The handle's number is not fixed, so it is checked apart from the exact output; 0 to 2 belong
  // to the standard streams.
  EXPECT_GT(words(r.out)[0], 2);  // a new handle
  EXPECT_EQ(r.out.substr(2), word(12) + word(0) + word(5) + "hello" + word(0) + word(5) + "world" + word(1) +
                                 "!" + word(0) + word(0) + word(3) + "ld!" + word(0) + word(0) + word(0) +
                                 word(2) + "d!" + word(-1) + word(0) + word(-1) + word(1) + word(1) +
                                 word(-1) + word(-1) + word(-1) + word(-1) + word(-1) + word(0) + word(13) +
                                 "Jello world!J" + word(0) + word(-1));
  EXPECT_FALSE(vek::test::exists(dir.file("f.txt")));
  EXPECT_FALSE(vek::test::exists(dir.file("h.txt")));
  EXPECT_EQ(read_file(dir.file("g.txt")), "");
}

// Mode 3 opens for writing only, at the end of the file: a read on the
// handle fails, a write appends, and a seek does not make it readable.
TEST_P(CoreServices, AppendHandleIsWriteOnly) {
  Program p;
  Core core(p, GetParam());
  uint16_t name = p.str("a.txt"), text = p.str("+"), buf = p.vec(2), fd = p.vec(1);
  core.call(kOpen, {Val::addr(name), 3}).op(SAVG, fd);
  core.call(kRead, {Val::at(fd), Val::addr(buf), 2}).out();
  core.call(kWrite, {Val::at(fd), Val::addr(text), 1}).out();
  core.call(kSeek, {Val::at(fd), 0, 0}).out();
  core.call(kRead, {Val::at(fd), Val::addr(buf), 2}).out();
  p.halt();
  TempDir dir;
  write_file(dir.file("a.txt"), "old");
  RunResult r = run_in(dir, p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, word(-1) + word(1) + word(0) + word(-1));
  // The program halts without closing the handle, so the appended byte must have reached the file
  // by the end of the run.
  EXPECT_EQ(read_file(dir.file("a.txt")), "old+");
}

TEST_P(CoreServices, WritesAndLineEnds) {
  Program p;
  Core core(p, GetParam());
  uint16_t s = p.str("a\nb"), buf = p.vec(2);
  // On handle 2 the newline goes out as "\r\n", but the result is still 3, the bytes given, not
  // the 4 written. Handle 1 passes the same bytes unchanged.
  core.call(kWrite, {2, Val::addr(s), 3}).out();
  core.call(kWrite, {1, Val::addr(s), 3}).out();
  core.call(kWrite, {1, Val::addr(s), 0}).out();
  // Here 65535 is the word −1, and a negative count writes nothing and returns 0.
  core.call(kWrite, {1, Val::addr(s), 65535}).out();
  core.call(kWrite, {2, Val::addr(s), -1}).out();
  core.call(kWrite, {99, Val::addr(s), 3}).out();
  // The service returns the address of its buffer, so comparing it with LDGV gives −1, true.
  core.call(kNewline, {Val::addr(buf)}).op(LDGV, buf).op(EQU).out().print(buf, 4);
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "a\r\nb");
  EXPECT_EQ(r.out, word(3) + "a\nb" + word(3) + word(0) + word(0) + word(0) + word(-1) + word(-1) +
                       std::string("\r\n\0\0", 4));
}

INSTANTIATE_TEST_SUITE_P(ByNameAndByNumber, CoreServices, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sys" : "Icall"; });

}  // namespace
}  // namespace vkx_test
