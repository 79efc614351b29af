// Class directory files: "CDIR", a word count, 8-byte entries (name field,
// value, size, flags, little-endian words), then one NUL-terminated name
// per entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/classlib/viostream.h"

namespace vek::classmgr {

inline constexpr uint16_t kCNST = 0x0001;
inline constexpr uint16_t kPUBLC = 0x0040;
inline constexpr uint16_t kCLSS = 0x0100;
inline constexpr uint16_t kIVAR = 0x0400;

// The flag names in bit order, from bit 0.
inline constexpr std::array<std::string_view, 13> kFlagNames = {"CNST",  "GLOBL", "PROC",  "PROTO", "SYS",
                                                                "IPROC", "PUBLC", "EXTRN", "CLSS",  "OBJCT",
                                                                "IVAR",  "REDIR", "LINKD"};

// The bit of the flag name that `part` begins with, or 0.
uint16_t flag_bit(std::string_view part);

struct Entry {
  uint16_t name = 0, value = 0, size = 0, flags = 0;
};

inline constexpr size_t kEntrySize = 8;

// Writes "CDIR" and the entry count, then an entry.
void write_header(io::Stream& out, uint16_t count);
void write_entry(io::Stream& out, const Entry& e);

// A class directory read whole into fixed tables.
class Directory {
 public:
  static constexpr size_t kMaxEntries = 1024;
  static constexpr size_t kNameArea = 8192;

  // Reads the file from `in`; a fault ends the run with "magic match
  // failed", "short file" or "file too long".
  void read(io::Stream& in);

  size_t size() const { return count_; }
  Entry entry(size_t i) const;
  const char* name(size_t i) const { return names_ + offsets_[i]; }
  // Where the name of entry i lies in the name area.
  uint16_t name_offset(size_t i) const { return offsets_[i]; }

 private:
  uint8_t entries_[kMaxEntries * kEntrySize];
  char names_[kNameArea + 1];  // one more, to tell a file that is too long
  uint16_t offsets_[kMaxEntries];
  size_t count_ = 0;
};

// -l: "%6D%6D name<TAB>FLAGS|..." and CR LF for every entry, the flags
// named in bit order.
void list(const Directory& d, io::Stream& out);

}  // namespace vek::classmgr
