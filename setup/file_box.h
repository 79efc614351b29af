// The file box: a directory pane and a file pane side by side, with the
// current path under them; the user walks the directory tree and picks a
// file.
#pragma once

#include <cstddef>

#include "setup/screen.h"
#include "runtime/system/system.h"

namespace vek::setup {

inline constexpr size_t kFileBoxResult = 256;

// Lets the user choose a file, starting in directory `dir`; only files whose
// names end in `suffix` are listed (all files for an empty suffix). Returns
// result, holding the chosen file's full path, or nullptr when nothing was
// chosen. A negative col or row centres the box. The current directory is
// the same afterwards.
const char* file_box(Screen& screen, system::System& sys, int col, int row, int width, int height,
                     const Colors& colors, Frame frame, const char* title, const char* dir,
                     const char* suffix, char (&result)[kFileBoxResult]);

}  // namespace vek::setup
