// The symbol table with its name space, and the imarks: the references to
// symbols not yet defined, chained per symbol and completed in place when
// the symbol gets its value.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm86/diagnostics.h"
#include "asm86/image.h"

namespace vek::asm86 {

enum class Segment : uint16_t { Text = 0, Bss = 1 };

// Imark kinds: bit 8 relative, bit 9 one byte.
enum class Ref : int16_t { Absolute = 0, Relative = 0x100, Short = 0x300 };

class Symbols {
 public:
  static constexpr int kSymbols = 2048;
  static constexpr int kNameSpace = 4096;
  static constexpr int kImarks = 169;

  Symbols(Image& image, Diagnostics& diag);

  // The symbol's index, or −1.
  int find(std::string_view name) const;
  // Finds the symbol or enters it, not yet defined.
  int intern(std::string_view name);

  bool defined(int s) const { return !(table_[s].flags & kUndefined); }
  uint16_t value(int s) const { return table_[s].value; }
  std::string_view name(int s) const;
  int count() const { return count_; }
  // The symbol an equ sets: the last one entered or given a label.
  int last = -1;

  // Records a reference at image position `at` to the undefined symbol s.
  // The reference receives value + addend, less `at` when it is relative
  // (so a relative addend carries the displacement less the origin and the
  // length of the field).
  void refer(int s, Ref kind, uint16_t at, uint16_t addend);
  // Gives s its value and completes its references; range errors are
  // reported on `line`.
  void define(int s, uint16_t value, Segment segment, int line);

 private:
  static constexpr uint16_t kUndefined = 1;
  static constexpr uint16_t kNone = 0xFFFF;  // end of an imark chain
  static constexpr int kFree = -1;
  static constexpr int kBuckets = 4096;

  struct Symbol {
    uint16_t name;   // offset of its length byte in the name space
    uint16_t value;  // while undefined: the head of its imark chain
    uint16_t segment;
    uint16_t flags;
  };
  struct Imark {
    int16_t position;
    int16_t kind;  // a Ref, or kFree
    int16_t next;
    uint16_t addend;
  };

  static uint32_t hash(std::string_view name);
  int allocate_imark();

  Image& image_;
  Diagnostics& diag_;
  Symbol table_[kSymbols];
  int count_ = 0;
  uint8_t names_[kNameSpace];
  int names_used_ = 0;
  uint16_t buckets_[kBuckets];  // symbol index + 1, 0 when empty
  Imark imarks_[kImarks];
  int cursor_ = 0;
};

}  // namespace vek::asm86
