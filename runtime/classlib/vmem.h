// The mem class: variable-sized blocks from a pool of 16-bit words that the
// caller supplies. Each block starts with a one-word header (its size in
// words, header included, with 0x8000 set while it is free); a header of 0
// is the last word of the pool. Allocation is first fit from the rover with
// one wrap-around; a release merges the block with its free neighbours.
// Because the bookkeeping is the same as the VEK class's, a tool runs out
// of memory exactly where the VEK tool does.
//
//   uint16_t heap[8192];            // 16384 bytes
//   mem::Pool pool(heap, sizeof heap);
//   auto* node = pool.alloc_as<Node>(sizeof(Node));
//   if (!node) error("out of memory");
//
// Usable space is aligned to 2 bytes only, so records kept in a pool hold
// 16-bit fields and link each other by offset() rather than by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace vek::mem {

inline constexpr uint16_t kFree = 0x8000;

class Pool {
 public:
  Pool() = default;
  Pool(uint16_t* storage, uint16_t bytes) { init(storage, bytes); }

  // One free block over all whole words but the last, which ends the pool.
  // Returns 0.
  int init(uint16_t* storage, uint16_t bytes);

  // The usable space of a block of at least `bytes` bytes, or nullptr when
  // no block fits.
  void* alloc(uint16_t bytes);
  // The same as a T (constructed by default initialisation); bytes must
  // cover T, and may be more for text that follows it.
  template <class T>
  T* alloc_as(uint16_t bytes = sizeof(T)) {
    static_assert(alignof(T) <= alignof(uint16_t), "pool space is aligned to words only");
    static_assert(std::is_trivially_destructible_v<T>);
    if (bytes < sizeof(T)) return nullptr;
    void* p = alloc(bytes);
    return p ? ::new (p) T : nullptr;
  }
  // Releases a block that alloc handed out. Any other address, or one
  // released already, writes "MEMORY: bad block in mem.free()" and CR LF on
  // standard error and ends the program with exit code 255.
  int free(const void* p);

  // Words a request of `bytes` bytes takes from the pool, header included
  // (a request of 0 bytes still takes one).
  static constexpr uint16_t words_for(uint16_t bytes) {
    return static_cast<uint16_t>((bytes + 1u) / 2u + 1u);
  }
  static constexpr unsigned bytes_for(uint16_t bytes) { return 2u * words_for(bytes); }

  // A 16-bit handle for usable space (its word index; never 0) and back, so
  // that records in the pool can link each other as in the VEK tools.
  uint16_t offset(const void* p) const {
    return p ? static_cast<uint16_t>(static_cast<const uint16_t*>(p) - pool_) : 0;
  }
  void* at(uint16_t offset) const { return offset ? pool_ + offset : nullptr; }

  uint16_t rover() const { return rover_; }

 private:
  [[noreturn]] static void bad_block();

  uint16_t* pool_ = nullptr;
  uint16_t words_ = 0;
  uint16_t rover_ = 0;
};

}  // namespace vek::mem
