// Files that a terminating signal must not leave behind. A signal handler
// cannot reach a run's state, so the live files are kept in a few fixed
// slots that it walks; a file is removed only while its path still names
// it.
#pragma once

#include <sys/types.h>

#include <string>

namespace vek::core::cleanup {

// Arms a slot for the file at path with that device and inode and, the
// first time, catches the terminating signals the process does not
// ignore. The slot, or −1 when none is free (the file is then left to the
// normal cleanup).
int arm(const std::string& path, dev_t dev, ino_t ino);
// The file is gone or kept: the handler leaves it alone.
void disarm(int slot);
// True when path names the file with that device and inode.
bool names(const char* path, dev_t dev, ino_t ino);

}  // namespace vek::core::cleanup
