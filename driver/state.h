// What vk remembers in .vk/state about the files it made: for each object,
// the source and the class directory entries it was compiled from; for
// each program, what it was linked or translated from. A file counts as up
// to date only when the record matches what is there now.
#pragma once

#include <map>
#include <string>

namespace vek::driver {

struct ObjectRecord {
  std::string source;                          // hash of the source compiled
  std::string object;                          // hash of the module written
  std::string tool;                            // the compiler's stamp
  std::map<std::string, std::string> uses;     // class -> fingerprint of the entries it was compiled against
  std::map<std::string, std::string> defines;  // class -> fingerprint of the entries it left in CLASSDIR
};

struct OutputRecord {
  std::string key;   // hash of everything the file was made from
  std::string hash;  // hash of the file as made
};

struct State {
  std::map<std::string, ObjectRecord> objects;  // by module name: .vk/NAME.o
  std::map<std::string, OutputRecord> outputs;  // by file name: NAME.vx, NAME.exe
  std::string classdir;                         // hash of CLASSDIR as the last compilation left it
};

// A missing or unreadable state is an empty one: everything is made again.
State load_state(const std::string& path);
// Whole or not at all; false when it could not be written.
bool save_state(const State& state, const std::string& path);

}  // namespace vek::driver
