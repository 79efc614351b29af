// The state of one run: the options, the environment, the memory pool and
// the makefile model that lives in it.
#pragma once

#include <cstdint>
#include <string>

#include "make/cleanup.h"
#include "make/options.h"
#include "runtime/system/system.h"
#include "runtime/classlib/vmem.h"

namespace vek::make {

inline constexpr uint16_t kPoolBytes = 16384;
// Room for a logical line, an expanded line and a program name, with NUL.
inline constexpr int kLineSize = 512;
inline constexpr int kNameSize = 256;
inline constexpr int kDateBytes = 8;

// Records in the pool link each other by pool offset (0: none) and hold
// their texts as offsets of NUL-terminated strings in the pool.
struct Macro {
  uint16_t name, value, next;
};

struct Target {
  uint16_t name;
  uint8_t date[kDateBytes];
  uint16_t dependencies, actions;
  uint16_t line;  // of its rule; 0 when only named as a dependency
  uint16_t next;
  uint16_t visited;  // the cycle check's mark
};

// `ref` names the dependency while reading and points at its target after
// resolution.
struct Dependency {
  uint16_t ref, next;
};

struct Action {
  uint16_t text, next;
};

struct Directory {
  uint16_t name, next;
};

struct State {
  Options options;
  int line = 0;
  uint16_t macros = 0;  // newest first
  uint16_t targets = 0, last_target = 0;
  uint16_t current = 0, last_action = 0;  // the rule that takes action lines
  uint16_t path = 0, last_path = 0;       // program search directories
  bool dos = false;                       // COMSPEC is set
  std::string comspec;
  int depth = 0;
  Watched watched;  // the target whose actions run
  system::System system;

  uint16_t heap[kPoolBytes / 2];
  mem::Pool pool{heap, kPoolBytes};
};

}  // namespace vek::make
