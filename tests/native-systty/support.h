// What the tests of ttyctl.x and system.x share: VEK programs of
// programs/ built against the installation tree (linked Vcode for vkx, and
// the .EXE that vkcgexe makes of it), the helper programs of this
// directory assembled by vs86, and the screen that screen.com dumps.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/dosbox/dosbox.h"

namespace vek::systty {

struct Built {
  bool ok = false;
  std::string vx;   // path of the linked program
  std::string exe;  // the .EXE's bytes
  std::string log;  // what went wrong
};

// programs/NAME.vek, compiled and linked in dir/NAME and translated there.
Built build(const std::string& name, const std::string& dir);

// NAME.s of this directory, assembled; empty (and a test failure) when
// vs86 refuses it.
std::string assemble(const std::string& name);

// A test that runs DOSBox; VEK_NO_DOSBOX=1 makes it a skip.
class DosboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  }
};

// A program for the DOSBox batch, with its command tail.
dosbox::Program program(const std::string& image, const std::string& args = "", const char* ext = "EXE");

// A library file of the tree's lib/.
std::string library(const std::string& name);

// The text screen as screen.com writes it.
struct Screen {
  int col = 0, row = 0;  // the hardware cursor
  int mode = 0, columns = 0, lines = 0;
  std::string cells;  // character and attribute of each cell, row by row

  static std::optional<Screen> parse(const std::string& dump);
  // Row r's characters, without the blanks at its end.
  std::string text(int r) const;
  // The n characters from column c of row r (fewer at the row's end).
  std::string at(int r, int c, int n) const;
  // Row r's attributes as runs: "07*10 1E*70" is ten cells of 07h, then
  // seventy of 1Eh.
  std::string attrs(int r) const;
};

// Output in which each run of lines that begin with "name " is sorted,
// since directories list in the file system's order.
std::string names_sorted(const std::string& out);

}  // namespace vek::systty
