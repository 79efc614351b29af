// End-to-end VEK programs and how to build them against the installation
// tree. A program is NAME.vek with the files that say what it must do:
//
//   NAME.vek     the source; its first line "! link: m1 m2 ..." names the
//                modules linked before it, dependencies first. A module is
//                a source m.vek beside the program (compiled first, in the
//                same directory, so that its classes reach CLASSDIR) or a
//                class module of the tree ($VEKDIR/lib/m.o).
//   NAME.out     its standard output (this file makes NAME.vek a program)
//   NAME.in      its standard input (default: none)
//   NAME.args    its arguments, one per line (default: none)
//   NAME.err     its standard error (default: empty)
//   NAME.status  its exit code in decimal (default: 0)
//
// NAME@VARIANT.out (with NAME@VARIANT.in and so on) is one more run of
// NAME.vek. The expectations may lie in a directory of their own, as for
// the examples. The same cases serve every way of running a program.
#pragma once

#include <string>
#include <vector>

namespace vek::e2e {

struct Case {
  std::string name;               // NAME or NAME@VARIANT
  std::string program;            // NAME
  std::string source;             // path of NAME.vek
  std::string module_dir;         // where module sources are looked for
  std::vector<std::string> link;  // modules linked before the program
  std::string input;
  std::vector<std::string> args;
  std::string out, err;
  int status = 0;
};

// A case for every NAME.out or NAME@VARIANT.out in `expectations` whose
// NAME.vek lies in `sources`, by name.
std::vector<Case> discover(const std::string& sources, const std::string& expectations);

// The modules named on a source's "! link:" line.
std::vector<std::string> link_line(const std::string& source_text);

struct Built {
  bool ok = false;
  std::string program;  // path of NAME.vx
  std::string log;      // what went wrong
};

// Ways of improving the Vcode on its way to NAME.vx; a program must behave
// the same whichever of them it went through.
enum Improve : unsigned {
  kAsCompiled = 0,
  kOptimizeModules = 1,  // vkopt on every module before linking
  kFilterProgram = 2,    // vkdpf on the linked program
  kOptimizeProgram = 4,  // vkopt on the linked (and filtered) program
};

// Compiles the case's own modules and the program with the tree's vktrn in
// dir (VEKDIR set to the tree) and links them with vkld into dir/NAME.vx,
// improved as `improve` says. The program runs in dir as NAME.vx, which is
// its argument 0.
Built build(const Case& c, const std::string& dir, const std::string& tree, unsigned improve = kAsCompiled);

}  // namespace vek::e2e
