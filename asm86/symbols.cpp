/*
 * Stores symbols in a hash table with linear probing and keeps references to undefined symbols as
 * chains of imarks. intern enters a name, refer hangs an imark on it, and define stores the value,
 * patches the image at the waiting positions and frees the imarks. Until then the symbol's value
 * field is the head of its chain, so refer and define expect a symbol that is still undefined.
 */
#include "asm86/symbols.h"

#include <cstring>

namespace vek::asm86 {

Symbols::Symbols(Image& image, Diagnostics& diag) : image_(image), diag_(diag) {
  std::memset(buckets_, 0, sizeof buckets_);
  for (auto& m : imarks_) m.kind = kFree;
}

uint32_t Symbols::hash(std::string_view name) {
  uint32_t h = 2166136261u;
  // The cast keeps the hash the same whether char is signed or not.
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

std::string_view Symbols::name(int s) const {
  const uint8_t* p = names_ + table_[s].name;
  return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
}

int Symbols::find(std::string_view name) const {
  // The search stops at an empty bucket, and one always exists: at most 2048 symbols share 4096
  // buckets, and none is removed.
  for (uint32_t b = hash(name) % kBuckets;; b = (b + 1) % kBuckets) {
    if (!buckets_[b]) return -1;
    int s = buckets_[b] - 1;
    if (this->name(s) == name) return s;
  }
}

int Symbols::intern(std::string_view name) {
  uint32_t b = hash(name) % kBuckets;
  for (; buckets_[b]; b = (b + 1) % kBuckets)
    if (this->name(buckets_[b] - 1) == name) return buckets_[b] - 1;
  if (count_ == kSymbols) diag_.fatal(Msg::SymbolOverflow);
  if (names_used_ + 1 + static_cast<int>(name.size()) > kNameSpace) diag_.fatal(Msg::OutOfNameSpace);
  Symbol& sym = table_[count_];
  sym = Symbol{static_cast<uint16_t>(names_used_), kNone, 0, kUndefined};
  names_[names_used_] = static_cast<uint8_t>(name.size());
  std::memcpy(names_ + names_used_ + 1, name.data(), name.size());
  names_used_ += 1 + static_cast<int>(name.size());
  buckets_[b] = static_cast<uint16_t>(count_ + 1);
  last = count_;
  return count_++;
}

int Symbols::allocate_imark() {
  int start = cursor_;
  do {
    int i = cursor_;
    cursor_ = (cursor_ + 1) % kImarks;
    if (imarks_[i].kind == kFree) return i;
  } while (cursor_ != start);
  diag_.fatal(Msg::OutOfImarks);
}

void Symbols::refer(int s, Ref kind, uint16_t at, uint16_t addend) {
  int i = allocate_imark();
  // The new imark goes in front and points to the old head, so define patches the newest reference
  // first.
  imarks_[i] = Imark{static_cast<int16_t>(at), static_cast<int16_t>(kind),
                     static_cast<int16_t>(table_[s].value), addend};
  table_[s].value = static_cast<uint16_t>(i);
}

void Symbols::define(int s, uint16_t value, Segment segment, int line) {
  Symbol& sym = table_[s];
  // Saved first because the next line overwrites the chain head.
  uint16_t chain = sym.value;
  sym.value = value;
  sym.segment = static_cast<uint16_t>(segment);
  sym.flags &= static_cast<uint16_t>(~kUndefined);
  while (chain != kNone) {
    Imark& m = imarks_[chain];
    uint16_t at = static_cast<uint16_t>(m.position);
    uint16_t target = static_cast<uint16_t>(value + m.addend);
    switch (static_cast<Ref>(m.kind)) {
      case Ref::Absolute: image_.patch_word(at, target); break;
      // For a jmp x at 0 with x right behind it at 3, at is 1 and the addend -2, so 3 - 2 - 1
      // stores 0.
      case Ref::Relative: image_.patch_word(at, static_cast<uint16_t>(target - at)); break;
      case Ref::Short: {
        int d = static_cast<int16_t>(target - at);
        if (d < -128 || d > 127)
          diag_.report(Msg::ShortOutOfRange, {}, line);
        else
          image_.patch_byte(at, static_cast<uint8_t>(d));
        break;
      }
    }
    chain = static_cast<uint16_t>(m.next);
    m.kind = kFree;
  }
}

}  // namespace vek::asm86
