/*
 * Converts plain calendar numbers to time_t through std::tm, to set a file's time and to check
 * record bytes.
 */
#include "runtime/system/test/file_times.h"

#include <sys/time.h>

#include <gtest/gtest.h>

namespace vek::system_test {

void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // −1 lets mktime find out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  std::time_t when = mktime(&t);
  timeval times[2] = {{when, 0}, {when, 0}};
  EXPECT_EQ(utimes(path.c_str(), times), 0) << path;
}

std::time_t time_of(const uint8_t b[7], bool utc) {
  std::tm t{};
  // Century 20 and year 23 give 2023 − 1900 = 123.
  t.tm_year = b[0] * 100 + b[1] - 1900;
  t.tm_mon = b[2] - 1;
  t.tm_mday = b[3];
  t.tm_hour = b[4];
  t.tm_min = b[5];
  t.tm_sec = b[6];
  t.tm_isdst = -1;
  return utc ? timegm(&t) : mktime(&t);
}

}  // namespace vek::system_test
