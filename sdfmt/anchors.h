// Heading numbers and the names built from them: anchor names, long and
// short, and the file names of explode mode.
#pragma once

#include <cstdint>
#include <string>

#include "sdfmt/options.h"

namespace vek::sdfmt {

using Word = uint16_t;

// The first section number (-h), the section and the subsection number
// (0 for a section heading).
struct Number {
  Word first = 1, section = 0, sub = 0;
};

// "%D.%D" of a section, "%D.%D.%D" of a subsection.
std::string number_text(const Number& n, bool section);

// The name a heading's anchor gets: the number text, its numbers as
// characters of "0-9A-Z" with -s (a number of 36 or more is the failure
// "too many sections or topics"), or in explode mode the subsection
// number alone.
std::string anchor_name(const Number& n, bool section, const Settings& s);

// "%2:0D%2:0D%2:0D.html" of the three numbers.
std::string page_name(const Number& n);

}  // namespace vek::sdfmt
