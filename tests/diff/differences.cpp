/*
 * Holds two fixed tables and turns one output stream of vkx into the text a native run must show.
 * native_view rewrites the caller's string in place: first the line ends of standard error, then
 * the kDifferences rows for that program and stream, in table order. A row whose vkx text is
 * absent makes it fail, so a row that no longer applies gets noticed. kVkxOnly takes no part in
 * this and is only handed out.
 */
#include "tests/diff/differences.h"

namespace vek::diff {

namespace {

const Difference kDifferences[] = {
    {"core_ops", Stream::out, "getarg 11 core_ops.vx", "getarg -1 AAA",
     "vkx's argument 0 is the program file; the native core counts the words of the command "
     "tail from 1, so there is no word 0, and a word that is not there leaves buf untouched "
     "(it still holds AAA) where vkx stores an empty string"},
    {"core_ops", Stream::out, " -1 [] -1 []", " 5 [words] -1 [words]",
     "vkx has the argument \"two words\" as one; natively the command tail is split at "
     "blanks, so word 3 is \"words\", and word -1 leaves buf as word 3 left it"},
    {"core_ops", Stream::out, "getenv -1 -1 []", "getenv 0 -1 [words]",
     "VEKDIR is set for vkx but not in DOSBox's environment; a variable that is not set leaves "
     "buf untouched natively, where vkx stores an empty string"},
    {"iostream_ops", Stream::out, "refused seek 48 -1 56 -1 -1", "refused seek 48 0 -1 0 -1",
     "a seek to before the start of the file is refused under vkx (the result is -1 and the "
     "file stays where it was); DOS takes it and leaves the position before the start, where "
     "reading gives nothing"},
};

const VkxOnly kVkxOnly[] = {
    {"xmem_ops", "no such extension library: xmem.x",
     "the XMem extension, memory outside the data space, exists in vkx only"},
};

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so "\r\r\n" becomes "\r\n" and is not shortened
  // again. An empty from would match everywhere and never end the loop.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::span<const Difference> differences() { return kDifferences; }
std::span<const VkxOnly> vkx_only() { return kVkxOnly; }

bool native_view(const std::string& program, Stream stream, std::string& text, std::string& note) {
  // Standard error is a text stream in vkx only.
  if (stream == Stream::err) replace_all(text, "\r\n", "\n");
  for (const Difference& d : kDifferences) {
    if (program != d.program || stream != d.stream) continue;
    // Each row searches the text as the rows before it left it.
    size_t at = text.find(d.vkx);
    if (at == std::string::npos) {
      note = std::string("stated difference not in vkx's output: ") + d.vkx;
      return false;
    }
    // Only the first match is replaced.
    text.replace(at, std::string(d.vkx).size(), d.native);
  }
  return true;
}

}  // namespace vek::diff
