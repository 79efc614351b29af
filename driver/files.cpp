/*
 * Answers questions about paths and computes the hashes that stand for file contents. The path
 * functions work on the text alone, while the others ask the file system and report failure in
 * their result, without throwing.
 */
#include "driver/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vek::driver {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stamp(const std::string& path) {
  struct stat st;
  // A file that cannot be examined gets a stamp no real file can have, so its appearing or
  // vanishing shows as a change.
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  // "vk" gives ".", "/vk" gives "/" and "/usr/bin/vk" gives "/usr/bin".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a, 64 bits.
void Digest::mix(std::string_view bytes) {
  for (unsigned char c : bytes) {
    h_ ^= c;
    h_ *= 0x100000001b3ull;
  }
}

Digest& Digest::add(std::string_view part) {
  // Adding "ab" and then "c" hashes the bytes 2:ab1:c, whereas "a" and "bc" hash 1:a2:bc.
  mix(std::to_string(part.size()));
  mix(":");
  mix(part);
  return *this;
}

std::string Digest::hex() const {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  // The highest four bits come first: i = 0 shifts by 60 and i = 15 by 0.
  for (int i = 0; i < 16; ++i) s[i] = digits[(h_ >> (60 - 4 * i)) & 15];
  return s;
}

std::string digest(std::string_view bytes) { return Digest().add(bytes).hex(); }

}  // namespace vek::driver
