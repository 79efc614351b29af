/*
 * Reads file dates as bytes that run from the century down to the seconds field, so that comparing
 * them in order compares the times. A missing file is all zeros and makes newer() true on either
 * side.
 */
#include "make/dates.h"

#include "runtime/core/core.h"
#include "runtime/system/system.h"
#include "runtime/classlib/vstring.h"

namespace vek::make {

namespace {
constexpr int kCompared = 7;  // the last byte is always 0
}

void read_date(const char* path, uint8_t date[8]) {
  uint16_t status[system::kStatusWords];
  if (system::System::stat(path, status) < 0) {
    core::memfill(date, 0, 8);
    return;
  }
  // Words 9 to 12 hold the date bytes in memory order, low byte first.
  for (int i = 0; i < 4; ++i) {
    // Split by value, not by copying memory, so the host's byte order does not matter: 0x0614
    // gives 0x14, then 0x06.
    date[2 * i] = static_cast<uint8_t>(status[9 + i] & 0xFF);
    date[2 * i + 1] = static_cast<uint8_t>(status[9 + i] >> 8);
  }
}

bool nonexistent(const uint8_t date[8]) {
  for (int i = 0; i < 8; ++i)
    if (date[i]) return false;
  return true;
}

// Equal dates do not count as newer.
bool newer(const uint8_t dependency[8], const uint8_t target[8]) {
  return nonexistent(dependency) || nonexistent(target) || core::memcomp(dependency, target, kCompared) > 0;
}

const char* date_text(const uint8_t date[8], char* buf) {
  if (nonexistent(date)) return "NONEXISTANT";
  return str::nformat(buf, 20, "%2:0D%2:0D-%2:0D-%2:0D %2:0D:%2:0D.%2:0D",
                      {date[0], date[1], date[2], date[3], date[4], date[5], date[6]});
}

}  // namespace vek::make
