// -m: a class directory from its text description, one line per member of
// four fields (size, value, name, flags), the class itself first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/classlib/viostream.h"

namespace vek::classmgr {

class MakeTable {
 public:
  static constexpr size_t kMaxMembers = 254;
  static constexpr size_t kNamePool = 8192;

  // Reads the description from `in` and writes the directory to `out`; an
  // error in the text ends the run with its line and field.
  void make(io::Stream& in, io::Stream& out);

 private:
  struct Member {
    uint16_t name, size, value, flags;
  };
  void write(io::Stream& out) const;

  Member members_[kMaxMembers];
  char pool_[kNamePool];
  size_t count_ = 0, used_ = 0;
};

}  // namespace vek::classmgr
