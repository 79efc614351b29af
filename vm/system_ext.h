// The System extension: directories, handles, file status, running
// programs and the clock, for Vcode programs.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/system/directories.h"
#include "vm/extension.h"

namespace vek::vm {

struct SystemState {
  static constexpr int kSlots = 64;
  system::Directories dirs{kSlots};
};

std::span<const Entry> system_procedures();

inline constexpr int kTimeBytes = 8;

// The time record of t seconds since the start of 1970 (UTC): century,
// year in the century, month, day, hour, minute, second, 0. Every year
// divisible by 4 counts as a leap year.
void time_record(int64_t t, uint8_t record[kTimeBytes]);

}  // namespace vek::vm
