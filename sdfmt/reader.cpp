#include "sdfmt/reader.h"

#include <cstring>

namespace vek::sdfmt {

bool LineReader::next(std::string_view& line) {
  if (in_.reads(buf_, kLineBytes) == 0) return false;
  // The text is a string: it ends at the first NUL byte.
  size_t n = std::strlen(buf_);
  if (n > 0 && buf_[n - 1] == '\n') --n;
  if (n > 0 && buf_[n - 1] == '\r') --n;
  size_t start = 0;
  while (start < n && (buf_[start] == ' ' || buf_[start] == '\t')) ++start;
  line = std::string_view(buf_ + start, n - start);
  return true;
}

}  // namespace vek::sdfmt
