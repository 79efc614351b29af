// Small file helpers, and content hashes: what vk decides "up to date" by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek::driver {

bool exists(const std::string& path);
bool is_directory(const std::string& path);  // a directory, not a link to one

// The file's size and modification time, to notice that a tool was rebuilt.
std::string stamp(const std::string& path);

std::string dir_of(const std::string& path);   // "." for a bare name
std::string base_of(const std::string& path);  // the part after the last slash

// A hash of the parts added, each counted with its length, so that
// ("ab", "c") and ("a", "bc") differ. Written as 16 hex digits.
class Digest {
 public:
  Digest& add(std::string_view part);
  std::string hex() const;

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
  void mix(std::string_view bytes);
};

std::string digest(std::string_view bytes);

}  // namespace vek::driver
