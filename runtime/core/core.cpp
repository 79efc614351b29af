/*
 * Puts file, memory and environment operations behind a small interface whose failures are return
 * values: kError, false or an empty optional. File calls work on plain descriptors, and the data
 * loops retry when a signal interrupts them. The block routines take explicit lengths and accept
 * 0, which lets callers pass computed counts without a check of their own.
 */
#include "runtime/core/core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vek::core {

int open(const char* path, int mode) {
  // Handles do not leak into the programs a tool starts.
  int fd;
  switch (mode) {
    case 0: fd = ::open(path, O_RDONLY | O_CLOEXEC); break;
    case 1: fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); break;
    case 2:
    case 3: fd = ::open(path, O_RDWR | O_CLOEXEC); break;
    default: return kError;
  }
  if (fd < 0) return kError;
  // A directory is no file to open, as on DOS.
  struct stat st;
  // POSIX lets a directory be opened read-only, so this mode needs the check; the modes that ask
  // for write access are refused by open itself.
  if (mode == 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return kError;
  }
  if (mode == 3 && ::lseek(fd, 0, SEEK_END) < 0) return kError;  // the handle stays open
  return fd;
}

long read(int fd, void* buf, size_t n) {
  ssize_t r;
  do {
    // A signal that arrives before any data is not a failure, so the call is repeated. A short
    // count is returned as it is, without another read to fill buf.
    r = ::read(fd, buf, n);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? kError : static_cast<long>(r);
}

std::optional<std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may overwrite errno, and the caller relies on it for the reason of the failure.
      const int e = errno;
      ::close(fd);
      errno = e;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool write_all(int fd, std::string_view bytes) {
  // The empty case must not reach write, where a count of 0 would truncate a regular file.
  return bytes.empty() || write(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
}

long write(int fd, const void* buf, size_t n) {
  if (n == 0) {
    // A count of 0 cuts the file at the current position; on a pipe or a
    // terminal there is nothing to cut.
    struct stat st;
    if (::fstat(fd, &st) != 0) return kError;
    if (!S_ISREG(st.st_mode)) return 0;
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    // With the position at 100 in a 300-byte file, the last 200 bytes are dropped.
    return at < 0 || ::ftruncate(fd, at) != 0 ? kError : 0;
  }
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    // An error after some progress reports the bytes already written, so callers detect failure by
    // comparing the result with n, not by testing for a negative value alone.
    if (r < 0) return done ? static_cast<long>(done) : kError;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long>(done);
}

int seek(int fd, uint64_t where, int how) {
  off_t d = static_cast<off_t>(where);
  off_t r;
  switch (how) {
    case 0: r = ::lseek(fd, d, SEEK_SET); break;
    case 1: r = ::lseek(fd, d, SEEK_CUR); break;
    // lseek counts from the end with a signed offset, so `where` = 10 must become -10 to land 10
    // bytes before it.
    case 2: r = ::lseek(fd, -d, SEEK_END); break;
    case 3: r = ::lseek(fd, -d, SEEK_CUR); break;
    default: return kError;
  }
  return r < 0 ? kError : 0;
}

int close(int fd) { return ::close(fd) == 0 ? 0 : kError; }

int rename(const char* from, const char* to) {
  // Refused atomically where the kernel can; elsewhere any existing entry,
  // readable or not, counts.
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These two codes mean that the no-replace flag or the call itself is unsupported; any other
  // error, such as an existing target, is final. The fallback checks and renames in two separate
  // steps, so it is not atomic.
  if (errno != EINVAL && errno != ENOSYS) return kError;
  struct stat st;
  if (::lstat(to, &st) == 0) return kError;
  return ::rename(from, to) == 0 ? 0 : kError;
}

int remove(const char* path) { return ::unlink(path) == 0 ? 0 : kError; }

char* newline(char* buf) {
  buf[0] = '\r';
  buf[1] = '\n';
  buf[2] = '\0';
  return buf;
}

void memcopy(void* dest, const void* src, size_t n) {
  if (n) std::memmove(dest, src, n);
}

int memcomp(const void* a, const void* b, size_t n) {
  if (a == b) return 0;
  const auto* p = static_cast<const uint8_t*>(a);
  const auto* q = static_cast<const uint8_t*>(b);
  // The sign follows the 8-bit result, not the unsigned order: 0x01 against 0xFF gives 2, and 0x80
  // against 0x00 gives -128.
  for (size_t k = 0; k < n; ++k)
    if (p[k] != q[k]) return static_cast<int8_t>(static_cast<uint8_t>(p[k] - q[k]));
  return 0;
}

void memfill(void* dest, int v, size_t n) {
  if (n) std::memset(dest, v & 0xFF, n);
}

long memscan(const void* a, int v, size_t n) {
  if (!n) return kError;
  const void* hit = std::memchr(a, v & 0xFF, n);
  return hit ? static_cast<const uint8_t*>(hit) - static_cast<const uint8_t*>(a) : kError;
}

long getenv(const char* name, char* buf, long size) {
  const char* v = std::getenv(name);
  if (!v) return kError;
  if (size < 1) return 0;
  size_t l = std::strlen(v);
  // A value that does not fit is cut to leave room for the NUL, and the returned length is that of
  // the cut text: "abcdef" with size 4 stores "abc" and gives 3.
  if (l >= static_cast<size_t>(size)) l = static_cast<size_t>(size - 1);
  std::memcpy(buf, v, l);
  buf[l] = '\0';
  return static_cast<long>(l);
}

std::optional<std::string> getenv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace vek::core
