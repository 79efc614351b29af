// The core routines over POSIX file descriptors, with the semantics the
// tools expect of the runtime core: −1 for every failure, CR LF as the line
// end, byte blocks compared in 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek::core {

inline constexpr int kError = -1;

// Modes: 0 read only; 1 create or truncate, read and write; 2 existing file,
// read and write; 3 existing file, read and write, positioned at the end.
// Another mode gives −1 without touching the file; a directory gives −1.
int open(const char* path, int mode);
// Counts or −1; read gives 0 at the end of the file.
long read(int fd, void* buf, size_t n);
// Writes all n bytes unless the file refuses. A count of 0 sets the length
// of a regular file to the current position (0, or −1).
long write(int fd, const void* buf, size_t n);
// All of `bytes`; an empty text writes nothing (and cuts nothing). False
// when the file refused some of it.
bool write_all(int fd, std::string_view bytes);
// The whole file, or nothing with errno telling why.
std::optional<std::string> read_file(const std::string& path);
// how 0: to `where` from the start; 1: forward by `where`; 2: `where` bytes
// before the end; 3: back by `where`. 0, or −1 on failure or another how.
int seek(int fd, uint64_t where, int how);
int close(int fd);
// Refuses (−1) when an entry named `to` exists already.
int rename(const char* from, const char* to);
int remove(const char* path);

// Stores CR LF and a NUL (3 bytes) and returns buf.
char* newline(char* buf);
inline constexpr std::string_view kNewline = "\r\n";

// Overlap-safe copy.
void memcopy(void* dest, const void* src, size_t n);
// 0 when equal (or the same block, or n = 0); else a[k] − b[k] at the first
// difference, computed in 8 bits and sign-extended.
int memcomp(const void* a, const void* b, size_t n);
void memfill(void* dest, int v, size_t n);
// Index of the first byte equal to the low 8 bits of v, or −1.
long memscan(const void* a, int v, size_t n);

// Copies the value of the variable `name` (exact name) into buf as a NUL-
// terminated string of at most size − 1 bytes and returns its length; −1
// (buf untouched) when it is not set. A size below 1 stores nothing.
long getenv(const char* name, char* buf, long size);
std::optional<std::string> getenv(const char* name);

}  // namespace vek::core
