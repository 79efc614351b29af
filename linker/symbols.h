// A name tree in a fixed pool of words: the published procedures and the
// interface procedures of the program, each with its program-wide number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::linker {

template <size_t Words>
class SymbolTree {
 public:
  enum class Entered { Added, Duplicate, Full };

  // A new name goes in unless it is there already (the first entry stays in
  // force) or its node would bring the words in use up to the pool size.
  Entered enter(std::string_view name, uint16_t value) {
    uint16_t* link = &root_;
    while (*link != kNone) {
      Node& n = nodes_[*link];
      int c = compare(name, n);
      if (c == 0) return Entered::Duplicate;
      link = c < 0 ? &n.left : &n.right;
    }
    size_t words = node_words(name.size());
    if (used_ + words >= Words) return Entered::Full;
    used_ += words;
    Node& n = nodes_[count_];
    n = Node{kNone, kNone, value, static_cast<uint16_t>(name.size()), static_cast<uint16_t>(name_top_)};
    core::memcopy(names_.data() + name_top_, name.data(), name.size());
    name_top_ += name.size();
    *link = static_cast<uint16_t>(count_++);
    return Entered::Added;
  }

  // The value entered with name, or nullptr.
  const uint16_t* find(std::string_view name) const {
    uint16_t i = root_;
    while (i != kNone) {
      const Node& n = nodes_[i];
      int c = compare(name, n);
      if (c == 0) return &n.value;
      i = c < 0 ? n.left : n.right;
    }
    return nullptr;
  }

 private:
  // Two links and the value, then the name with its NUL in whole words.
  static constexpr size_t node_words(size_t length) { return 3 + (length + 2) / 2; }
  static constexpr size_t kMaxNodes = Words / node_words(0);
  static constexpr uint16_t kNone = 0xFFFF;

  struct Node {
    uint16_t left, right, value, length, name;
  };

  // Byte-wise, unsigned, a name before its own extensions: the order of the
  // names compared with their NULs.
  int compare(std::string_view name, const Node& n) const {
    return name.compare(std::string_view(names_.data() + n.name, n.length));
  }

  uint16_t root_ = kNone;
  size_t used_ = 0, count_ = 0, name_top_ = 0;
  std::array<Node, kMaxNodes> nodes_;
  std::array<char, 2 * Words> names_;
};

}  // namespace vek::linker
