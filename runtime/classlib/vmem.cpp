#include "runtime/classlib/vmem.h"

#include <unistd.h>

#include "runtime/core/core.h"

namespace vek::mem {

namespace {
constexpr char kBadBlock[] = "MEMORY: bad block in mem.free()\r\n";
constexpr uint16_t size_of(uint16_t header) { return header & ~kFree; }
}  // namespace

void Pool::bad_block() {
  core::write(2, kBadBlock, sizeof kBadBlock - 1);
  _exit(255);
}

int Pool::init(uint16_t* storage, uint16_t bytes) {
  pool_ = storage;
  words_ = bytes / 2;
  rover_ = 0;
  if (words_) {
    pool_[0] = static_cast<uint16_t>((words_ - 1) | kFree);
    pool_[words_ - 1] = 0;
  }
  return 0;
}

void* Pool::alloc(uint16_t bytes) {
  if (!words_) return nullptr;
  const unsigned n = words_for(bytes);
  uint16_t i = rover_;
  for (;;) {
    uint16_t h = pool_[i];
    if (h == 0) {
      if (rover_ == 0) return nullptr;  // searched from the front already
      rover_ = i = 0;
      continue;
    }
    if (h & kFree) {
      unsigned s = size_of(h);
      if (s >= n) {
        rover_ = i;
        pool_[i] = static_cast<uint16_t>(n);
        // The rest may be a free block of its header only.
        if (s > n) pool_[i + n] = static_cast<uint16_t>((s - n) | kFree);
        return pool_ + i + 1;
      }
    }
    i = static_cast<uint16_t>(i + size_of(h));
  }
}

int Pool::free(const void* p) {
  // Only the start of usable space that alloc handed out is accepted.
  auto a = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(pool_);
  if (!pool_ || a < base + 2 || a >= base + 2u * words_ || (a - base) % 2) bad_block();
  const auto header = static_cast<uint16_t>((a - base) / 2 - 1);

  // Walk up to the block, noting where its run of free predecessors starts
  // and the lowest free block, where the next search will begin.
  int first = -1, lowest = -1;
  uint16_t i = 0;
  for (;;) {
    uint16_t h = pool_[i];
    if (h == 0 || i > header) bad_block();
    if (i == header) break;
    if (h & kFree) {
      if (first < 0) first = i;
      if (lowest < 0) lowest = i;
    } else {
      first = -1;
    }
    i = static_cast<uint16_t>(i + size_of(h));
  }
  uint16_t h = pool_[header];
  if (h & kFree) bad_block();
  pool_[header] = static_cast<uint16_t>(h | kFree);
  if (first < 0) first = header;
  if (lowest < 0) lowest = header;
  if (lowest < rover_) rover_ = static_cast<uint16_t>(lowest);

  // Absorb the free blocks that follow.
  unsigned next = header + size_of(h);
  while (pool_[next] & kFree) next += size_of(pool_[next]);
  pool_[first] = static_cast<uint16_t>((next - static_cast<unsigned>(first)) | kFree);
  return 0;
}

}  // namespace vek::mem
