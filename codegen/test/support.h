// Running vkcgexe on Vcode built in the tests, and taking its executable
// apart: header, text, data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/disassembly.h"
#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace vek::codegen::test {

using vcode::Builder;
using vek::test::RunResult;
using vek::test::TempDir;
using namespace vcode;  // instruction names

// Runs vkcgexe in `dir` (its current directory, and TMP) on `program`.
inline RunResult vkcgexe(const TempDir& dir, std::string_view program, std::vector<std::string> args = {},
                         std::map<std::string, std::string> env = {}) {
  std::vector<std::string> argv = {vek::test::tool("vkcgexe")};
  argv.insert(argv.end(), args.begin(), args.end());
  vek::test::RunOptions o;
  o.cwd = dir.path();
  o.env = {{"TMP", dir.path()}, {"VEKDIR", dir.file("nowhere")}};
  for (auto& [k, v] : env) o.env[k] = v;
  return vek::test::run(argv, program, o);
}

inline uint16_t word_at(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// An executable's parts, by its header.
struct Exe {
  std::string bytes;
  uint32_t text_size() const { return (word_at(bytes, 14) - 2u) * 16u; }
  // The text behind the start-up stub, fill included.
  std::string code() const { return bytes.substr(48, text_size() - 16); }
  std::string data() const { return bytes.substr(32 + text_size()); }
};

using vek::test::hex;

// Code of `n` bytes as the text shows it: the "Z" fill up to a multiple of
// 16 behind the 16-byte stub.
inline std::string with_fill(std::string code_hex) {
  size_t n = code_hex.empty() ? 0 : (code_hex.size() + 1) / 3;
  for (; n % 16; ++n) code_hex += code_hex.empty() ? "5A" : " 5A";
  return code_hex;
}

// The data every translation case can refer to: data labels 10, 11, 12 at
// 0x100, 0x102, 0x104, and BSS label 13 at the start of the BSS, which lies
// behind the 0x106 bytes of data.
inline Builder preamble() {
  Builder b;
  b.op(INIT, kVersion, 0).op(DATA, 0x1111).str(STR, std::string(253, 'x'));
  b.op(DLAB, 10).op(DATA, 0).op(DLAB, 11).op(DATA, 0).op(DLAB, 12).op(DATA, 0);
  b.op(DLAB, 13).op(VEC, 4);
  return b;
}
inline constexpr uint16_t kA = 10, kB = 11, kC = 12, kBss = 13;

// A program: the preamble, then `body`.
inline std::string program(const std::string& body) { return preamble().raw(body).bytes(); }

// The exact error line of vkcgexe.
inline std::string message(int pass, uint64_t position, std::string_view text) {
  return "VKCGEXE(" + std::to_string(pass) + "): " + std::to_string(position) + ": " + std::string(text) +
         "\r\n";
}

}  // namespace vek::codegen::test
