// System for Vcode programs. Paths and names are strings in the data
// space; a record that would reach past the end of the data space is cut
// there.
#include "vm/system_ext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "runtime/core/core.h"
#include "vm/machine.h"
#include "runtime/system/system.h"

namespace vek::vm {

namespace {

using vek::system::System;

constexpr int32_t kError = -1;
constexpr int kMaxArguments = 127;  // of _spawn
constexpr int kStatusBytes = 26;
constexpr long kDirectoryMin = 65;  // getdir refuses 64 bytes and less
constexpr int kEnded = 255;         // the exit status of rdchk

const char* c_string(Machine& m, const Arg& a) { return reinterpret_cast<const char*>(m.at(a)); }

// Copies only as many of the n bytes as m.fit allows from p, so a buffer near the top loses the
// tail of its record.
void put_record(Machine& m, const Arg& buf, const uint8_t* record, size_t n) {
  uint8_t* p = m.at(buf);
  std::memcpy(p, record, m.fit(n, p));
}

void message(std::string_view text) {
  core::write(2, text.data(), text.size());
  core::write(2, "\n", 1);
}

// path, a vector of data addresses of argument strings ended by 0, mode.
int32_t spawn(Machine& m, const Arg* a) {
  // Mode 1 is the one mode accepted; any other returns -1 before the argument vector is read.
  if (a[2].n != 1) return kError;
  const char* args[kMaxArguments + 1];
  // Turns the host pointer back into a data address, so that the walk below can step in 16 bits
  // and wrap from 65535 to 0 instead of leaving the data space.
  uint16_t at = m.address(m.at(a[1]));
  int n = 0;
  for (;; ++n, at = static_cast<uint16_t>(at + 2)) {
    // Words in the data space have their low byte first, unlike those put_word writes.
    uint16_t ref = static_cast<uint16_t>(m.data[at] | m.data[static_cast<uint16_t>(at + 1)] << 8);
    if (ref == 0) break;
    // Tested after the end mark: 127 arguments followed by 0 pass, a 128th is refused, and
    // args[127] stays free for the null pointer.
    if (n == kMaxArguments) return kError;
    args[n] = reinterpret_cast<const char*>(m.data + ref);
  }
  args[n] = nullptr;
  system::Outcome o = system::run_program(c_string(m, a[0]), args);
  return o.started ? o.status : kError;
}

// Stores the low 16 bits of v, high byte first; higher bits are dropped.
void put_word(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// The status record: words high byte first, the time with its seconds.
int32_t stat(Machine& m, const Arg* a) {
  system::FileStatus s;
  if (!system::file_status(c_string(m, a[0]), &s)) return kError;
  uint8_t r[kStatusBytes] = {};
  put_word(r + 0, s.device);
  put_word(r + 2, s.inode);
  // A directory that can be read and written gives 5 + 2 + 8 = 15, a read-only file 5.
  r[5] = static_cast<uint8_t>((s.readable ? 0x05 : 0) | (s.writable ? 0x02 : 0) | (s.directory ? 0x08 : 0));
  put_word(r + 6, s.links);
  put_word(r + 8, s.owner);
  put_word(r + 10, s.group);
  put_word(r + 12, s.special);
  // The low word of the size comes before the high word: 70000 bytes are stored as 4464, then 1.
  put_word(r + 14, static_cast<uint32_t>(s.size & 0xFFFF));
  put_word(r + 16, static_cast<uint32_t>(s.size >> 16 & 0xFFFF));
  const int date[] = {s.year / 100, s.year % 100, s.month, s.day, s.hour, s.minute, s.second};
  // Fills bytes 18 to 24. Bytes 4 and 25 are not assigned anywhere and keep the 0 of the
  // initialization.
  for (size_t i = 0; i < std::size(date); ++i) r[18 + i] = static_cast<uint8_t>(date[i]);
  put_record(m, a[1], r, sizeof r);
  return 0;
}

int32_t chdir(Machine& m, const Arg* a) { return System::chdir(c_string(m, a[0])); }

int32_t closedir(Machine& m, const Arg* a) { return m.system.dirs.close(a[0].n) ? 0 : kError; }

int32_t dup(Machine&, const Arg* a) { return System::dup(a[0].n); }

// Success is reported as 0, whereas dup hands on the result of its call unchanged.
int32_t dup2(Machine&, const Arg* a) { return System::dup2(a[0].n, a[1].n) < 0 ? kError : 0; }

int32_t fini(Machine&, const Arg*) { return 0; }

int32_t fork(Machine&, const Arg*) {
  message("SYSTEM.FORK: not implemented");
  return kError;
}

int32_t getdir(Machine& m, const Arg* a) {
  if (a[1].n < kDirectoryMin) return kError;
  char* buf = reinterpret_cast<char*>(m.at(a[0]));
  return static_cast<int32_t>(System::getdir(buf, static_cast<long>(m.fit(a[1].n, m.at(a[0])))));
}

int32_t init(Machine& m, const Arg*) {
  m.system.dirs.reset();
  return 0;
}

// Stands in the table for kill, pipe and wait, which fail without a message; fork has its own
// function because it also writes one.
int32_t unavailable(Machine&, const Arg*) { return kError; }

int32_t mkdir(Machine& m, const Arg* a) { return System::mkdir(c_string(m, a[0])); }

int32_t opendir(Machine& m, const Arg* a) { return m.system.dirs.open(c_string(m, a[0])); }

// The message comes after the hooks, on the terminal they gave back.
int32_t rdchk(Machine& m, const Arg*) {
  m.run_hooks();
  message("SYSTEM.RDCHK: not implemented");
  // Ends the run with status 255, so the Vcode program gets no result from this call.
  m.leave(kEnded);
}

int32_t readdir(Machine& m, const Arg* a) {
  // A count of 0 or less is refused before the directory is read.
  if (a[2].n < 1) return kError;
  uint8_t* buf = m.at(a[1]);
  return static_cast<int32_t>(
      m.system.dirs.read(a[0].n, reinterpret_cast<char*>(buf), static_cast<long>(m.fit(a[2].n, buf))));
}

int32_t rmdir(Machine& m, const Arg* a) { return System::rmdir(c_string(m, a[0])); }

int32_t time(Machine& m, const Arg* a) {
  uint8_t r[kTimeBytes];
  time_record(std::time(nullptr), r);
  put_record(m, a[0], r, sizeof r);
  return 0;
}

// Pairs the names Vcode programs bind with the functions above; the names with two underscores are
// spawn and stat.
const Entry kSystem[] = {
    {"system__spawn", spawn},      {"system__stat", stat},       {"system_chdir", chdir},
    {"system_closedir", closedir}, {"system_dup", dup},          {"system_dup2", dup2},
    {"system_fini", fini},         {"system_fork", fork},        {"system_getdir", getdir},
    {"system_init", init},         {"system_kill", unavailable}, {"system_mkdir", mkdir},
    {"system_opendir", opendir},   {"system_pipe", unavailable}, {"system_rdchk", rdchk},
    {"system_readdir", readdir},   {"system_rmdir", rmdir},      {"system_time", time},
    {"system_wait", unavailable},
};

}  // namespace

std::span<const Entry> system_procedures() { return kSystem; }

// Takes whole years, then whole months off t, and splits what is left. For t = 5101261, which is
// 59 days and 3661 seconds, January and February go and the record is 19 70 3 1 1 1 1 0.
void time_record(int64_t t, uint8_t r[kTimeBytes]) {
  constexpr int64_t kDay = 86400;
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Times before 1970 are recorded as its first second.
  if (t < 0) t = 0;
  int year = 1970;
  auto leap = [](int y) { return y % 4 == 0; };
  while (t >= (leap(year) ? 366 : 365) * kDay) t -= (leap(year++) ? 366 : 365) * kDay;
  int month = 0;
  // Needs no bound on month: the loop above leaves t shorter than the year, so a month that holds
  // it is found by December.
  for (;; ++month) {
    int64_t days = kMonthDays[month] + (month == 1 && leap(year));
    if (t < days * kDay) break;
    t -= days * kDay;
  }
  // Here t counts seconds from the start of the month, so whole days give the day, which is
  // numbered from 1 like the month.
  const int64_t fields[kTimeBytes] = {year / 100,      year % 100,    month + 1, t / kDay + 1,
                                      t % kDay / 3600, t % 3600 / 60, t % 60,    0};
  for (int i = 0; i < kTimeBytes; ++i) r[i] = static_cast<uint8_t>(fields[i]);
}

}  // namespace vek::vm
