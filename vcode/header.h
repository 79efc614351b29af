// The start of a Vcode file: the optional "#" header line and INIT.
#pragma once

#include <cstddef>
#include <string>

#include "vcode/vcode.h"

namespace vek::vcode {

enum class Header {
  None,     // the first byte is not "#"; it has been put back
  Line,     // a header line was read up to and including its LF
  TooLong,  // no LF among the first `limit` bytes (all of them consumed)
  Empty,    // the input is empty
};

// Reads an optional header line whose LF must lie at a byte index below
// `limit` (1023 for the virtual machine, 256 for the dumper). The line,
// without its LF, is stored in *line when line is not null.
template <class Source>
Header read_header(Source& in, size_t limit, std::string* line = nullptr) {
  if (line) line->clear();
  int c = in.get();
  if (c < 0) return Header::Empty;
  if (c != '#') {
    in.unget();
    return Header::None;
  }
  if (line) line->assign(1, '#');
  for (size_t i = 1; i < limit; ++i) {
    c = in.get();
    if (c < 0) return Header::TooLong;
    if (c == '\n') return Header::Line;
    if (line) line->push_back(static_cast<char>(c));
  }
  return Header::TooLong;
}

}  // namespace vek::vcode
