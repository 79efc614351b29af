// Class directory files: "CDIR", an entry count, 8-byte entries (name
// field, value, size, flags), then the NUL-terminated names.
#pragma once

#include "compiler/diagnostics.h"
#include "compiler/symbols.h"

namespace vek::compiler {

// Adds the entries of the file to the class cache. False, without a
// message, when the file cannot be opened; a corrupt file is fatal.
bool read_class_directory(Symbols& sym, Diagnostics& diag, const char* path);

// Rewrites the cached methods as external ones and writes the public
// classes of the cache to CLASSDIR, replacing it whole; nothing is written
// (and an old CLASSDIR stays) when no public class is known.
void write_class_directory(Symbols& sym, Diagnostics& diag);

}  // namespace vek::compiler
