// -m: class directories made from their text description.
#include <gtest/gtest.h>

#include "classmgr/test/support.h"

using namespace vek::classmgr::test;
namespace t = vek::test;

namespace {

constexpr uint16_t kMade = 0xFFFF;  // the name field -m writes

struct Made {
  const char* what;
  std::string text;
  std::vector<E> entries;
};

TEST(Make, DirectoriesFromText) {
  // A text line gives the size before the value, while E holds the value first, so "2 3 open"
  // becomes value 3, size 2. PUBLC is added to each line's entry, and IVAR as well where CLSS is
  // absent; the marker takes the first line's name between asterisks.
  const std::vector<E> io = {{"io", 0xFFFF, 1, CLSS | PUBLC, kMade},
                             {"open", 3, 2, PROC | PUBLC | IVAR, kMade},
                             {"max", 7, 0, CNST | PUBLC | IVAR, kMade},
                             {"*io*", 0, 0, 0, kMade}};
  // Numbers keep their low 16 bits: 70000 - 65536 = 4464, and -5 is 0xFFFB. The eleven flag names
  // do not include CLSS, so IVAR is added and twelve bits make 0x1EFF. The text with a NUL needs
  // its explicit length of 29, because a string built from the literal alone would end at the NUL.
  const Made cases[] = {
      {"a class, a method and a constant", "1 -1 io CLSS\n2 3 open PROC|PUBLC\n0 7 max CNST\n", io},
      {"tabs, runs of blanks, CR LF and blanks before the line end",
       "\t1\t-1  io   CLSS \r\n  2 3 open\tPROC|PUBLC\t\r\n0 7 max CNST\r\n", io},
      {"blanks after the last line", "1 -1 io CLSS\n2 3 open PROC|PUBLC\n0 7 max CNST\n  \t", io},
      {"no lines: only the marker", "", {{"**", 0, 0, 0, kMade}}},
      {"words wrap around; names are cut at 127 characters",
       "-5 70000 " + std::string(130, 'n') + " IVAR|CNST\n",
       {{std::string(127, 'n'), 4464, 0xFFFB, CNST | PUBLC | IVAR, kMade},
        {"*" + std::string(127, 'n') + "*", 0, 0, 0, kMade}}},
      {"every flag name",
       "0 0 c CNST|GLOBL|PROC|PROTO|SYS|IPROC|PUBLC|EXTRN|OBJCT|REDIR|LINKD\n",
       {{"c", 0, 0, 0x1EFF, kMade}, {"*c*", 0, 0, 0, kMade}}},
      {"a NUL ends a name, which keeps the names in step with the entries",
       std::string("1 -1 io\0x CLSS\n2 3 open PROC\n", 29),
       {{"io", 0xFFFF, 1, CLSS | PUBLC, kMade},
        {"open", 3, 2, PROC | PUBLC | IVAR, kMade},
        {"*io*", 0, 0, 0, kMade}}},
  };
  for (const Made& c : cases) {
    auto r = vkcm({"-m"}, c.text);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(t::escaped(r.out), t::escaped(cdir(c.entries))) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

struct Bad {
  const char* what;
  std::string text;
  std::string err;
};

TEST(Make, ErrorsInTheTextNameLineAndField) {
  // Fields count from 1 as size, value, name and flags; whatever stands between the flags and the
  // line feed is charged to field 4. An empty line counts as a line of its own.
  const Bad cases[] = {
      {"last line without its line feed", "1 -1 c CLSS", text_error(1, 4, "missing end of line")},
      {"a fifth field", "1 -1 c CLSS x\n", text_error(1, 4, "missing end of line")},
      {"a bad number in field 2 of line 3", "1 -1 c CLSS\n2 3 m PROC\n0 x y CNST\n",
       text_error(3, 2, "bad numeric argument")},
      {"a size that is no number", "+1 2 c CLSS\n", text_error(1, 1, "bad numeric argument")},
      {"an empty line", "1 -1 c CLSS\n\n2 3 m PROC\n", text_error(2, 1, "bad numeric argument")},
      {"end of input after the size", "1", text_error(1, 2, "bad numeric argument")},
      {"end of input before the name", "1 2 ", text_error(1, 3, "symbol name expected")},
      {"a line that ends before the name", "1 2\nc CLSS\n", text_error(1, 3, "symbol name expected")},
      {"end of input before the flags", "1 2 c", text_error(1, 4, "symbol flags expected")},
      {"a line that ends before the flags", "1 -1 c\n2 3 m PROC\n",
       text_error(1, 4, "symbol flags expected")},
      {"an unknown flag", "1 -1 c CLSS\n2 3 m PROC|public\n", text_error(2, 4, "unknown flag value")},
      {"an empty flag", "1 -1 c CLSS|\n", text_error(1, 4, "unknown flag value")},
  };
  for (const Bad& c : cases) {
    auto r = vkcm({"-m"}, c.text);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    // Some texts have valid lines before the bad one. Output must stay empty even then, so nothing
    // may be written until the whole text is accepted.
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// For n of 1 or more, gives one class and n - 1 constants. The constants share one name, so -m has
// to accept duplicates.
std::string lines(int n, const std::string& name = "m") {
  std::string s = "1 -1 c CLSS\n";
  for (int i = 1; i < n; ++i) s += "0 0 " + name + " CNST\n";
  return s;
}

TEST(Make, TableLimits) {
  // 253 lines and the marker fill the 254 entries.
  auto r = vkcm({"-m"}, lines(253));
  EXPECT_EQ(r.status, 0) << r.err;
  // Bytes 4 and 5 follow "CDIR" and hold the entry count.
  EXPECT_EQ(r.out.substr(4, 2), word(254));
  r = vkcm({"-m"}, lines(254));
  EXPECT_EQ(r.status, 1);
  // The 254 lines fit by themselves; the marker, as entry 255, does not. The error therefore names
  // the line after the last one, with field 0.
  EXPECT_EQ(r.err, text_error(255, 0, "too many members"));

  // The names with their NULs must stay below 8192 bytes: 63 names of 128
  // bytes and one of 127 make 8191.
  const std::string n127(127, 'n');
  std::string text = "0 0 " + n127 + " CLSS\n";
  for (int i = 1; i < 63; ++i) text += "0 0 " + n127 + " CNST\n";
  // The 63 names before this one take 63 * 128 = 8064 bytes. The marker's own name would pass the
  // limit, so success also shows that it is not counted.
  r = vkcm({"-m"}, text + "0 0 " + std::string(126, 'n') + " CNST\n");
  EXPECT_EQ(r.status, 0) << r.err;
  r = vkcm({"-m"}, text + "0 0 " + n127 + " CNST\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_error(64, 3, "too many symbol names"));
}

TEST(Make, OutputFileWrittenWholeOrNotAtAll) {
  t::TempDir dir;
  auto r = vkcm({"-m", "-o", "c.dir"}, "1 -1 c CLSS\n", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(t::read_file(dir.file("c.dir")),
            cdir({{"c", 0xFFFF, 1, CLSS | PUBLC, kMade}, {"*c*", 0, 0, 0, kMade}}));

  r = vkcm({"-m", "-o", "c.dir"}, "1 -1 d CLSS\n2 x", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(t::read_file(dir.file("c.dir")),
            cdir({{"c", 0xFFFF, 1, CLSS | PUBLC, kMade}, {"*c*", 0, 0, 0, kMade}}));

  // The input may be the output itself: it is read before it is replaced.
  t::write_file(dir.file("c.txt"), "1 -1 c CLSS\n");
  r = vkcm({"-m", "-o", "c.txt", "c.txt"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(t::read_file(dir.file("c.txt")),
            cdir({{"c", 0xFFFF, 1, CLSS | PUBLC, kMade}, {"*c*", 0, 0, 0, kMade}}));
}

TEST(Make, ListingGivesTheTextBackWithTheAddedFlags) {
  // The text already has the layout of -l, so only the added flags and the marker line may differ.
  // The listing names flags from the lowest bit up, which puts PUBLC (0x0040) before CLSS
  // (0x0100).
  const std::string text =
      "     3    -1 io\tCLSS\r\n"
      "     2     3 open\tPROC|EXTRN\r\n"
      "     1     4 getc\tPROC|IPROC\r\n"
      "     0    10 max\tCNST\r\n";
  t::TempDir dir;
  t::write_file(dir.file("io.txt"), text);
  ASSERT_EQ(vkcm({"-m", "-o", "io.dir", "io.txt"}, {}, dir.path()).status, 0);
  auto r = vkcm({"-l", "io.dir"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "     3    -1 io\tPUBLC|CLSS\r\n"
            "     2     3 open\tPROC|PUBLC|EXTRN|IVAR\r\n"
            "     1     4 getc\tPROC|IPROC|PUBLC|IVAR\r\n"
            "     0    10 max\tCNST|PUBLC|IVAR\r\n"
            "     0     0 *io*\t\r\n");
}

}  // namespace
