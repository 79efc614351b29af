// Class directory files (CLASSDIR, NAME.dir) and the class index CLASSNDX,
// read as far as vk needs them: which classes a file holds, what their
// entries are, and which module defines each.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::driver {

struct ClassEntry {
  std::string name;
  uint16_t value = 0, size = 0, flags = 0;
};

inline constexpr uint16_t kProcFlag = 0x0004;    // PROC
inline constexpr uint16_t kExternFlag = 0x0080;  // EXTRN
inline constexpr uint16_t kClassFlag = 0x0100;   // CLSS
inline constexpr uint16_t kMemberFlag = 0x0400;  // IVAR
inline constexpr uint16_t kLinkedFlag = 0x1000;  // LINKD

// The entries of a class directory file; nullopt when the bytes are not one.
std::optional<std::vector<ClassEntry>> read_classdir(std::string_view bytes);

// The entries of class `name`: the class entry, its members and the module
// marker behind them. Empty when the class is not there.
std::vector<ClassEntry> class_entries(const std::vector<ClassEntry>& dir, std::string_view name);

// A hash of what a user of the class is compiled from (instance size,
// constants, methods with their argument counts, interface procedures), or
// "-" when the class is not there.
std::string class_fingerprint(const std::vector<ClassEntry>& dir, std::string_view name);

// The class index: for each class, the modules it needs, in index order.
std::map<std::string, std::vector<std::string>> read_class_index(std::string_view text);

}  // namespace vek::driver
