// File dates: the eight bytes of the System file status (century, year,
// month, day, hour, minute, seconds field, 0); all zero for a file that
// does not exist.
#pragma once

#include <cstdint>

namespace vek::make {

void read_date(const char* path, uint8_t date[8]);
bool nonexistent(const uint8_t date[8]);
// Whether a dependency of that date makes the target out of date.
bool newer(const uint8_t dependency[8], const uint8_t target[8]);
// "NONEXISTANT", or the date as "20240506-12:30.15"-like text, into a
// buffer of at least 20 bytes.
const char* date_text(const uint8_t date[8], char* buf);

}  // namespace vek::make
