/*
 * Reduces the result of stat to a FileStatus, packs that into a byte record and unpacks the record
 * into words. The word form is built from the bytes alone, so a change to the layout in
 * pack_record needs the same change in record_words.
 */
#include "runtime/system/status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <vector>

namespace vek::system {

namespace {

bool in_group(gid_t gid) {
  // POSIX leaves open whether getgroups lists the effective group, so it is compared on its own.
  if (gid == getegid()) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  n = getgroups(n, groups.data());
  // If the second call fails, n is −1 and the loop does not run.
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// The read and write bits of the permission class the process falls in.
void permissions(const struct stat& st, bool* readable, bool* writable) {
  // Exactly one class decides: an owner without the read bit gets false even when others may read.
  mode_t r = S_IROTH, w = S_IWOTH;
  if (st.st_uid == geteuid())
    r = S_IRUSR, w = S_IWUSR;
  else if (in_group(st.st_gid))
    r = S_IRGRP, w = S_IWGRP;
  *readable = st.st_mode & r;
  *writable = st.st_mode & w;
}

void put_word(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

}  // namespace

bool file_status(const char* path, FileStatus* s) {
  struct stat st;
  if (::stat(path, &st) != 0) return false;
  s->device = static_cast<uint32_t>(st.st_dev);
  s->inode = static_cast<uint32_t>(st.st_ino);
  s->links = static_cast<uint32_t>(st.st_nlink);
  s->owner = st.st_uid;
  s->group = st.st_gid;
  s->special = static_cast<uint32_t>(st.st_rdev);
  permissions(st, &s->readable, &s->writable);
  s->directory = S_ISDIR(st.st_mode);
  s->size = static_cast<uint64_t>(st.st_size);
  // The fields above are already stored here, so a false result does not promise an untouched s.
  std::tm t{};
  if (!localtime_r(&st.st_mtime, &t)) return false;
  s->year = t.tm_year + 1900;
  s->month = t.tm_mon + 1;
  s->day = t.tm_mday;
  s->hour = t.tm_hour;
  s->minute = t.tm_min;
  s->second = t.tm_sec;
  return true;
}

void pack_record(const FileStatus& s, uint8_t r[kRecordBytes]) {
  uint16_t mode = (s.readable ? kModeReadable : 0) | (s.writable ? kModeWritable : 0) |
                  (s.directory ? kModeDirectory : 0);
  put_word(r + 0, 0);
  put_word(r + 2, 0);
  put_word(r + 4, mode);
  put_word(r + 6, 1);
  put_word(r + 8, 0);
  put_word(r + 10, 0);
  put_word(r + 12, 0);
  // A size of 70000 is 0x11170: the low word is 0x1170 and the high word 1.
  put_word(r + 14, static_cast<uint32_t>(s.size & 0xFFFF));
  put_word(r + 16, static_cast<uint32_t>(s.size >> 16 & 0xFFFF));
  r[18] = static_cast<uint8_t>(s.year / 100);
  r[19] = static_cast<uint8_t>(s.year % 100);
  r[20] = static_cast<uint8_t>(s.month);
  r[21] = static_cast<uint8_t>(s.day);
  r[22] = static_cast<uint8_t>(s.hour);
  r[23] = static_cast<uint8_t>(s.minute);
  // Minute 45 is odd and gives 0x20; second 37 gives 18; together 0x32.
  r[24] = static_cast<uint8_t>((s.minute & 1) << 5 | s.second / 2);
  r[25] = 0;
}

void record_words(const uint8_t r[kRecordBytes], uint16_t vec[kStatusWords]) {
  for (int i = 0; i < 9; ++i) vec[i] = static_cast<uint16_t>(r[2 * i] << 8 | r[2 * i + 1]);
  // Century 20 and year 23 become 20 | 23 << 8 = 5908.
  for (int i = 9; i < kStatusWords; ++i) vec[i] = static_cast<uint16_t>(r[2 * i] | r[2 * i + 1] << 8);
}

}  // namespace vek::system
