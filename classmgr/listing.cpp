/*
 * Prints a loaded directory as text, one line per entry in file order, and nothing for an empty
 * one.
 */
#include "classmgr/listing.h"

#include "runtime/core/core.h"

namespace vek::classmgr {

void list(const Directory& d, io::Stream& out) {
  for (size_t i = 0; i < d.size(); ++i) {
    const Entry e = d.entry(i);
    out.writef("%6D%6D %S\t", {e.size, e.value, d.name(i)});
    write_flags(out, e.flags);
    out.write(core::kNewline);
  }
}

}  // namespace vek::classmgr
