// Times for the tests of the System procedures: setting a file's
// modification time, and reading back the date bytes of a record.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vek::system_test {

// Sets the last modification of path to the local time given.
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second);

// The time of seven record bytes: century, year, month, day, hour,
// minute, second, taken as local time or as UTC.
std::time_t time_of(const uint8_t bytes[7], bool utc);

}  // namespace vek::system_test
