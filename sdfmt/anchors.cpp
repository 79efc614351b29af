/*
 * Builds heading numbers, anchor names and page file names by formatting the fields of a Number.
 */
#include "sdfmt/anchors.h"

#include "sdfmt/failure.h"
#include "runtime/classlib/vstring.h"

namespace vek::sdfmt {

namespace {

constexpr char kShortDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

char short_digit(Word n) {
  // The size less one leaves out the closing NUL, so 36 is the first number refused.
  if (n >= sizeof kShortDigits - 1) fail(Message::TooManySections);
  return kShortDigits[n];
}

}  // namespace

std::string number_text(const Number& n, bool section) {
  return section ? str::format("%D.%D", {n.first, n.section})
                 : str::format("%D.%D.%D", {n.first, n.section, n.sub});
}

std::string anchor_name(const Number& n, bool section, const Settings& s) {
  // Explode mode outranks short anchors, but only for subsections; without it, 1, 10, 3 gives 1A3
  // when short.
  if (!section && s.explode) return str::format("%D", {n.sub});
  if (!s.short_anchors) return number_text(n, section);
  std::string name{short_digit(n.first), short_digit(n.section)};
  if (!section) name += short_digit(n.sub);
  return name;
}

std::string page_name(const Number& n) {
  return str::format("%2:0D%2:0D%2:0D.html", {n.first, n.section, n.sub});
}

}  // namespace vek::sdfmt
