// Document text as HTML: "<", ">" and "&" become entities and, with -S,
// runs of upper-case letters become standout. Each word is converted in a
// buffer of its own before it is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sdfmt/output.h"

namespace vek::sdfmt {

inline constexpr size_t kWordBuffer = 256;

class Htmlizer {
 public:
  // font: the -F attributes, or null for bold standout.
  Htmlizer(bool standout, const char* font);

  // Writes text with entities and standout; blanks stay as they are.
  void write(Sink& out, std::string_view text) { convert(out, text, standout_); }
  // Entities only, for texts where no tag may stand.
  void plain(Sink& out, std::string_view text) { convert(out, text, false); }

 private:
  void convert(Sink& out, std::string_view text, bool standout);
  void word(std::string_view w, bool standout);
  void add(std::string_view s);
  void add(char c);

  bool standout_;
  std::string open_, close_;
  char word_[kWordBuffer];
  size_t used_ = 0;
};

}  // namespace vek::sdfmt
