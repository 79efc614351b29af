// The extension libraries: the names in LIBDIR, each library's code copied
// through a 1024-byte window with its jump table relocated, its procedures
// registered by name, and the binding of interface IDs to them. LIBDIR and
// the libraries are read once, in pass 1, and pass 2 places the same bytes:
// a LIBDIR that appears or a library that changes during the run does not
// make the two passes disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/text.h"
#include "vcode/vcode.h"

namespace vek::codegen {

class Libraries {
 public:
  static constexpr int kProcedures = 256;
  static constexpr int kNameSpace = 1024;
  static constexpr int kInterfaces = vcode::kInterfaces;
  static constexpr int kWindow = 1024;
  static constexpr int kListSize = 256;

  struct Procedure {
    uint16_t call;          // text offset of the library's gate
    uint16_t selector;      // AX for the gate: twice the index in the library
    uint16_t name, length;  // in the name space
  };

  Libraries() { clear(); }
  void clear();
  // Places every library that LIBDIR names at the text position. Pass 1
  // reads LIBDIR and the libraries; pass 2 writes their code to the text's
  // output and registers their procedures.
  void load(bool pass2, Text& text);
  // IPROC id, name (pass 2).
  void bind(uint16_t id, const char* name, uint16_t length);
  // The procedure bound to an interface ID, or null.
  const Procedure* mapped(uint16_t id) const {
    return id < kInterfaces && map_[id] >= 0 ? &procedures_[map_[id]] : nullptr;
  }

 private:
  // A library file as pass 1 read it: its first bytes, as many as the text
  // segment could take and a window more (no placing reads further), and
  // its last window of bytes.
  struct Image {
    std::string path;
    std::vector<uint8_t> head, tail;
  };
  // Reads the library file; false when it cannot be opened or is no
  // regular file.
  static bool read(const std::string& path, Image& image);
  // LOADLIB, on the bytes read.
  void place(const Image& image, bool pass2, Text& text);
  void add(uint16_t call, uint16_t selector, const uint8_t* name, size_t length);

  Procedure procedures_[kProcedures];
  int count_ = 0;
  char names_[kNameSpace];
  int used_ = 0;
  int16_t map_[kInterfaces];
  uint8_t window_[kWindow];
  std::vector<Image> images_;  // in LIBDIR order
};

}  // namespace vek::codegen
