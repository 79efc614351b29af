// Runs a tool's logic inside the fuzzer's process, as the tool would run
// alone: the input on standard input, standard output thrown away, and a
// private working directory that is empty at the start of every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek::fuzz {

// The bytes of one fuzz input, and the first of them taken off as a choice
// among `count` variants of a command line.
struct Input {
  std::span<const uint8_t> bytes;

  Input(const uint8_t* data, size_t size) : bytes(data, size) {}
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
  // The variant chosen by the first byte (0 when there is none); the byte is
  // consumed.
  size_t choose(size_t count);
  // A part of its own at the front, for a target that gives a tool a second
  // file: a 16-bit length (low byte first) and that many bytes, consumed.
  std::span<const uint8_t> take_part();
};

// The words after a tool's name, one variant of a target's command line.
using Command = std::vector<std::string_view>;

// A command line built of words, handed out as the argument vector a main
// gets (argv[0] is the tool's name).
class Words {
 public:
  Words(std::string_view tool, const Command& args);
  void add(std::string_view word);
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv();
  // The words after the tool's name, in the two forms the tools take.
  std::span<const char* const> args();
  std::span<char* const> mutable_args();

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// The variant the first byte of the input chooses (the byte is consumed),
// as a whole command line of the tool.
Words choose(Input& in, std::string_view tool, std::span<const Command> commands);

// One run: while it lasts, standard input reads `input` from its start,
// standard output goes to /dev/null, and the working directory is the
// private one, emptied first. Standard error stays as it is (libFuzzer's
// -close_fd_mask hides it during long runs). At its end the fuzzer's own
// working directory is back, where its relative paths lead.
class Run {
 public:
  explicit Run(std::span<const uint8_t> input);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

// Writes a file into the working directory, for tools that read named files.
void put_file(const char* name, std::span<const uint8_t> bytes);
void put_file(const char* name, std::string_view bytes);

// The private working directory of this process.
const std::string& work_directory();

// Makes the harmless programs of fuzz/programs.cpp (true, false, echo, cat,
// sh) the only ones along PATH, and unsets COMSPEC: for a target whose tool
// starts programs. Their directory lies beside the working directory.
void harmless_programs();

}  // namespace vek::fuzz
