// The reference numbers of the current module and what they stand for in
// the program: a label or interface ID, or kUnresolved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vek::linker {

template <size_t Pairs>
class LinkMap {
 public:
  static constexpr int32_t kUnresolved = -1;

  void clear() { count_ = 0; }
  // false when the map is full.
  bool add(uint16_t number, int32_t target) {
    if (count_ == Pairs) return false;
    pairs_[count_++] = {number, target};
    return true;
  }
  // The target of the first pair for number, or nullptr.
  const int32_t* find(uint16_t number) const {
    for (size_t i = 0; i < count_; ++i)
      if (pairs_[i].number == number) return &pairs_[i].target;
    return nullptr;
  }

 private:
  struct Pair {
    uint16_t number;
    int32_t target;
  };
  std::array<Pair, Pairs> pairs_;
  size_t count_ = 0;
};

}  // namespace vek::linker
