// The heading index and the table of contents made from it.
#pragma once

#include <cstddef>
#include <string_view>

#include "sdfmt/anchors.h"
#include "sdfmt/htmlize.h"
#include "sdfmt/options.h"
#include "sdfmt/output.h"

namespace vek::sdfmt {

inline constexpr int kMaxEntries = 128;
inline constexpr size_t kIndexSpace = 8192;

class Index {
 public:
  // text: the heading's number, a blank and its text. Each entry takes its
  // text and a NUL of the index space.
  void add(const Number& n, bool section, std::string_view text);
  bool empty() const { return count_ == 0; }

  // The table of contents; nothing at all for an empty index.
  void write(Sink& out, Htmlizer& html, const Settings& s) const;

 private:
  struct Entry {
    Number number;
    bool section;
    uint16_t offset, length;
  };
  void link(Sink& out, Htmlizer& html, const Entry& e, Number& counters, const Settings& s) const;

  Entry entries_[kMaxEntries];
  int count_ = 0;
  char text_[kIndexSpace];
  size_t used_ = 0;
};

}  // namespace vek::sdfmt
