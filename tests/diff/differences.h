// What vkx and the native runtime do differently by design, stated program
// by program: where vkx shows one text, the native run shows another. The
// differential suite expects exactly these differences and no others.
#pragma once

#include <span>
#include <string>

namespace vek::diff {

enum class Stream { out, err };

struct Difference {
  const char* program;  // the case: NAME or NAME@VARIANT
  Stream stream;
  const char* vkx;     // a text of vkx's output
  const char* native;  // what the native run shows in its place
  const char* why;
};

// A program that uses what only vkx has: vkcgexe refuses it.
struct VkxOnly {
  const char* program;
  const char* message;  // vkcgexe's message, without its position
  const char* why;
};

std::span<const Difference> differences();
std::span<const VkxOnly> vkx_only();

// vkx's stream of program turned into what the native run must show: every
// difference stated for it applied, and standard error as the native core
// writes it (vkx writes each LF there as CR LF). Returns false with a note
// when a stated text is not in vkx's output.
bool native_view(const std::string& program, Stream stream, std::string& text, std::string& note);

}  // namespace vek::diff
