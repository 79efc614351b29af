/*
 * Walks directories one entry ahead of the caller: opening loads the first name, and each read
 * hands out the loaded name and fetches the next. A non-null dir is the only mark of a slot in
 * use, so whatever closes the stream must also null it.
 */
#include "runtime/system/directories.h"

#include <algorithm>
#include <cstring>

namespace vek::system {

Directories::Directories(int slots) : count_(std::clamp(slots, 0, kMaxSlots)) {}

void Directories::reset() {
  for (int i = 0; i < count_; ++i) close(i);
}

int Directories::open(const char* path) {
  int i = 0;
  while (i < count_ && slot_[i].dir) ++i;
  if (i == count_) return -1;
  Slot& s = slot_[i];
  s.dir = ::opendir(path);
  if (!s.dir) return -1;
  advance(s);
  return s.dir ? i : -1;
}

long Directories::read(int slot, char* buf, long size) {
  if (!in_use(slot) || size < 1) return -1;
  Slot& s = slot_[slot];
  // One byte is kept for the NUL: size 5 cuts LONGNAME.DAT to LONG.
  size_t n = std::min(s.len, static_cast<size_t>(size - 1));
  std::memcpy(buf, s.name, n);
  buf[n] = '\0';
  advance(s);
  return static_cast<long>(n);
}

bool Directories::close(int slot) {
  if (!in_use(slot)) return false;
  ::closedir(slot_[slot].dir);
  slot_[slot].dir = nullptr;
  return true;
}

void Directories::advance(Slot& s) {
  // A read error ends the search like the end of the directory.
  const dirent* e = ::readdir(s.dir);
  if (!e) {
    ::closedir(s.dir);
    s.dir = nullptr;
    return;
  }
  // name is stored without a NUL; len alone bounds it.
  s.len = std::min(std::strlen(e->d_name), kNameMax);
  std::memcpy(s.name, e->d_name, s.len);
}

}  // namespace vek::system
