#include <gtest/gtest.h>

#include <cstring>

#include "runtime/classlib/vmem.h"

using namespace vek;
using mem::kFree;
using mem::Pool;

namespace {

TEST(Mem, FreshPoolAndExactFit) {
  uint16_t heap[50];
  Pool pool(heap, 100);
  EXPECT_EQ(heap[0], 49 | kFree);
  EXPECT_EQ(heap[49], 0);
  void* p = pool.alloc(96);
  EXPECT_EQ(p, heap + 1);
  EXPECT_EQ(heap[0], 49);
  EXPECT_EQ(pool.alloc(1), nullptr);
  EXPECT_EQ(pool.alloc(0), nullptr);
  EXPECT_EQ(pool.free(p), 0);
  EXPECT_EQ(heap[0], 49 | kFree);
  EXPECT_EQ(pool.alloc(97), nullptr);  // 50 words with the header
}

TEST(Mem, RequestSizesInWords) {
  uint16_t heap[50];
  Pool pool(heap, 101);  // the odd byte is no word
  EXPECT_EQ(heap[49], 0);
  EXPECT_EQ(pool.alloc(3), heap + 1);
  EXPECT_EQ(heap[0], 3);
  EXPECT_EQ(pool.alloc(0), heap + 4);
  EXPECT_EQ(heap[3], 1);
  EXPECT_EQ(pool.alloc(4), heap + 5);
  EXPECT_EQ(heap[4], 3);
  EXPECT_EQ(heap[7], (49 - 7) | kFree);
  // Leaving a free block of its header only.
  EXPECT_EQ(pool.alloc(2 * 40), heap + 8);
  EXPECT_EQ(heap[48], 1 | kFree);
  // A request of 0 bytes fits it: usable space of no words.
  EXPECT_EQ(pool.alloc(0), heap + 49);
  EXPECT_EQ(heap[48], 1);
  EXPECT_EQ(pool.alloc(0), nullptr);

  static_assert(Pool::words_for(0) == 1 && Pool::words_for(3) == 3 && Pool::words_for(4) == 3);
  static_assert(Pool::bytes_for(3) == 6 && Pool::words_for(65535) == 32769);
}

TEST(Mem, ReleaseMergesWithBothNeighbours) {
  for (int order = 0; order < 6; ++order) {
    uint16_t heap[50];
    Pool pool(heap, 100);
    void* b[3] = {pool.alloc(10), pool.alloc(10), pool.alloc(10)};
    static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k : kOrders[order]) pool.free(b[k]);
    // One free block over the whole pool again, and the search starts at 0.
    EXPECT_EQ(heap[0], 49 | kFree) << order;
    EXPECT_EQ(pool.rover(), 0) << order;
    EXPECT_EQ(pool.alloc(96), heap + 1) << order;
  }
}

TEST(Mem, FirstFitFromTheRoverWrapsOnce) {
  uint16_t heap[50];
  Pool pool(heap, 100);
  void* a = pool.alloc(18);  // 10 words at 0
  pool.alloc(18);            // at 10
  pool.alloc(18);            // at 20; 19 free words from 30 on
  pool.free(a);
  EXPECT_EQ(pool.rover(), 0);
  EXPECT_EQ(pool.alloc(8), heap + 1);  // 5 words at 0, leaving 5 free at 5
  EXPECT_EQ(heap[5], 5 | kFree);
  EXPECT_EQ(pool.alloc(28), heap + 31);  // 15 words: passes the small hole
  EXPECT_EQ(pool.rover(), 30);
  EXPECT_EQ(heap[45], 4 | kFree);
  // 5 words: nothing fits behind the rover, so the search wraps to the hole.
  EXPECT_EQ(pool.alloc(8), heap + 6);
  EXPECT_EQ(pool.rover(), 5);
  EXPECT_EQ(pool.alloc(8), nullptr);  // the 4-word rest is all there is
  EXPECT_EQ(pool.alloc(6), heap + 46);
}

TEST(Mem, ReleaseMovesTheRoverBackToTheLowestFreeBlock) {
  uint16_t heap[50];
  Pool pool(heap, 100);
  void* a = pool.alloc(2);
  void* b = pool.alloc(2);
  void* c = pool.alloc(2);
  EXPECT_EQ(pool.rover(), 4);
  pool.free(a);
  EXPECT_EQ(pool.rover(), 0);
  EXPECT_EQ(pool.alloc(2), a);
  EXPECT_EQ(pool.rover(), 0);
  pool.free(c);  // merges with the rest; the rover stays in front
  EXPECT_EQ(pool.rover(), 0);
  EXPECT_EQ(heap[4], 45 | kFree);
  pool.free(b);
  EXPECT_EQ(heap[2], 47 | kFree);
}

TEST(Mem, AReleasedHeaderCarriesTheFlagInsideTheMergedBlock) {
  uint16_t heap[50];
  Pool pool(heap, 100);
  void* a = pool.alloc(2);  // 2 words at 0, 2, 4
  void* b = pool.alloc(2);
  void* c = pool.alloc(2);
  pool.free(a);
  pool.free(b);  // merged into the block at 0
  EXPECT_EQ(heap[0], 4 | kFree);
  EXPECT_EQ(heap[2], 2 | kFree);
  pool.free(c);  // merged with both sides
  EXPECT_EQ(heap[0], 49 | kFree);
  EXPECT_EQ(heap[4], 2 | kFree);
}

struct Rec {
  uint16_t next;
  char name[6];
};

TEST(Mem, TypedSpaceAndOffsets) {
  uint16_t heap[32];
  Pool pool(heap, sizeof heap);
  Rec* r = pool.alloc_as<Rec>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(heap[0], Pool::words_for(sizeof(Rec)));
  Rec* s = pool.alloc_as<Rec>(sizeof(Rec) + 10);
  ASSERT_NE(s, nullptr);
  r->next = pool.offset(s);
  EXPECT_EQ(pool.at(r->next), s);
  EXPECT_EQ(pool.offset(nullptr), 0);
  EXPECT_EQ(pool.at(0), nullptr);
  EXPECT_EQ(pool.alloc_as<Rec>(2), nullptr);  // too small for the record

  Pool empty(heap, 1);
  EXPECT_EQ(empty.alloc(0), nullptr);
  Pool marker_only(heap, 2);
  EXPECT_EQ(marker_only.alloc(0), nullptr);
}

TEST(MemDeathTest, BadReleasesEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint16_t other[4];
  struct {
    const char* what;
    int offset;  // in bytes from the start of the pool, or -1 for `other`
  } cases[] = {
      {"twice", 2},          {"inside a block", 4}, {"at a header", 0}, {"odd address", 3},
      {"the free rest", 16}, {"end marker", 98},    {"beyond", 100},    {"outside", -1},
  };
  for (const auto& c : cases) {
    uint16_t heap[50];
    Pool pool(heap, 100);
    void* a = pool.alloc(6);  // 4 words at 0
    pool.alloc(4);            // 3 words at 4
    if (c.offset == 2) pool.free(a);
    const void* p = c.offset < 0 ? static_cast<void*>(other) : reinterpret_cast<char*>(heap) + c.offset;
    EXPECT_EXIT(pool.free(p), testing::ExitedWithCode(255), "^MEMORY: bad block in mem\\.free\\(\\)\r\n$")
        << c.what;
  }
  uint16_t heap[4];
  Pool pool(heap, 8);
  EXPECT_EXIT(pool.free(nullptr), testing::ExitedWithCode(255), "MEMORY: bad block") << "null";
}

}  // namespace
