// Which modules make a program, and in which order: the sources named, the
// sources of the current directory that declare the classes they use, and
// the installed class modules, each after the modules it needs.
#pragma once

#include <string>
#include <vector>

#include "driver/context.h"
#include "driver/scan.h"

namespace vek::driver {

struct Unit {
  bool local = false;      // a source of the user's; otherwise an installed module
  std::string name;        // the source's name without .vek, or the installed class
  std::string source;      // local: the source file
  std::string text;        // local: its bytes, as they are compiled
  Source info;             // local: what it declares and uses
  std::string object;      // .vk/NAME.o, or $VEKDIR/lib/NAME.o
  bool debugging = false;  // local: compiled with #debug put before its text
};

struct Plan {
  std::vector<Unit> units;  // every unit after the units it needs
  std::string program;      // the last source named, without .vek
  // Where the program goes with its LIBDIR: empty for the current
  // directory (its LIBDIR in .vk/), or a directory in .vk/ ending in "/".
  std::string place;
};

// The sources must be named FILE.vek (the last is the program).
Plan make_plan(Context& context, const std::vector<std::string>& sources);

// The same program with debugging information, made in .vk/debug/: each
// source is compiled with #debug put before its first line, so that its
// lines keep their numbers.
Plan debugging(Plan plan);

// A usage error unless `arg` names a VEK source; its name without .vek.
std::string source_stem(const std::string& arg);

}  // namespace vek::driver
