/*
 * Puts one set of calls over POSIX and the directory table and folds their failures into −1. Only
 * the directory slots belong to a System object; the static calls act on the state of the whole
 * process, such as its current directory, descriptors and children. Starting a program is the
 * exception to −1: a failed start gives 255, because the low byte otherwise carries an exit code.
 */
#include "runtime/system/system.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::system {

namespace {

constexpr int kNotStarted = 255;

int result(int r) { return r == 0 ? 0 : kError; }

[[noreturn]] void not_implemented(std::string_view message) {
  core::write(1, message.data(), message.size());
  core::write(1, core::kNewline.data(), core::kNewline.size());
  std::exit(kNotStarted);
}

}  // namespace

int System::init() {
  dirs_.reset();
  return 0;
}

int System::closedir(int handle) {
  if (handle < 0 || handle >= dirs_.slots()) return kError;
  // The result is dropped on purpose: a search read to its end has already freed its slot, and
  // closing it again still counts as success.
  dirs_.close(handle);
  return 0;
}

int System::chdir(const char* path) { return result(::chdir(path)); }

// The umask of the process still takes bits away from 0777.
int System::mkdir(const char* path) { return result(::mkdir(path, 0777)); }

int System::rmdir(const char* path) { return result(::rmdir(path)); }

long System::getdir(char* buf, long size) {
  if (size < kDirectoryMin) return kError;
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) return kError;
  size_t n = std::strlen(path);
  // n leaves out the NUL, so n equal to size does not fit: 65 bytes hold a path of at most 64.
  if (n >= static_cast<unsigned long>(size)) return kError;
  std::memcpy(buf, path, n + 1);
  return static_cast<long>(n);
}

int System::dup(int fd) {
  int copy = ::dup(fd);
  return copy < 0 ? kError : copy;
}

int System::dup2(int fd, int fd2) { return ::dup2(fd, fd2) < 0 ? kError : fd2; }

int System::stat_record(const char* path, uint8_t record[kRecordBytes]) {
  FileStatus s;
  if (!file_status(path, &s)) return kError;
  pack_record(s, record);
  return 0;
}

int System::stat(const char* path, uint16_t vec[kStatusWords]) {
  uint8_t record[kRecordBytes];
  int r = stat_record(path, record);
  // On failure vec keeps what the caller had in it.
  if (r == 0) record_words(record, vec);
  return r;
}

int System::spawn(const char* path, const char* const* args, int mode) {
  if (mode == 0) return kError;
  Outcome o = run_program(path, args);
  return o.started ? o.status : kNotStarted;
}

int System::time(uint8_t buf[kTimeBytes]) {
  timespec now{};
  // One reading supplies both the seconds and the hundredths, so they belong to the same moment.
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  int year = t.tm_year + 1900;
  // Ten million nanoseconds make a hundredth: 987654321 gives 98.
  const int fields[kTimeBytes] = {
      year / 100, year % 100, t.tm_mon + 1, t.tm_mday,
      t.tm_hour,  t.tm_min,   t.tm_sec,     static_cast<int>(now.tv_nsec / 10000000)};
  for (int i = 0; i < kTimeBytes; ++i) buf[i] = static_cast<uint8_t>(fields[i]);
  return 0;
}

int System::kill(int, int) { return kError; }
int System::pipe(int*) { return kError; }
int System::wait(int*) { return kError; }

void System::fork() { not_implemented("SYSTEM.FORK: not implemented"); }
void System::rdchk(int) { not_implemented("SYSTEM.RDCHK: not implemented"); }

}  // namespace vek::system
