// Checksum list lines: the state as sixteen upper-case hexadecimal digits
// (its highest byte first), the block and last-block counts as four digits
// each, the file name, LF.
#pragma once

#include <cstddef>

#include "checksum/digest.h"
#include "checksum/lines.h"

namespace vek::checksum {

// Room for the longest line the tool writes: a name from one input line.
inline constexpr size_t kListLineMax = 16 + 1 + 4 + 1 + 4 + 1 + kLineMax + 1;

struct Entry {
  Sum sum;
  char name[kLineMax + 1];
};

// The list line of a file, into buf of kListLineMax + 1 bytes; its length.
size_t list_line(char* buf, const Sum& sum, const char* name);
// The state alone and LF, as a digest of standard input; its length.
size_t digest_line(char* buf, uint64_t state);

// False when the line is no entry.
bool scan_entry(const char* line, Entry& entry);

}  // namespace vek::checksum
