// Class directory files: "CDIR", an entry count, 8-byte entries (name
// field, value, size, flags), then the NUL-terminated names.
#pragma once

#include <optional>
#include <string>

#include "compiler/diagnostics.h"
#include "compiler/symbols.h"

namespace vek::compiler {

// Adds the entries of the file to the class cache. False, without a
// message, when the file cannot be opened or is no regular file; a corrupt
// file is fatal. With `image`, the file's bytes are kept there.
bool read_class_directory(Symbols& sym, Diagnostics& diag, const char* path,
                          std::optional<std::string>* image = nullptr);

// Rewrites the cached methods as external ones and writes the public
// classes of the cache to CLASSDIR, replacing it whole; nothing is written
// (and an old CLASSDIR stays) when no public class is known. The update
// holds CLASSDIR's lock: when another run has changed the file since this
// one read it (`start`, as read_class_directory kept it), the classes of
// this run are merged into the file as it is now.
void write_class_directory(Symbols& sym, Diagnostics& diag, const std::optional<std::string>& start);

}  // namespace vek::compiler
