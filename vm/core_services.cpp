// The core interface as the virtual machine offers it. Blocks and strings
// lie in the data space; a count that reaches past its end is cut there.
#include "vm/core_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/core.h"
#include "vm/machine.h"

namespace vek::vm {

namespace {

constexpr int kStderr = 2;

size_t count(const Arg& a) { return static_cast<uint16_t>(a.n); }
const char* c_string(Machine& m, const Arg& a) { return reinterpret_cast<const char*>(m.at(a)); }

#ifdef VEK_FUZZ
// A fuzzed program keeps to the fuzzer's private working directory and to
// its own handles: a name with a slash, or a handle that is neither a
// standard one nor opened by the program, fails as a bad one would.
bool refused(const char* name) { return std::strchr(name, '/') != nullptr; }
bool refused(Machine& m, int fd) {
  return fd > 2 && !(fd < static_cast<int>(m.handles.size()) && m.handles[fd]);
}
#define VKX_REFUSE_NAME(name) \
  if (refused(name)) return core::kError
#define VKX_REFUSE_HANDLE(fd) \
  if (refused(m, fd)) return core::kError
// A service's work counts against the run's budget, one instruction for
// every 64 bytes it touches: a loop of long block calls ends as soon as a
// loop of instructions does.
void charge(Machine& m, size_t bytes) {
  const uint64_t cost = bytes / 64;
  if (cost >= m.budget) m.leave(0);
  m.budget -= cost;
}
#define VKX_CHARGE(bytes) charge(m, bytes)
#else
#define VKX_REFUSE_NAME(name) (void)0
#define VKX_REFUSE_HANDLE(fd) (void)0
#define VKX_CHARGE(bytes) (void)0
#endif

int32_t nop(Machine&, const Arg*) { return 0; }

int32_t bpw(Machine&, const Arg*) { return 2; }

int32_t memcopy(Machine& m, const Arg* a) {
  uint8_t* dest = m.at(a[0]);
  const uint8_t* src = m.at(a[1]);
  const size_t n = m.fit(m.fit(count(a[2]), dest), src);
  VKX_CHARGE(n);
  core::memcopy(dest, src, n);
  return 0;
}

int32_t memcomp(Machine& m, const Arg* a) {
  const uint8_t* p = m.at(a[0]);
  const uint8_t* q = m.at(a[1]);
  size_t n = m.fit(m.fit(count(a[2]), p), q);
  VKX_CHARGE(n);
  for (size_t k = 0; k < n; ++k)
    if (p[k] != q[k]) return p[k] - q[k];
  return 0;
}

int32_t memfill(Machine& m, const Arg* a) {
  uint8_t* dest = m.at(a[0]);
  const size_t n = m.fit(count(a[2]), dest);
  VKX_CHARGE(n);
  core::memfill(dest, a[1].n, n);
  return 0;
}

int32_t memscan(Machine& m, const Arg* a) {
  const uint8_t* p = m.at(a[0]);
  const size_t n = m.fit(count(a[2]), p);
  VKX_CHARGE(n);
  return static_cast<int32_t>(core::memscan(p, a[1].n, n));
}

// Copies src into buf as a string of at most size − 1 bytes, or stores an
// empty string and returns −1 when there is no src. A size below 1 stores
// nothing.
int32_t copy_string(Machine& m, const char* src, const Arg& buf, const Arg& size) {
  if (size.n < 1) return core::kError;
  uint8_t* p = m.at(buf);
  size_t room = m.fit(static_cast<size_t>(size.n), p);
  if (!src) {
    p[0] = 0;
    return core::kError;
  }
  size_t l = std::strlen(src);
  if (l >= room) l = room - 1;
  VKX_CHARGE(l);
  std::memcpy(p, src, l);
  p[l] = 0;
  return static_cast<int32_t>(l);
}

int32_t getarg(Machine& m, const Arg* a) {
  int32_t i = a[0].n;
  const char* arg = i >= 0 && i < m.argc ? m.argv[i] : nullptr;
  return copy_string(m, arg, a[1], a[2]);
}

int32_t getenv(Machine& m, const Arg* a) {
  return copy_string(m, std::getenv(c_string(m, a[0])), a[1], a[2]);
}

// Mode 3 (append) opens for writing only; the host core, like the native
// runtime, opens it for reading as well.
int open_file(const char* path, int mode) {
  constexpr int kAppend = 3;
  if (mode != kAppend) return core::open(path, mode);
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return core::kError;
  if (::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    return core::kError;
  }
  return fd;
}

int32_t open(Machine& m, const Arg* a) {
  VKX_REFUSE_NAME(c_string(m, a[0]));
  int fd = open_file(c_string(m, a[0]), a[1].n);
#ifdef VEK_FUZZ
  if (fd >= static_cast<int>(m.handles.size())) {
    core::close(fd);
    return core::kError;
  }
  if (fd >= 0) m.handles.set(fd);
#endif
  return fd;
}

int32_t read(Machine& m, const Arg* a) {
  VKX_REFUSE_HANDLE(a[0].n);
  uint8_t* buf = m.at(a[1]);
  const size_t n = m.fit(count(a[2]), buf);
  VKX_CHARGE(n);
  return static_cast<int32_t>(core::read(a[0].n, buf, n));
}

// Standard error is a text stream: each LF goes out as CR LF. Returns the
// bytes taken from p.
long write_text(int fd, const uint8_t* p, size_t n) {
  constexpr size_t kChunk = 512;
  char out[2 * kChunk];
  size_t taken = 0;
  while (taken < n) {
    size_t chunk = std::min(kChunk, n - taken), k = 0;
    for (size_t i = 0; i < chunk; ++i) {
      if (p[taken + i] == '\n') out[k++] = '\r';
      out[k++] = static_cast<char>(p[taken + i]);
    }
    if (core::write(fd, out, k) != static_cast<long>(k)) return taken ? static_cast<long>(taken) : -1;
    taken += chunk;
  }
  return static_cast<long>(taken);
}

int32_t write(Machine& m, const Arg* a) {
  size_t n = count(a[2]);
  if (n == 0 || n == 0xFFFF) return 0;
  const uint8_t* buf = m.at(a[1]);
  n = m.fit(n, buf);
  int fd = a[0].n;
  VKX_REFUSE_HANDLE(fd);
  VKX_CHARGE(n);
  return static_cast<int32_t>(fd == kStderr ? write_text(fd, buf, n) : core::write(fd, buf, n));
}

int32_t newline(Machine& m, const Arg* a) {
  uint8_t* buf = m.at(a[0]);
  char line[3];
  core::newline(line);
  std::memcpy(buf, line, m.fit(sizeof line, buf));
  return m.address(buf);
}

int32_t seek([[maybe_unused]] Machine& m, const Arg* a) {
  VKX_REFUSE_HANDLE(a[0].n);
  return core::seek(a[0].n, static_cast<uint16_t>(a[1].n), a[2].n);
}

int32_t close([[maybe_unused]] Machine& m, const Arg* a) {
  VKX_REFUSE_HANDLE(a[0].n);
#ifdef VEK_FUZZ
  if (a[0].n > 2) m.handles.reset(a[0].n);
#endif
  return core::close(a[0].n);
}

int32_t rename(Machine& m, const Arg* a) {
  VKX_REFUSE_NAME(c_string(m, a[0]));
  VKX_REFUSE_NAME(c_string(m, a[1]));
  return core::rename(c_string(m, a[0]), c_string(m, a[1]));
}

int32_t remove(Machine& m, const Arg* a) {
  VKX_REFUSE_NAME(c_string(m, a[0]));
  return core::remove(c_string(m, a[0]));
}

// A plain forward copy of whole words, from src to dest for n ≥ 0 and back
// from dest to src for n < 0.
int32_t cvalist(Machine& m, const Arg* a) {
  int16_t n = static_cast<int16_t>(a[0].n);
  uint8_t* src = m.at(a[2]);
  uint8_t* dest = m.at(a[3]);
  if (n < 0) std::swap(src, dest);
  size_t bytes = m.fit(m.fit(2u * static_cast<size_t>(n < 0 ? -n : n), src), dest);
  VKX_CHARGE(bytes);
  for (size_t i = 0; i < bytes; ++i) dest[i] = src[i];
  return 0;
}

const Entry kCore[] = {
    {"vek_bpw", bpw},         {"vek_memcopy", memcopy}, {"vek_memcomp", memcomp}, {"vek_memfill", memfill},
    {"vek_memscan", memscan}, {"vek_getarg", getarg},   {"vek_getenv", getenv},   {"vek_open", open},
    {"vek_read", read},       {"vek_write", write},     {"vek_newline", newline}, {"vek_seek", seek},
    {"vek_close", close},     {"vek_rename", rename},   {"vek_remove", remove},   {"vek_cvalist", cvalist},
};

}  // namespace

// SYS n: the service, its argument count and its address arguments.
const Primitive kPrimitiveTable[kPrimitives] = {
    {nop, 0, 0},    {bpw, 0, 0},    {memcopy, 3, 3}, {memcomp, 3, 3}, {memfill, 3, 1},  {memscan, 3, 1},
    {getarg, 3, 2}, {getenv, 3, 3}, {open, 2, 1},    {read, 3, 2},    {write, 3, 2},    {newline, 1, 1},
    {seek, 3, 0},   {close, 1, 0},  {rename, 2, 3},  {remove, 1, 1},  {cvalist, 4, 12},
};

std::span<const Entry> core_procedures() { return kCore; }

}  // namespace vek::vm
