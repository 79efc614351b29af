// The file box on prepared directories: the sorted panes, names cut with
// "+", the path line, its keys and messages, and its geometry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/file_box.h"
#include "tests/harness/harness.h"
#include "setup/test/memory_terminal.h"
#include "setup/session.h"

namespace vek::setup {
namespace {

namespace fs = std::filesystem;
using test::MemoryTerminal;
using vek::test::TempDir;
using vek::test::write_file;
using namespace keys;

// The box at column 10, row 2, 40 x 12: panes of 17 columns at columns 12
// and 31, nine lines from row 4, the path line on row 13.
constexpr int kDirCol = 12, kFileCol = 31, kTop = 4, kPathRow = 13;

struct FileBoxTest : ::testing::Test {
  TempDir d;
  std::string root;
  MemoryTerminal t;
  Screen s{t, 80, 25};
  system::System sys;
  char result[kFileBoxResult];
  std::vector<MemoryTerminal> seen;

  FileBoxTest() {
    root = fs::canonical(d.path()).string();
    for (const char* dir : {"alpha", "beta", ".hidden", "..odd"}) fs::create_directory(root + "/" + dir);
    for (const char* f : {"zeta.cs", "apple.cs", "notes.txt", ".secret.cs", "a_very_long_colour_set_name.cs",
                          "alpha/inner.cs", "alpha/other.CS"})
      write_file(root + "/" + f, "");
    fs::create_symlink(root + "/nowhere", root + "/broken.cs");
    t.on_key = [this](const MemoryTerminal& m) { seen.push_back(m); };
  }

  const char* run(const std::string& dir, const char* suffix = ".cs",
                  const char* title = "[Select Color Set]") {
    return file_box(s, sys, 10, 2, 40, 12, kOwnColors, kOwnFrame, title, dir.c_str(), suffix, result);
  }
  std::string pane(const MemoryTerminal& m, int col, int line) { return m.text(col, kTop + line, 17); }
  std::string path_line(const MemoryTerminal& m) { return m.text(12, kPathRow, 36); }
  static std::string pad(std::string s, size_t n = 17) {
    s.resize(n, ' ');
    return s;
  }
  // The path line for a path: the path, or its end behind "...".
  static std::string shown(const std::string& p) {
    return pad(p.size() > 36 ? "..." + p.substr(p.size() - 33) : p, 36);
  }
};

TEST_F(FileBoxTest, SortedPanesAndAChosenFile) {
  t.keys({kDown, kEnter});
  const char* r = run(root);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), root + "/apple.cs");
  ASSERT_EQ(seen.size(), 2u);
  const auto& m = seen[1];
  EXPECT_EQ(m.text(21, 2, 18), "[Select Color Set]");
  EXPECT_EQ(m.text(10, 2, 1), "+");
  EXPECT_EQ(m.text(10, 14, 40), "+" + std::string(38, '-') + "+");
  const std::vector<std::string> dirs = {"..", "..odd", "alpha", "beta", ""};
  const std::vector<std::string> files = {"a_very_long_colo+", "apple.cs", "zeta.cs", ""};
  for (size_t i = 0; i < dirs.size(); ++i) EXPECT_EQ(pane(m, kDirCol, i), pad(dirs[i])) << i;
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(pane(m, kFileCol, i), pad(files[i])) << i;
  EXPECT_EQ(m.attr(kDirCol, kTop), 0x07);        // the directory list is not active
  EXPECT_EQ(m.attr(kFileCol, kTop + 1), 0x70);   // the selection
  EXPECT_EQ(m.attr(kFileCol + 16, kTop), 0x0F);  // the "+"
  EXPECT_EQ(m.attr(kFileCol, kTop), 0x07);
  EXPECT_EQ(path_line(m), shown(root));
  EXPECT_EQ(seen[0].attr(kFileCol + 16, kTop), 0x70);  // selected, the "+" too
}

TEST_F(FileBoxTest, CancelKeepsTheCurrentDirectory) {
  auto here = fs::current_path();
  t.keys({kEscape});
  EXPECT_EQ(run(root), nullptr);
  t.keys({kTab, kDown, kDown, kEnter, ':'});  // into alpha, then cancelled
  EXPECT_EQ(run(root), nullptr);
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(path_line(seen.back()), shown(root + "/alpha"));
}

TEST_F(FileBoxTest, WalkingTheTree) {
  // In alpha the file list is active; cursor left goes to the directory
  // list, and there to its first name, "..".
  t.keys({kTab, kDown, kDown, kRight, kLeft, kLeft, kEnd, kEnter});
  const char* r = run(root);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), root + "/zeta.cs");
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(pane(seen[4], kFileCol, 0), pad("inner.cs"));
  EXPECT_EQ(pane(seen[4], kFileCol, 1), pad(""));  // other.CS: the suffix is exact
  EXPECT_EQ(seen[4].attr(kFileCol, kTop), 0x70);
  EXPECT_EQ(seen[5].attr(kDirCol, kTop), 0x70);  // ".." in the directory list
  EXPECT_EQ(path_line(seen[6]), shown(root));
}

TEST_F(FileBoxTest, OnlyDotDotStartsInTheDirectoryList) {
  t.keys({kLeft, kEnter});
  const char* r = run(root + "/beta");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), root + "/a_very_long_colour_set_name.cs");
  EXPECT_EQ(pane(seen[0], kDirCol, 0), pad(".."));
  EXPECT_EQ(seen[0].attr(kDirCol, kTop), 0x70);
  EXPECT_EQ(pane(seen[0], kFileCol, 0), pad(""));
}

