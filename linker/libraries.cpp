#include "linker/libraries.h"

#include "runtime/core/core.h"
#include "runtime/core/replace.h"

namespace vek::linker {

Libraries::Libraries() { add(kCore); }

bool Libraries::add(std::string_view name) {
  if (used_ + name.size() + 1 > kLimit) return false;
  list_[used_++] = static_cast<uint8_t>(name.size() + 1);
  core::memcopy(list_.data() + used_, name.data(), name.size());
  used_ += name.size();
  list_[used_++] = 0;
  return true;
}

bool Libraries::write(const char* path) const {
  // The length byte and the NUL of an entry become CR LF: the text is as
  // long as the list.
  std::array<char, kLimit + 1> text;
  size_t n = 0;
  for (size_t i = 0; i < used_; i += 1 + list_[i]) {
    size_t length = list_[i] - 1u;
    core::memcopy(text.data() + n, list_.data() + i + 1, length);
    n += length;
    core::memcopy(text.data() + n, core::kNewline.data(), core::kNewline.size());
    n += core::kNewline.size();
  }
  core::Replacement file(path);
  if (file.fd() < 0) return false;
  if (core::write(file.fd(), text.data(), n) != static_cast<long>(n)) return false;
  return file.commit();
}

}  // namespace vek::linker
