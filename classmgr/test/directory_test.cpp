// -l, -n, -s and -x: reading class directories, listing them, index lines
// and extraction into NAME.dir files.
#include <gtest/gtest.h>

#include "classmgr/test/support.h"

using namespace vek::classmgr::test;
namespace t = vek::test;

namespace {

// A CLASSDIR as the compiler leaves it after compiling io, which uses the
// class str of module string.
const std::vector<E> kStr = compiled_class("str", "string", {{"length", 1, 1, PROC | PUBLC | EXTRN | IVAR}});
// The two numbers of an entry are 16 bits wide, and -l prints them signed and in reverse: open's
// 3, 2 is listed as 2 3, and eof's 0xFFFF, 0 as 0 -1.
const std::vector<E> kIo = compiled_class("io", "io",
                                          {{"open", 3, 2, PROC | PUBLC | EXTRN | IVAR},
                                           {"read", 2, 3, PROC | IPROC | PUBLC | IVAR},
                                           {"eof", 0xFFFF, 0, CNST | PUBLC | IVAR}});

TEST(List, OneLinePerEntry) {
  // The entry odd takes the numbers to their limits: 0xFFFF shows as -1 and 32767 stays positive.
  // The bits of 0xE000 have no name, so the listing passes over them.
  auto r = vkcm({"-l"}, cdir(kStr + kIo + std::vector<E>{{"odd", 32767, 0xFFFF, 0xE000 | LINKD | CNST}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "     2    -1 str\tPUBLC|CLSS\r\n"
            "     1     1 length\tPROC|PUBLC|EXTRN|IVAR\r\n"
            "     0     0 *string*\t\r\n"
            "     2    -1 io\tPUBLC|CLSS\r\n"
            "     2     3 open\tPROC|PUBLC|EXTRN|IVAR\r\n"
            "     3     2 read\tPROC|IPROC|PUBLC|IVAR\r\n"
            "     0    -1 eof\tCNST|PUBLC|IVAR\r\n"
            "     0     0 *io*\t\r\n"
            "    -1 32767 odd\tCNST|LINKD\r\n");
  EXPECT_EQ(r.err, "");
}

TEST(List, WhatADirectoryMayHold) {
  // No entries at all; names beyond the last entry; a name area of exactly
  // 8192 bytes.
  auto r = vkcm({"-l"}, cdir({}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The count decides how many names are used: one entry takes c and its NUL, and the rest is
  // ignored.
  r = vkcm({"-l"}, cdir({{"c", 1, 2, CLSS}}) + "surplus" + '\0');
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "     2     1 c\tCLSS\r\n");
  r = vkcm({"-l"}, cdir({{std::string(8191, 'c'), 1, 2, CLSS}}));
  EXPECT_EQ(r.status, 0) << r.err;
  // The longest name has 8191 letters because its NUL counts towards the 8192 bytes. 13 is two
  // columns of six and a space; 7 is the tab, CLSS and the CR LF.
  EXPECT_EQ(r.out.size(), 13 + 8191 + 7u);
}

TEST(List, BrokenDirectories) {
  // The good directory that the shortened inputs are cut from. Its first 6 bytes are the magic and
  // the count, and its names end in b and a NUL: dropping two bytes loses the second name,
  // dropping one leaves it unterminated.
  std::string two = cdir({{"a", 0, 0, CLSS}, {"b", 0, 0, 0}});
  // Empty names take one NUL each, so 1025 entries stay far below 8192 bytes of names and it is
  // the number of entries that is refused.
  std::vector<E> full(1024, E{"", 0, 0, 0});
  const struct {
    const char* what;
    std::string input;
    const char* message;
  } cases[] = {
      {"empty", "", "magic match failed"},
      {"short magic", "CDI", "magic match failed"},
      {"other magic", "CDIX" + word(0), "magic match failed"},
      {"no count", "CDIR", "short file"},
      {"half a count", "CDIR\1", "short file"},
      {"fewer entry bytes than the count says", two.substr(0, 6 + 15), "short file"},
      {"fewer names than entries", two.substr(0, two.size() - 2), "short file"},
      {"the last name without its NUL", two.substr(0, two.size() - 1), "short file"},
      {"8193 bytes of names", cdir({{std::string(8192, 'c'), 0, 0, CLSS}}), "file too long"},
      {"1025 entries", cdir(full + std::vector<E>{{"", 0, 0, 0}}), "file too long"},
  };
  for (const auto& c : cases) {
    auto r = vkcm({"-l"}, c.input);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, error(c.message)) << c.what;
    // Holds even for input that breaks off in the last name: nothing is listed before the whole
    // directory has been read.
    EXPECT_EQ(r.out, "") << c.what;
  }
  // 1024 entries fit.
  auto r = vkcm({"-l"}, cdir(full));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(IndexLine, ModulesTheBaseClassNeeds) {
  const std::vector<E> kVek = compiled_class("vek", "vek");
  const struct {
    const char* what;
    std::vector<E> entries;
    std::string base, line;
  } cases[] = {
      {"the base's own module is left out", kVek + kStr + kIo, "io", "io:vek,string\n"},
      {"entry order", kIo + kStr + kVek, "io", "io:string,vek\n"},
      {"a module of two classes counts once", kVek + compiled_class("a", "string") + kStr, "x",
       "x:vek,string\n"},
      {"a module without a name is no module to link", compiled_class("m", "") + kVek, "x", "x:vek\n"},
      {"nothing else", kIo, "io", "io:\n"},
  };
  // The line names each module once, at its first appearance among the entries, and leaves out the
  // base itself. In the third case a and str both belong to string, which is written once.
  for (const auto& c : cases) {
    auto r = vkcm({"-n", c.base}, cdir(c.entries));
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.line) << c.what;
  }

  t::TempDir dir;
  t::write_file(dir.file("CLASSDIR"), cdir(kVek + kIo));
  auto r = vkcm({"-nio", "-o", "io.ndx", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(t::read_file(dir.file("io.ndx")), "io:vek\n");
}

// The NAME.dir of a class: its entries with their name fields pointing
// into the name area of the file it came from.
std::string extracted(const std::vector<E>& all, size_t first, size_t count) {
  std::vector<E> part;
  size_t offset = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i >= first && i < first + count) {
      part.push_back(all[i]);
      part.back().name_field = static_cast<uint16_t>(offset);
    }
    // Entries outside the wanted range advance the offset too, by the name and its NUL. With loose
    // in front (6 bytes), str gets 6, length 10, *string* 17 and io 26.
    offset += all[i].name.size() + 1;
  }
  return cdir(part);
}

TEST(Extract, EveryClassIntoItsFile) {
  t::TempDir dir;
  // An entry ahead of the first class lands in no file, yet it shifts the name offsets of those
  // after it.
  const std::vector<E> all = std::vector<E>{{"loose", 1, 1, CNST | IVAR}} + kStr + kIo;
  t::write_file(dir.file("CLASSDIR"), cdir(all));
  auto r = vkcm({"-s", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "str.dir: extracted\r\nio.dir: extracted\r\n");
  EXPECT_EQ(r.err, "");
  // The ranges count the class entry, its members and the marker: 1 + 1 + 1 for str, 1 + 3 + 1 for
  // io.
  EXPECT_EQ(t::escaped(*t::read_file(dir.file("str.dir"))), t::escaped(extracted(all, 1, 3)));
  EXPECT_EQ(t::escaped(*t::read_file(dir.file("io.dir"))), t::escaped(extracted(all, 4, 5)));

  // The extracted file lists the class first and its module marker last.
  r = vkcm({"-l", "io.dir"}, {}, dir.path());
  // The entry io keeps the name field 26 although its name now comes first in the file, so the
  // right names here show that -l takes them in sequence and not by that field.
  EXPECT_EQ(r.out.substr(0, 21), "     2    -1 io\tPUBLC");
  EXPECT_TRUE(r.out.ends_with("     0     0 *io*\t\r\n")) << r.out;

  // Standard input works as well.
  t::TempDir other;
  r = vkcm({"-sq"}, cdir(all), other.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(t::read_file(other.file("io.dir")), t::read_file(dir.file("io.dir")));
}

TEST(Extract, ExistingFilesStayUnlessForced) {
  t::TempDir dir;
  t::write_file(dir.file("CLASSDIR"), cdir(kStr + kIo));
  auto r = vkcm({"-xio", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "io.dir: extracted\r\n");
  EXPECT_FALSE(t::exists(dir.file("str.dir")));
  const std::string io = *t::read_file(dir.file("io.dir"));

  t::write_file(dir.file("io.dir"), "mine");
  r = vkcm({"-xio", "CLASSDIR"}, {}, dir.path());
  // An existing file is no error: the run keeps it, says so on standard output and ends with 0.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "io.dir: exists -- not replaced\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(t::read_file(dir.file("io.dir")), "mine");

  r = vkcm({"-s", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The kept io.dir does not hold up the other classes of the same run.
  EXPECT_EQ(r.out, "str.dir: extracted\r\nio.dir: exists -- not replaced\r\n");

  r = vkcm({"-q", "-f", "-xio", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(t::read_file(dir.file("io.dir")), io);
}

TEST(Extract, NothingToExtract) {
  // -q turns both "not found" errors into a silent status 0. The last case asks for a class that
  // is not there, but the search meets the unclosed c first, so that error is the one reported.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<E> entries;
    int status;
    std::string err;
  } cases[] = {
      {"no such class", {"-x", "nope"}, kIo, 1, error("directory not found: nope")},
      {"names are compared whole", {"-x", "i"}, kIo, 1, error("directory not found: i")},
      {"no classes", {"-s"}, {{"c", 0, 0, CNST}, {"*m*"}}, 1, error("no directories found")},
      {"quietly: no such class", {"-qx", "nope"}, kIo, 0, ""},
      {"quietly: no classes", {"-qs"}, {}, 0, ""},
      {"a class without its marker",
       {"-x", "nope"},
       kIo + std::vector<E>{{"c", 0, 0, CLSS}},
       1,
       error("missing end of class")},
  };
  for (const auto& c : cases) {
    t::TempDir dir;
    auto r = vkcm(c.args, cdir(c.entries), dir.path());
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_FALSE(t::exists(dir.file("io.dir"))) << c.what;
  }
}

TEST(Extract, AMissingMarkerStopsAfterTheClassesBefore) {
  t::TempDir dir;
  // -s writes each class as it reaches it, so io.dir is already out when the unclosed c ends the
  // run.
  auto r = vkcm({"-s"}, cdir(kIo + std::vector<E>{{"c", 0, 0, CLSS}}), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "io.dir: extracted\r\n");
  EXPECT_EQ(r.err, error("missing end of class"));
}

TEST(Extract, ClassNamesThatAreNoFileNamesAreRefused) {
  t::TempDir top;
  const std::string work = top.file("work");
  // The directory a exists so that a/b.dir could be written; its absence then comes from the name
  // check and not from a missing directory.
  std::filesystem::create_directories(work + "/a");
  std::vector<E> all;
  for (const char* name : {"../evil", "a/b", "a\\b", ".", "..", "ok"}) all = all + compiled_class(name, "m");
  auto r = vkcm({"-s"}, cdir(all), work);
  // A refused name does not stop -s: ok comes last and is still extracted, but the status is 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ok.dir: extracted\r\n");
  EXPECT_EQ(r.err, error("illegal class name -- not extracted: ../evil") +
                       error("illegal class name -- not extracted: a/b") +
                       error("illegal class name -- not extracted: a\\b") +
                       error("illegal class name -- not extracted: .") +
                       error("illegal class name -- not extracted: .."));
  EXPECT_FALSE(t::exists(top.file("evil.dir")));
  EXPECT_FALSE(t::exists(work + "/a/b.dir"));
  EXPECT_FALSE(t::exists(work + "/a\\b.dir"));
  EXPECT_FALSE(t::exists(work + "/..dir"));
  EXPECT_FALSE(t::exists(work + "/...dir"));
  EXPECT_TRUE(t::exists(work + "/ok.dir"));

  r = vkcm({"-qx", "../evil"}, cdir(all), work);
  // -q silences a class that is not found, but not a refused name.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("illegal class name -- not extracted: ../evil"));
  EXPECT_FALSE(t::exists(top.file("evil.dir")));
}

TEST(Extract, FilesThatCannotBeCreated) {
  t::TempDir dir;
  std::filesystem::create_directory(dir.file("io.dir"));
  // -f is needed to get as far as creating io.dir, since an existing name is otherwise kept. The
  // start of the progress line is out by then, and the failure ends the run before str, unlike a
  // refused name.
  auto r = vkcm({"-sf"}, cdir(kIo + kStr), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "io.dir: ");
  EXPECT_EQ(r.err, error("file creation failed: io.dir"));
  EXPECT_FALSE(t::exists(dir.file("str.dir")));
}

}  // namespace
