/*
 * Writes the initialised data and counts the BSS in pass 1, then completes the data while copying
 * it in pass 2. begin comes first and selects the pass by its file. The calls that write or
 * reserve first give the pending label the current address, so a label belongs to what follows it.
 * ref writes its word at once and records the position if the value is not final. copy needs the
 * labels settled and passes all other bytes through unchanged.
 */
#include "codegen/data.h"

#include "codegen/messages.h"
#include "vcode/vcode.h"

namespace vek::codegen {

void DataSegment::begin(io::Stream* file) {
  file_ = file;
  pending_ = 0;
  // Pass 2 keeps the sizes and lists of pass 1, since copy still needs them.
  if (file_) {
    position_ = bss_size_ = 0;
    bss_count_ = forward_count_ = waiting_ = 0;
  }
}

void DataSegment::place(Kind kind, uint16_t address, bool fallback) {
  if (pending_ || fallback) labels_.define(pending_, kind, address);
  pending_ = 0;
}

void DataSegment::check(uint32_t more) const {
  if (position_ + bss_size_ + more >= kLimit) fail(Message::DataOverflow);
}

void DataSegment::put(uint8_t b) {
  ++position_;
  if (file_->writec(b) < 0) fail(Message::FileWriteError);
}

void DataSegment::word(uint16_t w) {
  check(0);
  put(static_cast<uint8_t>(w));
  put(static_cast<uint8_t>(w >> 8));
}

void DataSegment::dlab(uint16_t label) {
  // A second label with nothing in between must not drop the first, which is defined here at the
  // current data address.
  if (file_ && pending_) labels_.define(pending_, Kind::Data, size());
  pending_ = label;
}

void DataSegment::vec(uint16_t n) {
  if (!file_) {
    pending_ = 0;
    return;
  }
  place(Kind::Bss, bss_size(), true);
  // Counted in bytes: the words reserved must fit, not just their number.
  uint32_t bytes = vcode::vec_bytes(n);
  check(bytes);
  bss_size_ += bytes;
}

void DataSegment::data(uint16_t w) {
  if (!file_) {
    pending_ = 0;
    return;
  }
  place(Kind::Data, size(), false);
  word(w);
}

void DataSegment::ref(uint16_t label) {
  if (!file_) {
    pending_ = 0;
    return;
  }
  place(Kind::Data, size(), false);
  uint16_t address = labels_.find(label);
  const bool moves = late_ && labels_.is_code(label);
  if (!labels_.defined(label) || moves) {
    // Those not defined yet are limited as ever; with the code labels
    // that move the table holds more.
    if (!labels_.defined(label) && waiting_++ == kForwardReferences) fail(Message::TooManyForwardReferences);
    if (forward_count_ == kLateReferences) fail(Message::TooManyForwardReferences);
    // The position is taken before word() writes, so it is where the word starts, as copy expects.
    forward_[forward_count_++] = {size(), label};
  } else if (labels_.is_bss(label)) {
    if (bss_count_ == kBssReferences) fail(Message::TooManyBssReferences);
    bss_refs_[bss_count_++] = size();
  }
  word(address);
}

void DataSegment::str(const char* bytes, uint16_t n) {
  if (!file_) {
    pending_ = 0;
    return;
  }
  place(Kind::Data, size(), true);
  check(n);
  for (uint16_t i = 0; i < n; ++i) put(static_cast<uint8_t>(bytes[i]));
  for (uint32_t i = n; i < vcode::str_bytes(n); ++i) put(0);
}

void DataSegment::copy(io::Stream& file, io::Stream& out) const {
  auto next = [&file]() -> uint8_t {
    int c = file.readc();
    if (c < 0) fail(Message::FileReadError);
    return static_cast<uint8_t>(c);
  };
  auto put = [&out](uint8_t b) {
    if (out.writec(b) < 0) fail(Message::FileWriteError);
  };
  // Both lists are in ascending order of position, as the data was written.
  int b = 0, f = 0;
  for (uint32_t at = 0; at < position_;) {
    // ref puts a position in one list at most, so a word never needs both corrections.
    bool bss = b < bss_count_ && bss_refs_[b] == at;
    bool forward = f < forward_count_ && forward_[f].position == at;
    if (!bss && !forward) {
      put(next());
      ++at;
      continue;
    }
    uint16_t w = next();
    w = static_cast<uint16_t>(w | next() << 8);
    if (bss) {
      // The word holds an address within the BSS, which lies behind the data: 0x0010 with 0x0200
      // bytes of data becomes 0x0210.
      w = static_cast<uint16_t>(w + position_);
      ++b;
    } else {
      w = labels_.find(forward_[f].label);
      ++f;
    }
    put(static_cast<uint8_t>(w));
    put(static_cast<uint8_t>(w >> 8));
    at += 2;
  }
}

}  // namespace vek::codegen
