// The checksum itself: against the block-by-block way, in pieces of any
// size, and on a handle that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "checksum/digest.h"
#include "tests/harness/harness.h"
#include "checksum/test/reference.h"

namespace {

using namespace vek::checksum;
using vek::checksum::test::reference_sum;
using vek::checksum::test::sample;

Sum sum_in_pieces(const std::string& data, size_t piece) {
  Digest d;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  for (size_t at = 0; at < data.size(); at += piece) d.add(p + at, std::min(piece, data.size() - at));
  return d.sum();
}

void expect_same(const Sum& got, const Sum& want, const std::string& what) {
  EXPECT_EQ(got.state, want.state) << what;
  EXPECT_EQ(got.blocks, want.blocks) << what;
  EXPECT_EQ(got.last, want.last) << what;
}

TEST(Checksum, SmallFilesWorkedByHand) {
  struct Case {
    std::string data;
    uint64_t state;
  } cases[] = {
      {"", 0},
      // 1, then 511 zero bytes: a turn right by 511, i.e. left by one.
      {"\x01", 0x2},
      {"\x80", 0x100},
      // 0xFF turned to 0x800000000000007F plus 0xFF carries into byte 1;
      // the fill turns the top bit round to bit 1.
      {"\xFF\xFF", 0x5FA},
  };
  for (const Case& c : cases) {
    Sum s = sum_in_pieces(c.data, 512);
    EXPECT_EQ(s.state, c.state) << vek::test::escaped(c.data);
    EXPECT_EQ(s.blocks, 1);
    EXPECT_EQ(s.last, c.data.size());
  }
}

TEST(Checksum, AgreesWithBlockByBlockInPiecesOfAnySize) {
  for (size_t size : {0, 1, 7, 8, 9, 100, 511, 512, 513, 1023, 1024, 1025, 4096 * 3 + 5, 70000}) {
    const std::string data = sample(size, static_cast<unsigned>(size));
    const Sum want = reference_sum(data);
    for (size_t piece : {1, 3, 8, 512, 4096, 1 << 17})
      expect_same(sum_in_pieces(data, piece), want,
                  "size " + std::to_string(size) + " in pieces of " + std::to_string(piece));
  }
}

TEST(Checksum, BlockCountKeepsSixteenBits) {
  // 65536 blocks of zeros and 3 bytes: the count wraps round like its four
  // listed digits.
  const std::string data(size_t{65536} * 512 + 3, '\0');
  Sum s = sum_in_pieces(data, 1 << 17);
  EXPECT_EQ(s.blocks, 1);
  EXPECT_EQ(s.last, 3);
}

TEST(Checksum, HandleReadsToItsEndOrFails) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const std::string data = sample(3000);
  // The first read gets 300 bytes, short of a block but not the end.
  std::thread writer([&] {
    EXPECT_EQ(write(p[1], data.data(), 300), 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(p[1], data.data() + 300, 2700), 2700);
    close(p[1]);
  });
  std::vector<unsigned char> buffer(4096);
  Sum s;
  EXPECT_TRUE(digest(p[0], buffer.data(), buffer.size(), s));
  writer.join();
  expect_same(s, reference_sum(data), "through a pipe");
  close(p[0]);

  ASSERT_EQ(pipe(p), 0);
  EXPECT_FALSE(digest(p[1], buffer.data(), buffer.size(), s)) << "the writing end cannot be read";
  close(p[0]);
  close(p[1]);
}

}  // namespace
