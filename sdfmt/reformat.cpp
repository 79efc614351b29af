/*
 * Writes the document back as text, with headings counted from 1. At level 0 Text lines go out as
 * they come; from level 1 on, fill gathers their words in filled_ across calls, and close writes
 * what is left when the paragraph ends. That last line is not justified, even at level 2.
 */
#include "sdfmt/reformat.h"

#include <algorithm>

namespace vek::sdfmt {

void justify(Sink& out, std::string_view line, int length) {
  const size_t gaps = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
  const long extra = static_cast<long>(length) - static_cast<long>(line.size());
  if (gaps == 0 || extra <= 0) return out.line(line);
  // The right side takes the first, third, ... blank and visits the gaps
  // from n - 1 down to 0; the left side takes the others from 0 up.
  const size_t right = static_cast<size_t>(extra + 1) / 2, left = static_cast<size_t>(extra) / 2;
  size_t gap = 0;
  for (char c : line) {
    if (c != ' ') {
      out.put(c);
      continue;
    }
    // The divisions give every gap its full rounds, the comparisons the remainder from each end.
    // For "a b c" at length 8, extra is 3, right 2 and left 1: the gaps get 3 and 2 blanks.
    size_t blanks = 1 + right / gaps + (gaps - 1 - gap < right % gaps) + left / gaps + (gap < left % gaps);
    for (size_t i = 0; i < blanks; ++i) out.put(' ');
    ++gap;
  }
  out.end();
}

Reformatter::Reformatter(const Settings& s, Sink& out) : s_(s), out_(out) {
  filled_.reserve(std::max<int>(s.line_length, 0) + kLineBytes);
}

void Reformatter::heading(const Heading& h) {
  if (h.section) {
    ++section_;
    sub_ = 0;
    out_.putf("%D) %S", {section_, h.text});
  } else {
    ++sub_;
    out_.putf("%D.%D %S", {section_, sub_, h.text});
  }
  out_.end();
}

void Reformatter::close(Block b) {
  if (b != Block::Paragraph || filled_.empty()) return;
  out_.line(filled_);
  filled_.clear();
}

void Reformatter::fill(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string_view word = text.substr(start, i - start);
    // The test is strict: at length 64 words are joined up to 63 columns. A longer word still goes
    // out whole, on a line of its own.
    if (!filled_.empty() && static_cast<long>(filled_.size() + 1 + word.size()) < s_.line_length) {
      filled_ += ' ';
    } else if (!filled_.empty()) {
      if (s_.level >= 2)
        justify(out_, filled_, s_.line_length);
      else
        out_.line(filled_);
      filled_.clear();
    }
    filled_ += word;
  }
}

void Reformatter::line(LineKind kind, std::string_view text) {
  switch (kind) {
    case LineKind::Row: return out_.line(text);
    case LineKind::Pre: out_.put("| "); break;
    case LineKind::Item: out_.put("- "); break;
    case LineKind::More: out_.put("  "); break;
    case LineKind::Text:
      if (s_.level >= 1) return fill(text);
      break;
  }
  out_.line(text);
}

}  // namespace vek::sdfmt
