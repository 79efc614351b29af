// The status of a file as the System procedures report it: what POSIX
// says about the file, reduced to the fields and the local time that the
// status records carry.
#pragma once

#include <cstdint>

namespace vek::system {

struct FileStatus {
  // As the platform reports them; a record keeps their low 16 bits.
  uint32_t device = 0, inode = 0, links = 0, owner = 0, group = 0, special = 0;
  // The permissions that apply to the calling process as owner, group
  // member or other, from the file's mode bits alone: a read-only file
  // stays read-only for the superuser too.
  bool readable = false, writable = false, directory = false;
  uint64_t size = 0;
  // The local time of the last modification.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// False when path does not exist (or cannot be looked at).
bool file_status(const char* path, FileStatus* status);

inline constexpr int kRecordBytes = 26;
inline constexpr int kStatusWords = 13;

// Mode bits of the packed record.
inline constexpr uint16_t kModeReadable = 0x01;
inline constexpr uint16_t kModeWritable = 0x02;
inline constexpr uint16_t kModeDirectory = 0x08;

// The packed record: nine words stored high byte first (device 0, inode 0,
// mode, links 1, three words 0, size low, size high), then century, year,
// month, day, hour, minute, the low six bits of the DOS time word (the
// two-second count and the lowest bit of the minute) and 0.
void pack_record(const FileStatus& s, uint8_t record[kRecordBytes]);

// The 13 words of a packed record: its nine fields as numbers, then its
// eight date bytes two to a word in memory order (low byte first).
void record_words(const uint8_t record[kRecordBytes], uint16_t vec[kStatusWords]);

}  // namespace vek::system
