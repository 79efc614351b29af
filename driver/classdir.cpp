/*
 * Parses the two class listings the planner and builder rely on: the binary directory of a class
 * file and the text index of installed modules. The binary reader turns untrusted-length bytes
 * into entries or gives up as a whole, never returning part of a directory. The fingerprint is
 * taken over the slice of entries that belongs to one class, so a change to another class in the
 * same file leaves it alone.
 */
#include "driver/classdir.h"

#include <cstddef>

#include "driver/files.h"

namespace vek::driver {

namespace {

// Little-endian: the bytes 34 12 give 0x1234. There is no range check here, so the caller must
// know that at + 1 is inside the view.
uint16_t word(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                       << 8);
}

}  // namespace

std::optional<std::vector<ClassEntry>> read_classdir(std::string_view b) {
  if (b.size() < 6 || b.substr(0, 4) != "CDIR") return std::nullopt;
  size_t n = word(b, 4);
  // Fixed records of 8 bytes follow the 6-byte header, so 3 entries need 30 bytes before the names
  // begin. This check is what makes the unchecked reads in the loop below valid.
  if (b.size() < 6 + 8 * n) return std::nullopt;
  std::vector<ClassEntry> dir(n);
  for (size_t i = 0; i < n; ++i) {
    size_t at = 6 + 8 * i;
    dir[i].value = word(b, at + 2);
    dir[i].size = word(b, at + 4);
    dir[i].flags = word(b, at + 6);
  }
  size_t at = 6 + 8 * n;
  // The names stand behind the records in the same order, each ended by a NUL; one missing NUL
  // rejects the file.
  for (auto& e : dir) {
    size_t nul = b.find('\0', at);
    if (nul == std::string_view::npos) return std::nullopt;
    e.name = std::string(b.substr(at, nul - at));
    at = nul + 1;
  }
  return dir;
}

std::vector<ClassEntry> class_entries(const std::vector<ClassEntry>& dir, std::string_view name) {
  for (size_t i = 0; i < dir.size(); ++i) {
    if (!(dir[i].flags & kClassFlag) || dir[i].name != name) continue;
    size_t end = i + 1;
    while (end < dir.size() && (dir[end].flags & kMemberFlag)) ++end;
    // With the class at 2 and members at 3 and 4, end stops at 5 and moves to 6, so the slice is
    // entries 2 to 5. A directory that ends with the members has no marker to take.
    if (end < dir.size()) ++end;  // the module marker
    return {dir.begin() + static_cast<std::ptrdiff_t>(i), dir.begin() + static_cast<std::ptrdiff_t>(end)};
  }
  return {};
}

std::string class_fingerprint(const std::vector<ClassEntry>& dir, std::string_view name) {
  auto entries = class_entries(dir, name);
  if (entries.empty()) return "-";
  Digest d;
  for (const auto& e : entries) {
    // The value of a method or interface procedure is a reference number
    // of whichever module wrote the file last, and EXTRN and LINKD follow
    // it: a user is compiled from the name and the argument count.
    bool proc = e.flags & kProcFlag;
    uint16_t flags = proc ? e.flags & ~(kExternFlag | kLinkedFlag) : e.flags;
    d.add(e.name).add(std::to_string(proc ? 0 : e.value) + "," + std::to_string(e.size) + "," +
                      std::to_string(flags));
  }
  return d.hex();
}

std::map<std::string, std::vector<std::string>> read_class_index(std::string_view text) {
  std::map<std::string, std::vector<std::string>> index;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    // The entry is made even when nothing follows the colon, and a class listed on two lines
    // collects the modules of both.
    auto& needs = index[std::string(line.substr(0, colon))];
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      if (std::string_view m = rest.substr(0, comma); !m.empty()) needs.emplace_back(m);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return index;
}

}  // namespace vek::driver
