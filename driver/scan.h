// What vk needs to know of a VEK source before compiling it: the classes it
// declares and the classes it uses (the names in its MODULE and CLASS
// lists), read with the compiler's own rules for names, comments, strings
// and character literals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek::driver {

struct Source {
  std::string module;                // the MODULE name, folded to lower case; empty when none
  std::vector<std::string> defines;  // classes it declares (CLASS, ICLASS), in source order
  std::vector<std::string> uses;     // classes of other modules it names, in order of first mention
  bool debug = false;                // it holds the directive #debug
};

Source scan(std::string_view text);

}  // namespace vek::driver
