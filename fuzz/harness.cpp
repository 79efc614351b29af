/*
 * Keeps one lazily made sandbox per process and points each run of a tool at it. The sandbox holds
 * a private directory, a memory file for the input and a descriptor for the fuzzer's own
 * directory. Constructing a Run enters the directory, empties it, refills the memory file and puts
 * it on descriptor 0; destroying the Run goes back. Command variants and file parts must be taken
 * off the Input before the rest goes to Run, and files are put in place after it.
 */
#include "fuzz/harness.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vek::fuzz {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

struct Sandbox {
  std::string directory;
  int input = -1;  // the memory file behind standard input
  int null = -1;
  int home = -1;  // the fuzzer's working directory

  Sandbox() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string. An empty
    // TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vekfuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) give_up("mkdtemp");
    directory = pattern;
    input = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (input < 0 || null < 0 || home < 0) give_up("fuzz sandbox");
    // Temporary files, the rule file search and the installation all stay
    // inside the sandbox or the build tree; nothing of the user's is read.
    ::setenv("TMP", directory.c_str(), 1);
    ::setenv("HOME", directory.c_str(), 1);
    if (!std::getenv("VEKDIR")) ::setenv("VEKDIR", VEK_TREE_DIR, 1);
    // rmdir takes only an empty directory, hence the emptying first.
    std::atexit([] {
      empty();
      ::rmdir(instance().directory.c_str());
    });
  }

  // Never destroyed: the exit handler that its constructor registers runs
  // after the destructor of a static one, and would find no name.
  static Sandbox& instance() {
    static Sandbox* sandbox = new Sandbox;
    return *sandbox;
  }

  static int remove_entry(const char* path, const struct stat*, int flag, struct FTW* ftw) {
    // Level 0 is the sandbox directory itself, which must survive for the next run.
    if (ftw->level == 0) return 0;
    if (flag == FTW_DP || flag == FTW_D) {
      ::chmod(path, 0700);
      ::rmdir(path);
    } else {
      ::unlink(path);
    }
    // Zero keeps the walk going even when an entry could not be removed.
    return 0;
  }

  // Whatever the previous run left in the working directory.
  static void empty() {
    ::chmod(instance().directory.c_str(), 0700);
    ::nftw(instance().directory.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
};

}  // namespace

size_t Input::choose(size_t count) {
  if (bytes.empty()) return 0;
  // A byte of 7 with a count of 5 picks variant 2; count must not be 0 here.
  size_t choice = bytes[0] % count;
  bytes = bytes.subspan(1);
  return choice;
}

std::span<const uint8_t> Input::take_part() {
  if (bytes.size() < 2) {
    bytes = {};
    return {};
  }
  // Bytes 05 01 ask for 261 bytes; with only 10 left after them, the part is those 10.
  const size_t n = std::min<size_t>(bytes[0] | bytes[1] << 8, bytes.size() - 2);
  std::span<const uint8_t> part = bytes.subspan(2, n);
  bytes = bytes.subspan(2 + n);
  return part;
}

Words::Words(std::string_view tool, const Command& args) {
  words_.emplace_back(tool);
  for (auto a : args) words_.emplace_back(a);
}

void Words::add(std::string_view word) { words_.emplace_back(word); }

Words choose(Input& in, std::string_view tool, std::span<const Command> commands) {
  return Words(tool, commands[in.choose(commands.size())]);
}

// The pointers lead into words_, so they are rebuilt on each call; a later add() may move the
// strings and leave an earlier result stale.
char** Words::argv() {
  pointers_.clear();
  for (auto& w : words_) pointers_.push_back(w.data());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

std::span<const char* const> Words::args() { return {argv() + 1, words_.size() - 1}; }

std::span<char* const> Words::mutable_args() { return {argv() + 1, words_.size() - 1}; }

Run::Run(std::span<const uint8_t> input) {
  Sandbox& s = Sandbox::instance();
  if (::chdir(s.directory.c_str()) != 0) give_up("chdir");
  Sandbox::empty();
  // Without this, a shorter input would keep the tail of a longer one before it.
  if (::ftruncate(s.input, 0) != 0) give_up("ftruncate");
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = ::pwrite(s.input, input.data() + done, input.size() - done, done);
    if (n <= 0) give_up("pwrite");
    done += n;
  }
  // Descriptor 0 shares its offset with the memory file, so reads of the previous run moved it and
  // it must be rewound.
  if (::dup2(s.input, 0) < 0 || ::lseek(0, 0, SEEK_SET) != 0 || ::dup2(s.null, 1) < 0) give_up("dup2");
}

Run::~Run() {
  if (::fchdir(Sandbox::instance().home) != 0) give_up("fchdir");
}

void put_file(const char* name, std::span<const uint8_t> bytes) {
  put_file(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void put_file(const char* name, std::string_view bytes) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short write counts as failure too.
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) give_up(name);
  ::close(fd);
}

const std::string& work_directory() { return Sandbox::instance().directory; }

namespace {
constexpr const char* kPrograms[] = {"true", "false", "echo", "cat", "sh"};
std::string g_bin;

void remove_programs() {
  for (const char* name : kPrograms) ::unlink((g_bin + "/" + name).c_str());
  ::rmdir(g_bin.c_str());
}
}  // namespace

void harmless_programs() {
  if (g_bin.empty()) {
    // Beside the working directory, not in it, or the emptying at the next Run would delete the
    // links.
    g_bin = work_directory() + ".bin";
    if (::mkdir(g_bin.c_str(), 0700) != 0) give_up(g_bin.c_str());
    for (const char* name : kPrograms)
      if (::symlink(VEK_FUZZ_PROGRAMS, (g_bin + "/" + name).c_str()) != 0) give_up(name);
    std::atexit(remove_programs);
  }
  ::setenv("PATH", g_bin.c_str(), 1);
  ::unsetenv("COMSPEC");
}

}  // namespace vek::fuzz
