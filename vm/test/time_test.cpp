// The time record of the System extension, broken down by its own rules:
// whole years from 1970, every fourth one a leap year, then months.
#include <gtest/gtest.h>

#include <vector>

#include "vm/system_ext.h"

namespace {

TEST(TimeRecord, YearsMonthsAndTheTimeOfDay) {
  const struct {
    int64_t t;
    std::vector<int> record;
  } cases[] = {
      {0, {19, 70, 1, 1, 0, 0, 0, 0}},
      {86399, {19, 70, 1, 1, 23, 59, 59, 0}},
      {68169600, {19, 72, 2, 29, 0, 0, 0, 0}},  // the first leap day
      {951868799, {20, 0, 2, 29, 23, 59, 59, 0}},
      {978307199, {20, 0, 12, 31, 23, 59, 59, 0}},  // 366 days in 2000
      {1700000000, {20, 23, 11, 14, 22, 13, 20, 0}},
      {4107542400, {21, 0, 2, 29, 0, 0, 0, 0}},  // 2100 counts as a leap year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    uint8_t r[vek::vm::kTimeBytes];
    vek::vm::time_record(c.t, r);
    EXPECT_EQ(std::vector<int>(r, r + 8), c.record);
  }
}

}  // namespace
