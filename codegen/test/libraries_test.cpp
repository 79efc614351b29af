// Extension libraries: LIBDIR, the search in the current directory and in
// $VEKDIR/lib, the copy through the 1024-byte window, the relocated jump
// tables, binding IPROC names and the code of ICALL; with crafted files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// Writes crafted library files and a LIBDIR into a temporary directory, runs vkcgexe there and
// compares the text it produces, or its error line, byte for byte. Library builds a library both
// as the file on disk and as it must look once placed in the text; icall() gives the expected
// bytes of a call into it, and icall_vcode() the Vcode that leads to them. Addresses are text
// offsets: the first library follows the 16-byte stub at 16, the next ones follow it without a
// gap, and the program comes last. Words are written low byte first.
std::string word(uint16_t w) { return {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// A library of `size` code bytes: a jump over itself, the gate, a jump
// table whose entries are 100 + index, code bytes of a pattern free of the
// signature, then the signature and the name list.
struct Library {
  // The position of a name is also the index of its jump table entry; a call selects it by twice
  // that index, the entry's byte offset in the table.
  std::vector<std::string> names;
  // Counts the code without signature and name list. It must be at least 6 + 2 * names.size(), or
  // the table outgrows it and the leading jump no longer lands behind the library.
  size_t size = 64;
  std::string code() const {
    // The jump's distance counts from its end, so size - 3 lands on the first byte behind the
    // library: with size 40 it is 37, and 3 + 37 = 40. The gate is the call at offset 3; its
    // distance of 0 makes it push offset 6, where the table starts.
    std::string c = "\xE9" + word(static_cast<uint16_t>(size - 3)) + "\xE8" + word(0);
    for (size_t i = 0; i < names.size(); ++i) c += word(static_cast<uint16_t>(100 + i));
    // Lowercase letters from a to w, so the signature cannot turn up early inside the code.
    for (size_t i = 0; c.size() < size; ++i) c += static_cast<char>('a' + i % 23);
    return c;
  }
  // The code as placed at text offset t.
  std::string placed(uint16_t t) const {
    std::string c = code();
    // Placing adds t to the table entries alone. The jump and the gate's call hold relative
    // distances, which stay right wherever the library lies.
    for (size_t i = 0; i < names.size(); ++i)
      c.replace(6 + 2 * i, 2, word(static_cast<uint16_t>(100 + i + t)));
    return c;
  }
  std::string file() const {
    std::string f = code() + "VEKLIB";
    // The length byte counts itself and the closing 0 as well, so "vek_a" gets 7, and 253
    // characters are the longest name it can describe.
    for (const std::string& n : names) f += static_cast<char>(n.size() + 2) + n + '\0';
    return f + '\0';
  }
};

// Without the preamble of support.h there is no data, and the positions in error messages stay
// small: INIT takes the first 5 bytes.
std::string init(const Builder& body) { return Builder().op(INIT, kVersion, 0).raw(body.bytes()).bytes(); }

// mov ax, selector; call target, for an ICALL at text offset `at` whose
// object is loaded first (mov ax, 0; push ax).
std::string icall(uint16_t at, uint16_t selector, uint16_t target) {
  // The call ends 10 bytes behind `at`, from where its distance counts. From 86 to a gate at 59
  // that is 59 - 96 = -37, stored as 0xFFDB. With the cleanup the sequence is 14 bytes long.
  return "\xB8" + word(0) + "\x50" + "\xB8" + word(selector) + "\xE8" +
         word(static_cast<uint16_t>(target - (at + 10))) + "\x81\xC4" + word(2);
}
// An IPROC for `id` has to come earlier in the program; otherwise vkcgexe reports a bad interface
// mapping.
Builder icall_vcode(uint16_t id) {
  return std::move(Builder().op(NUM, 0).op(ICALL, id).op(CLEAN, 1).op(POP));
}

TEST(Libraries, PlacedInOrderRelocatedAndBound) {
  TempDir dir;
  // These sizes put vek at 16, sys at 16 + 40 = 56 and the program at 56 + 30 = 86.
  Library vek{{"vek_a", "vek_b", "vek_c"}, 40}, sys{{"sys_x", "sys_y"}, 30};
  vek::test::write_file(dir.file("vek.x"), vek.file());
  vek::test::write_file(dir.file("sys.x"), sys.file());
  // CR LF, a bare LF and an empty line must all be accepted, and the empty line names no library.
  vek::test::write_file(dir.file("LIBDIR"), "vek\r\n\r\nsys\n");
  Builder body;
  // The IDs follow neither library nor table order, so a mix-up shows: ID 1 is sys_y with selector
  // 2 and gate 59, ID 2 is vek_c with selector 4, ID 3 is vek_a with selector 0, both with gate 16
  // + 3 = 0x13.
  body.name(IPROC, 1, "sys_y").op(CMAP, 0, 0).name(IPROC, 2, "vek_c").name(IPROC, 3, "vek_a");
  body.raw(icall_vcode(1).bytes()).op(CLAB, 20).raw(icall_vcode(2).bytes()).raw(icall_vcode(3).bytes());
  body.op(JUMP, 20);
  auto r = vkcgexe(dir, init(body), {"-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  const uint16_t start = 16 + 40 + 30;
  // Label 20 is the second call, at start + 14. The jump back stands behind three calls of 14
  // bytes and ends at start + 45, so its distance is 14 - 45 = -31.
  std::string code = vek.placed(16) + sys.placed(56) + icall(start, 2, 56 + 3) + icall(start + 14, 4, 0x13) +
                     icall(start + 28, 0, 0x13) + "\xE9" +
                     word(static_cast<uint16_t>(start + 14 - (start + 45)));
  EXPECT_EQ(hex(Exe{r.out}.code()), with_fill(hex(code)));
  // The text ends at 86 + 45 = 131 and is filled up to the next multiple of 16, 144.
  EXPECT_EQ(r.err, "text=144 data=0 bss=0\r\n");
}

TEST(Libraries, CurrentDirectoryBeforeVekdir) {
  TempDir dir;
  // The different sizes tell which of the two files was copied.
  Library here{{"vek_a"}, 20}, installed{{"vek_a"}, 24};
  ASSERT_EQ(::mkdir(dir.file("inst").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file("inst/lib").c_str(), 0700), 0);
  vek::test::write_file(dir.file("inst/lib/vek.x"), installed.file());
  vek::test::write_file(dir.file("LIBDIR"), "vek");  // no line end
  std::string p = init(Builder().op(HALT, 0));
  std::map<std::string, std::string> env = {{"VEKDIR", dir.file("inst")}};

  auto r = vkcgexe(dir, p, {}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Exe{r.out}.code().substr(0, 24), installed.placed(16));

  vek::test::write_file(dir.file("vek.x"), here.file());
  r = vkcgexe(dir, p, {}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Exe{r.out}.code().substr(0, 20), here.placed(16));
}

// Libraries longer than the window, with the signature on either side of
// the window's halves and across them.
TEST(Libraries, CopiedThroughTheWindow) {
  // The signature starts at byte `size` of the file and is 6 bytes long: with 1018 it ends exactly
  // at byte 1024, with 1019 its last letter falls behind that border, with 1024 it lies wholly
  // behind it. 1535 and 1536 do the same around a multiple of 512.
  for (size_t size : {1017, 1018, 1019, 1024, 1030, 1535, 1536, 3000}) {
    SCOPED_TRACE(size);
    TempDir dir;
    Library lib{{"vek_a", "vek_b"}, size};
    vek::test::write_file(dir.file("vek.x"), lib.file());
    vek::test::write_file(dir.file("LIBDIR"), "vek\n");
    auto r = vkcgexe(dir, init(Builder().name(IPROC, 1, "vek_b").raw(icall_vcode(1).bytes())));
    ASSERT_EQ(r.status, 0) << r.err;
    uint16_t at = static_cast<uint16_t>(16 + size);
    // The fill completes the last 16 bytes; the outer % 16 turns a fill of 16 into none. For size
    // 1018 the code ends at 1048, which leaves 8 bytes of "Z".
    EXPECT_EQ(Exe{r.out}.code(),
              lib.placed(16) + icall(at, 2, 0x13) + std::string((16 - (at + 14) % 16) % 16, 'Z'));
  }
}

// Each limit takes the last item that fits: a LIBDIR of 254 bytes, names
// filling 1023 bytes of the name space, the 256th procedure (selector 510).
TEST(Libraries, LimitsTakeTheLastThatFits) {
  TempDir dir;
  // A name takes its length plus one byte of the name space: four names of 253 make 1016, and
  // "s_last" adds 7, which gives 1023. The three equal names in the first library also show that
  // the first match wins, with selector 0.
  std::vector<std::string> first(3, std::string(253, 'f')), second = {std::string(253, 's'), "s_last"};
  std::vector<std::string> many;
  // Starts at 1 because a 0 byte would end the name. With "m_last" this makes 256 names, the last
  // one at index 255.
  for (int c = 1; c < 256; ++c) many.emplace_back(1, static_cast<char>(c));
  many.push_back("m_last");
  vek::test::write_file(dir.file("one.x"), Library{first, 30}.file());
  vek::test::write_file(dir.file("two.x"), Library{second, 30}.file());
  vek::test::write_file(dir.file("many.x"), Library{many, 600}.file());
  struct Case {
    std::string libdir, proc;
    uint16_t gate, selector, at;  // at: the program behind the libraries
  } cases[] = {
      {"one" + std::string(251, '\n'), std::string(253, 'f'), 16 + 3, 0, 16 + 30},
      {"one\ntwo\n", "s_last", 16 + 30 + 3, 2, 16 + 60},
      {"many\n", "m_last", 16 + 3, 510, 16 + 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    vek::test::write_file(dir.file("LIBDIR"), c.libdir);
    auto r = vkcgexe(dir, init(Builder().name(IPROC, 1, c.proc).raw(icall_vcode(1).bytes())));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hex(Exe{r.out}.code().substr(c.at - 16, 14)), hex(icall(c.at, c.selector, c.gate)));
  }
}

struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::string program;
  std::string vekdir;  // relative to the directory, or absolute
  std::string err;
};

void expect_errors(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (auto& [name, bytes] : c.files) vek::test::write_file(dir.file(name), bytes);
    // An empty vekdir stands for "inst" in the test's directory, where the cases put no library.
    auto r = vkcgexe(dir, c.program, {}, {{"VEKDIR", c.vekdir.empty() ? dir.file("inst") : c.vekdir}});
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    // TMP points to this directory, so a temporary file left behind after an error would be found
    // here.
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgdata.tmp")));
  }
}

TEST(Libraries, Errors) {
  std::string halt = init(Builder().op(HALT, 0));
  Library ok{{"vek_a"}, 16};
  std::string no_signature = ok.code() + "VEKLI" + "\x07vek_a";
  std::string open_list = ok.code() + "VEKLIB" + "\x07vek_a";  // no 0 after the last entry
  std::string past_end = ok.code() + "VEKLIB" + "\x09vek_a";   // an entry longer than the file
  std::vector<std::string> long_names, more_names, many;
  // Names of 120 characters take 121 bytes each: these five fill 605, and the four of the second
  // library bring the sum to 1089, past 1024.
  for (int i = 0; i < 5; ++i) long_names.push_back("a" + std::string(118, 'x') + char('0' + i));
  for (int i = 0; i < 4; ++i) more_names.push_back("b" + std::string(118, 'x') + char('0' + i));
  for (int i = 0; i < 257; ++i) many.push_back(std::string(1, char('A' + i % 26)));
  // 245 characters, to which "/lib/vek.x" adds 10 and so reaches 255.
  std::string long_dir = "/" + std::string(244, 'd');
  // Messages carry the pass and the number of program bytes read so far. Library errors come
  // before the program is read, hence position 0. An unknown "vek_nope" is reported at 18: 5 bytes
  // of INIT, 5 of IPROC with ID and length, 8 of name.
  expect_errors({
      {"LIBDIR of 255 bytes",
       {{"LIBDIR", std::string(254, 'v') + "\n"}},
       halt,
       "",
       message(1, 0, "too many libraries")},
      {"library path of 255 characters, found here or not",
       {{"LIBDIR", "vek\n"}, {"vek.x", ok.file()}},
       halt,
       long_dir,
       message(1, 0, "library path too long: " + long_dir + "/lib/vek.x")},
      {"library nowhere",
       {{"LIBDIR", "vek\nnolib\n"}, {"vek.x", ok.file()}},
       halt,
       "",
       message(1, 0, "no such extension library: nolib.x")},
      {"no signature",
       {{"LIBDIR", "vek\n"}, {"vek.x", no_signature}},
       halt,
       "",
       message(1, 0, "corrupt library file: vek.x")},
      {"name list without its end",
       {{"LIBDIR", "vek\n"}, {"vek.x", open_list}},
       halt,
       "",
       message(2, 0, "corrupt library file: vek.x")},
      {"name list entry past the end",
       {{"LIBDIR", "vek\n"}, {"vek.x", past_end}},
       halt,
       "",
       message(2, 0, "corrupt library file: vek.x")},
      {"names beyond 1024 bytes",
       {{"LIBDIR", "one\ntwo\n"},
        {"one.x", Library{long_names, 30}.file()},
        {"two.x", Library{more_names, 30}.file()}},
       halt,
       "",
       message(2, 0, "too many library names")},
      {"names reaching 1024 bytes",
       {{"LIBDIR", "one\ntwo\n"},
        {"one.x", Library{std::vector<std::string>(3, std::string(253, 'f')), 30}.file()},
        {"two.x", Library{{std::string(253, 's'), "s_7last"}, 30}.file()}},
       halt,
       "",
       message(2, 0, "too many library names")},
      {"257 procedures",
       {{"LIBDIR", "vek\n"}, {"vek.x", Library{many, 600}.file()}},
       halt,
       "",
       message(2, 0, "too many interface procedures")},
      {"libraries beyond the text segment",
       {{"LIBDIR", "vek\n"}, {"vek.x", Library{{"vek_a"}, 0xFFE0}.file()}},
       halt,
       "",
       message(1, 0, "text segment overflow")},
      {"IPROC of no library",
       {{"LIBDIR", "vek\n"}, {"vek.x", ok.file()}},
       init(Builder().name(IPROC, 1, "vek_nope")),
       "",
       message(2, 18, "unresolved interface procedure: vek_nope")},
      // An empty name is still a detail: the line keeps its ": ".
      {"IPROC of an empty name",
       {},
       init(Builder().name(IPROC, 1, "")),
       "",
       message(2, 10, "unresolved interface procedure: ")},
      {"IPROC ID 256",
       {{"LIBDIR", "vek\n"}, {"vek.x", ok.file()}},
       init(Builder().name(IPROC, 256, "vek_a")),
       "",
       message(2, 15, "interface ID out of range: vek_a")},
      {"ICALL before its IPROC",
       {{"LIBDIR", "vek\n"}, {"vek.x", ok.file()}},
       init(Builder().op(NUM, 0).op(ICALL, 1).op(CLEAN, 1).op(POP).name(IPROC, 1, "vek_a")),
       "",
       message(2, 11, "bad interface mapping")},
  });
}

// Runs vkcgexe in `dir` on a program that comes through a pipe: its first
// byte, and the rest only after vkcgexe has read that byte (it has placed
// its libraries for pass 1 then) and `between` has changed the directory.
RunResult fed_in_two_parts(const TempDir& dir, const std::string& program,
                           const std::function<void()>& between) {
  int in[2];
  EXPECT_EQ(::pipe(in), 0);
  const std::string out = dir.file("out.exe"), err = dir.file("err.txt");
  const std::string tool = vek::test::tool("vkcgexe");
  pid_t child = ::fork();
  if (child == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::chdir(dir.path().c_str()) != 0) _exit(127);
    ::dup2(in[0], 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::close(in[1]);
    ::setenv("TMP", dir.path().c_str(), 1);
    ::setenv("VEKDIR", dir.file("nowhere").c_str(), 1);
    ::execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(::write(in[1], program.data(), 1), 1);
  int waiting = 1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // FIONREAD tells how many bytes still wait in the pipe, and 0 means the child has taken the
  // first one. The deadline keeps a child that never reads from hanging the test.
  while (::ioctl(in[0], FIONREAD, &waiting) == 0 && waiting > 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(waiting, 0) << "vkcgexe did not read its input";
  ::close(in[0]);
  between();
  const long rest = static_cast<long>(program.size()) - 1;
  EXPECT_EQ(::write(in[1], program.data() + 1, static_cast<size_t>(rest)), rest);
  ::close(in[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  RunResult r;
  r.out = vek::test::read_file(out).value_or("");
  r.err = vek::test::read_file(err).value_or("");
  // A child ended by a signal gives 128 plus the signal number, so it cannot pass for status 0.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TEST(Libraries, OneRunSeesOneLibdirAndOneCopyOfEachLibrary) {
  Library core{{"vek_a", "vek_b"}, 40}, other{{"vek_a", "vek_b"}, 834};
  const std::string plain = init(Builder().op(NUM, 1).op(POP).op(HALT, 0));
  const std::string calling = init(Builder().name(IPROC, 1, "vek_b").raw(icall_vcode(1).bytes()).op(HALT, 0));
  struct Case {
    const char* what;
    std::map<std::string, std::string> at_start, halfway;
    std::string program;
  } cases[] = {
      // As in `vkld | vkcgexe` in a fresh directory, where vkld writes
      // LIBDIR after vkcgexe has started.
      {"LIBDIR appears", {}, {{"LIBDIR", "vek\r\n"}, {"vek.x", core.file()}}, plain},
      {"LIBDIR changes",
       {{"LIBDIR", "vek\r\n"}, {"vek.x", core.file()}},
       {{"LIBDIR", "vek\r\nvek\r\n"}},
       calling},
      {"a library changes",
       {{"LIBDIR", "vek\n"}, {"vek.x", core.file()}},
       {{"vek.x", other.file()}},
       calling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `still` keeps its first files and yields the expected executable; `moving` gets the changes
    // halfway and must yield the same bytes.
    TempDir still, moving;
    for (auto& [name, bytes] : c.at_start) {
      vek::test::write_file(still.file(name), bytes);
      vek::test::write_file(moving.file(name), bytes);
    }
    auto expected = vkcgexe(still, c.program);
    ASSERT_EQ(expected.status, 0) << expected.err;
    auto r = fed_in_two_parts(moving, c.program, [&] {
      for (auto& [name, bytes] : c.halfway) {
        // Replaced as vkld replaces LIBDIR: a whole new file.
        vek::test::write_file(moving.file(name + ".new"), bytes);
        // The rename swaps the name in one step, while a file that is already open keeps its old
        // contents.
        std::filesystem::rename(moving.file(name + ".new"), moving.file(name));
      }
    });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.out), hex(expected.out));
  }
}

TEST(Libraries, StateFilesThatAreNoRegularFilesNeverBlock) {
  Library lib{{"vek_a"}, 20};
  const std::string halt = init(Builder().op(HALT, 0));
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  for (const char* kind : {"fifo", "directory"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    if (kind == std::string("fifo")) {
      ASSERT_EQ(::mkfifo(dir.file("LIBDIR").c_str(), 0600), 0);
    } else {
      ASSERT_EQ(::mkdir(dir.file("LIBDIR").c_str(), 0700), 0);
    }
    auto r = vkcgexe(dir, halt);
    EXPECT_EQ(r.err, message(1, 0, "cannot open LIBDIR file"));
    EXPECT_EQ(r.status, 1);
  }
  // A library file of that kind here is passed over for the one in
  // $VEKDIR/lib.
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("vek.x").c_str(), 0600), 0);
  std::filesystem::create_directories(dir.file("inst/lib"));
  vek::test::write_file(dir.file("inst/lib/vek.x"), lib.file());
  vek::test::write_file(dir.file("LIBDIR"), "vek\n");
  auto r = vkcgexe(dir, halt, {}, {{"VEKDIR", dir.file("inst")}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Exe{r.out}.code().substr(0, 20), lib.placed(16));
}

}  // namespace
}  // namespace vek::codegen::test
