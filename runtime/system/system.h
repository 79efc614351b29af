// The System library of the tools: directories, handles, file status,
// running programs and the clock, with the results a VEK program gets from
// its System class. Every failure is −1.
#pragma once

#include <cstdint>

#include "runtime/system/directories.h"
#include "runtime/system/spawn.h"
#include "runtime/system/status.h"

namespace vek::system {

inline constexpr int kError = -1;

class System {
 public:
  static constexpr int kSlots = 32;          // open directories
  static constexpr long kDirectoryMin = 65;  // the smallest buffer getdir fills
  static constexpr int kTimeBytes = 8;

  // All slots are free from the start; init frees them again.
  System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  int init();
  int fini() { return 0; }

  // Directories. A handle is a slot number, 0 to 31.
  int opendir(const char* path) { return dirs_.open(path); }
  // The next name, at most size − 1 bytes and a NUL; after the last one
  // the handle is closed and further reads give −1.
  long readdir(int handle, char* buf, long size) { return dirs_.read(handle, buf, size); }
  // 0, also for a handle already closed; −1 for a number that is no handle.
  int closedir(int handle);

  static int chdir(const char* path);
  static int mkdir(const char* path);
  static int rmdir(const char* path);
  // The current directory as a "/" path and its length; −1 for a size
  // below 65 or a path that does not fit (nothing is stored then).
  static long getdir(char* buf, long size);

  static int dup(int fd);
  // fd2 becomes a copy of fd; −1 on failure.
  static int dup2(int fd, int fd2);

  // The packed 26-byte status record (see status.h); 0, or −1 when the
  // file does not exist.
  static int stat_record(const char* path, uint8_t record[kRecordBytes]);
  // The record as 13 words: words 0 to 8 its fields, words 9 to 12 its
  // date bytes as they lie in memory. Returns what stat_record returns.
  static int stat(const char* path, uint16_t vec[kStatusWords]);

  // Runs path with the arguments args (ended by a null pointer, argument 0
  // not included) and waits for it. Mode 0 (not waiting) gives −1 at once.
  // The result is the exit code in the low byte and the kind of end in the
  // high byte (0 exit, 1 signal), or 255 when the program cannot be run.
  static int spawn(const char* path, const char* const* args, int mode);

  // Local date and time: century, year in the century, month, day, hour,
  // minute, second, hundredths. Returns 0.
  static int time(uint8_t buf[kTimeBytes]);

  // Not available on this host.
  static int kill(int pid, int signal);
  static int pipe(int vec[2]);
  static int wait(int* status);
  // Write "SYSTEM.FORK: not implemented" (or RDCHK) and CR LF to standard
  // output and end the program with status 255.
  [[noreturn]] static void fork();
  [[noreturn]] static void rdchk(int fd);

 private:
  Directories dirs_{kSlots};
};

}  // namespace vek::system
