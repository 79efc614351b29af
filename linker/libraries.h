// The libraries the modules name, in order, the core library first, and
// the file LIBDIR that lists them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vek::linker {

class Libraries {
 public:
  static constexpr std::string_view kCore = "vek";

  Libraries();
  // Appends name (a repeated name is listed again); false when the list
  // cannot take it.
  bool add(std::string_view name);
  // Writes one name per line, CR LF ended, to path, whole or not at all.
  bool write(const char* path) const;

 private:
  // Entries are a length byte and the name with its NUL. A name is admitted
  // while the bytes in use plus the name and its NUL stay within the limit,
  // so its own length byte may take one byte beyond it.
  static constexpr size_t kLimit = 256;
  std::array<uint8_t, kLimit + 1> list_;
  size_t used_ = 0;
};

}  // namespace vek::linker