TEST_F(FileBoxTest, SelectionKeysStopAtTheEnds) {
  for (int i = 0; i < 30; ++i) write_file(root + "/beta/f" + std::to_string(10 + i) + ".cs", "");
  // 30 files, 9 lines: a page down from f10 is f19, End f39, Page Up f30,
  // Home f10, up from there stays.
  t.keys({kPageDown, kCtrlF, kEnd, kCtrlB, kPageUp, kDown, kCtrlN, kHome, kUp, kCtrlP, kCtrlA, kCtrlE, kCtrlP,
          kEnter});
  const char* r = run(root + "/beta");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), root + "/beta/f38.cs");
  EXPECT_EQ(pane(seen[1], kFileCol, 8), pad("f19.cs"));  // the list scrolled
  EXPECT_EQ(seen[1].attr(kFileCol, kTop + 8), 0x70);
  EXPECT_EQ(pane(seen[3], kFileCol, 0), pad("f31.cs"));
  EXPECT_EQ(pane(seen[9], kFileCol, 0), pad("f10.cs"));
  EXPECT_EQ(seen[9].attr(kFileCol, kTop), 0x70);
}

TEST_F(FileBoxTest, Geometry) {
  // 70 x 3 is drawn 64 x 6, both frame rows included.
  t.keys({kEscape});
  file_box(s, sys, 0, 0, 70, 3, kOwnColors, kOwnFrame, "T", root.c_str(), "", result);
  EXPECT_EQ(t.text(0, 0, 65), "+" + std::string(30, '-') + "T" + std::string(31, '-') + "+ ");
  EXPECT_EQ(t.text(0, 6, 65), "+" + std::string(62, '-') + "+ ");
  EXPECT_EQ(t.text(0, 7, 1), " ");
  EXPECT_EQ(t.text(2, 2, 4), "..  ");  // panes of 29 columns at 2 and 33
  EXPECT_EQ(t.text(33, 2, 29), pad("a_very_long_colour_set_name.cs", 29).substr(0, 28) + "+");

  // 31 becomes 30; a negative position centres the box.
  MemoryTerminal u;
  Screen us(u, 80, 25);
  u.keys({kEscape});
  file_box(us, sys, -1, -1, 31, 12, kOwnColors, kOwnFrame, "", root.c_str(), "", result);
  EXPECT_EQ(u.text(24, 5, 30), "+" + std::string(28, '-') + "+");
  EXPECT_EQ(u.text(24, 17, 30), "+" + std::string(28, '-') + "+");
  EXPECT_EQ(u.text(23, 5, 1), " ");
  EXPECT_EQ(u.text(54, 5, 1), " ");

  // A title wider than the box: nothing at all.
  t.keys({kEnter});
  EXPECT_EQ(run(root, ".cs", "a title one longer than the box can take"), nullptr);
  EXPECT_EQ(t.keys_left(), 1u);
}

TEST_F(FileBoxTest, Messages) {
  // A directory that cannot be read: the message waits for Escape, then
  // the box ends.
  t.keys({'x', kEnter, kEscape});
  EXPECT_EQ(run(root + "/missing"), nullptr);
  EXPECT_EQ(t.keys_left(), 0u);
  EXPECT_EQ(path_line(seen[0]), pad("invalid path -- [ESC]", 36));

  // A directory whose path would reach 128 characters is not entered.
  seen.clear();
  std::string deep(127 - root.size(), 'd');
  fs::create_directory(root + "/beta/" + deep.substr(0, deep.size() - 5));
  fs::create_directory(root + "/beta/" + deep.substr(0, deep.size() - 6));
  t.keys({kDown, kDown, kEnter, kEscape, kUp, kEnter, kEscape});
  EXPECT_EQ(run(root + "/beta"), nullptr);
  EXPECT_EQ(path_line(seen[3]), pad("path too long -- [ESC]", 36));
  EXPECT_EQ(path_line(seen[4]), shown(root + "/beta"));
  EXPECT_EQ(path_line(seen[6]), shown(root + "/beta/" + deep.substr(0, deep.size() - 6)));

  // Names beyond the 1024-byte store: the message, then what was listed.
  seen.clear();
  for (int i = 0; i < 60; ++i) write_file(root + "/alpha/file-number-" + std::to_string(100 + i) + ".cs", "");
  t.keys({kEscape, kEscape});
  EXPECT_EQ(run(root + "/alpha"), nullptr);
  EXPECT_EQ(path_line(seen[0]), pad("too many files -- [ESC]", 36));
  EXPECT_EQ(path_line(seen[1]), shown(root + "/alpha"));
  EXPECT_NE(pane(seen[1], kFileCol, 0), pad(""));
}

// A name of 127 characters is listed (cut with "+"), one of 128 is not.
TEST_F(FileBoxTest, NamesOf128CharactersAreNotListed) {
  std::string longest(124, 'l'), too_long(125, 't');
  write_file(root + "/beta/" + longest + ".cs", "");
  write_file(root + "/beta/" + too_long + ".cs", "");
  fs::create_directory(root + "/beta/" + too_long + "dir");
  t.keys({kEnd, kEnter});
  const char* r = run(root + "/beta");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), root + "/beta/" + longest + ".cs");
  EXPECT_EQ(pane(seen[0], kFileCol, 0), std::string(16, 'l') + "+");
  EXPECT_EQ(pane(seen[0], kFileCol, 1), pad(""));
  EXPECT_EQ(pane(seen[0], kDirCol, 1), pad(""));
}

TEST_F(FileBoxTest, TheRootStaysTheRoot) {
  t.keys({kTab, kHome, kLeft, kEscape});
  EXPECT_EQ(run("/"), nullptr);
  EXPECT_EQ(path_line(seen.back()), pad("/", 36));
}

}  // namespace
}  // namespace vek::setup
