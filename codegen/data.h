// The data segment: the initialised data written to the data file in pass
// 1, the BSS behind it, and the words that can only be completed when the
// data is copied to the executable: references to BSS labels (increased by
// the data size) and references to labels defined further on.
#pragma once

#include <cstdint>

#include "codegen/labels.h"
#include "runtime/classlib/viostream.h"

namespace vek::codegen {

class DataSegment {
 public:
  static constexpr uint32_t kLimit = 0xFEFF;
  static constexpr int kBssReferences = 512;
  static constexpr int kForwardReferences = 1024;
  // With code labels that move (below), any CREF or DREF of one waits too.
  static constexpr int kLateReferences = 8192;

  explicit DataSegment(Labels& labels) : labels_(labels) {}

  // Pass 1 writes to `file`; pass 2 (file null) only follows the pending label.
  void begin(io::Stream* file);
  // Code labels may still move after pass 1 (the improved code settles its
  // sizes): the words that name one are completed when the data is copied.
  void late_code_labels() { late_ = true; }
  uint16_t size() const { return static_cast<uint16_t>(position_); }
  uint16_t bss_size() const { return static_cast<uint16_t>(bss_size_); }

  void dlab(uint16_t label);
  void vec(uint16_t n);
  void data(uint16_t w);
  void ref(uint16_t label);  // DREF and CREF
  void str(const char* bytes, uint16_t n);

  // Copies the data file to the executable, completing the recorded words
  // (pass 2, when every label is known).
  void copy(io::Stream& file, io::Stream& out) const;

 private:
  struct Forward {
    uint16_t position, label;
  };
  // Defines the pending data label (or `fallback` when none is pending).
  void place(Kind kind, uint16_t address, bool fallback);
  void check(uint32_t more) const;
  void put(uint8_t b);
  void word(uint16_t w);

  Labels& labels_;
  io::Stream* file_ = nullptr;
  uint32_t position_ = 0, bss_size_ = 0;
  uint16_t pending_ = 0;
  uint16_t bss_refs_[kBssReferences];
  int bss_count_ = 0;
  Forward forward_[kLateReferences];
  int forward_count_ = 0, waiting_ = 0;  // all of them, and those not defined yet
  bool late_ = false;
};

}  // namespace vek::codegen
