// Directory searches in a fixed table of slots. A slot in use holds the
// entry that the next read returns, so a search is known to be over (and
// its slot is freed) as soon as its last entry has been read.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace vek::system {

class Directories {
 public:
  static constexpr int kMaxSlots = 64;
  static constexpr size_t kNameMax = 255;  // the longest name a directory entry holds

  explicit Directories(int slots);  // at most kMaxSlots
  ~Directories() { reset(); }
  Directories(const Directories&) = delete;
  Directories& operator=(const Directories&) = delete;

  int slots() const { return count_; }
  bool in_use(int slot) const { return slot >= 0 && slot < count_ && slot_[slot].dir; }

  // Ends every search and frees every slot.
  void reset();
  // Starts a search of every entry of path ("." and ".." included) in the
  // first free slot and returns the slot; −1 when no slot is free or the
  // directory cannot be read or has no entry.
  int open(const char* path);
  // Copies the waiting name into buf as a NUL-terminated string of at most
  // size − 1 bytes and moves on to the next entry; after the last one the
  // slot is free. Returns the bytes copied, or −1 for a slot not in use or
  // a size below 1 (nothing is read then).
  long read(int slot, char* buf, long size);
  // Ends the search of a slot in use; false when the slot is not in use.
  bool close(int slot);

 private:
  struct Slot {
    DIR* dir = nullptr;
    size_t len = 0;
    char name[kNameMax + 1];
  };
  // Takes the next entry of s into its name, or frees s at the end.
  static void advance(Slot& s);

  Slot slot_[kMaxSlots];
  int count_;
};

}  // namespace vek::system
