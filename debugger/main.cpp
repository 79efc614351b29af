// vkdb: the source-level debugger and profiler of Vcode programs.
//   vkdb [-s SOURCE]... PROGRAM [ARG...]              commands from standard input
//   vkdb -p [-o FILE] [-s SOURCE]... PROGRAM [ARG...]  profile a whole run
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "debugger/console.h"
#include "debugger/engine.h"
#include "debugger/profile.h"
#include "debugger/program.h"
#include "debugger/session.h"
#include "debugger/source.h"
#include "debugger/symbols.h"
#include "runtime/core/options.h"
#include "runtime/core/replace.h"
#include "runtime/core/core.h"

namespace vek::debugger {

namespace {

constexpr const char* kUsage =
    "Usage: vkdb [-a NAME] [-s SOURCE]... PROGRAM [ARG...]\n"
    "       vkdb -p [-o FILE] [-a NAME] [-s SOURCE]... PROGRAM [ARG...]\n"
    "\n"
    "  -s SOURCE  the VEK source of a module, in link order: the last -s names the\n"
    "             program's last module, the one before it the module before\n"
    "             (\"-\" for a module without one)\n"
    "  -p         run the program to its end and write its profile\n"
    "  -o FILE    the profile file (default vkdb.prof)\n"
    "  -a NAME    the program's argument 0 (default PROGRAM)\n"
    "\n"
    "Without -p, vkdb reads commands from standard input; \"help\" lists them.\n";

// Thrown for errors that end vkdb with a message; main prints the message and exits with the
// status.
struct Failure {
  int status;
  std::string message;
};

void put(int fd, std::string_view s) { core::write_all(fd, s); }

std::string read_whole(const std::string& path) {
  std::optional<std::string> bytes = core::read_file(path);
  if (!bytes) throw Failure{1, "cannot read " + path + ": " + std::strerror(errno)};
  return std::move(*bytes);
}

// What the end of a profiled run needs: the run ends inside the machine.
struct Profiling {
  // Points to a local of vkdb. It stays valid for write_profile because run_to_end never returns,
  // so that frame is not left before the profile is written.
  const Symbols* symbols = nullptr;
  std::unique_ptr<uint64_t[]> counts;
  std::string file, program;
} profiling;

// Called as a plain function pointer once the run has ended, so its input comes from the profiling
// object. Exceptions are caught here, since the caller is the machine's way out and not main.
void write_profile() {
  try {
    Profile p = make_profile(*profiling.symbols, profiling.counts.get());
    if (p.total == 0) return;  // the program did not load
    std::string text = profile_text(p, profiling.program);
    core::Replacement out(profiling.file);
    bool ok = out.fd() >= 0;
    // A write may take only part of the text. If 4096 of 10000 bytes are taken, done becomes 4096
    // and the next write starts there. An interrupted write is tried again with done unchanged,
    // and a result of zero counts as failure, which keeps the loop from spinning.
    for (size_t done = 0; ok && done < text.size();) {
      ssize_t n = ::write(out.fd(), text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      done += ok ? static_cast<size_t>(n) : 0;
    }
    // commit is reached only when the whole text was written, so a partial profile is never
    // committed.
    if (!ok || !out.commit()) {
      put(2, "vkdb: cannot write " + profiling.file + ": " + std::strerror(errno) + "\n");
      return;
    }
    put(2, profile_summary(p, profiling.file));
  } catch (...) {
    put(2, "vkdb: the profile could not be made\n");
  }
}

enum Letter { kSource, kProfile, kOutput, kName };
constexpr core::Letter kLetters[] = {
    {'s', core::Takes::Value, 0, kSource},
    {'p', core::Takes::Nothing, 0, kProfile},
    {'o', core::Takes::Value, 0, kOutput},
    {'a', core::Takes::Value, 0, kName},
};

// Returns 2 with the usage text for a wrong command line and 0 after a session. Files that cannot
// be read or do not fit the program leave by a thrown Failure with status 1.
int vkdb(int argc, char** argv) {
  std::span<const char* const> words(argv + 1, argc > 0 ? static_cast<size_t>(argc - 1) : 0);
  if (words.size() == 1 && std::string_view(words[0]) == "--help") {
    put(1, kUsage);
    return 0;
  }
  if (words.size() == 1 && std::string_view(words[0]) == "--version") {
    put(1, "vkdb 1.0 (Vcode 7)\n");
    return 0;
  }
  bool profile = false;
  std::string output, name;
  std::vector<std::string> source_files;
  size_t next = 0;
  // After a good scan next is the index of PROGRAM. After a failed one it is the index of the
  // option at fault, which the message below names.
  core::Scan scan = core::scan_options(
      words, kLetters,
      [&](const core::Option& o) {
        switch (o.letter.id) {
          case kSource: source_files.emplace_back(o.values[0]); break;
          case kProfile: profile = true; break;
          case kOutput: output = o.values[0]; break;
          case kName: name = o.values[0]; break;
        }
        return 0;
      },
      next);
  if (scan != core::Scan::Ok) {
    put(2, std::string(scan == core::Scan::Missing ? "vkdb: an option lacks its value: "
                                                   : "vkdb: unknown option: ") +
               words[next] + "\n" + kUsage);
    return 2;
  }
  if (next == words.size()) {
    put(2, std::string("vkdb: no program given\n") + kUsage);
    return 2;
  }
  if (!output.empty() && !profile) {
    put(2, std::string("vkdb: -o names the profile file: it goes with -p\n") + kUsage);
    return 2;
  }
  const std::string program = words[next];
  // Every word after PROGRAM belongs to the program, even one that looks like an option of vkdb.
  std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end());

  std::string error;
  std::optional<Program> image = read_program(read_whole(program), &error);
  if (!image) throw Failure{1, program + ": " + error};
  // This has to be checked before the subtraction below, which is unsigned and would wrap to a
  // huge size.
  if (source_files.size() > image->modules.size())
    throw Failure{1, std::to_string(source_files.size()) + " sources for the " +
                         std::to_string(image->modules.size()) + " modules of " + program};
  // The sources name the last modules, in link order.
  std::vector<std::unique_ptr<SourceInfo>> sources;
  // Modules ahead of the named ones get a null entry. With five modules and two sources, three
  // nulls come first and the sources fill entries 3 and 4. A "-" adds a null of its own, so the
  // later sources keep their places.
  std::vector<const SourceInfo*> by_module(image->modules.size() - source_files.size(), nullptr);
  for (const std::string& f : source_files) {
    if (f == "-") {
      by_module.push_back(nullptr);
      continue;
    }
    // Each SourceInfo is allocated on its own, so the raw pointers in by_module stay valid while
    // the vector grows. sources is declared before symbols and therefore outlives it.
    sources.push_back(std::make_unique<SourceInfo>(scan_source(f, read_whole(f))));
    by_module.push_back(sources.back().get());
  }
  // image is moved from here, so its module count must not be read below this line.
  Symbols symbols(std::move(*image), std::move(by_module));
  for (const std::string& w : symbols.warnings()) put(2, "vkdb: warning: " + w + "\n");

  if (name.empty()) name = program;
  std::vector<std::string> argv_of_program{name};
  argv_of_program.insert(argv_of_program.end(), args.begin(), args.end());
  if (profile) {
    profiling.symbols = &symbols;
    // One counter for each 16-bit address; the parentheses set them all to zero.
    profiling.counts.reset(new uint64_t[0x10000]());
    profiling.file = output.empty() ? "vkdb.prof" : output;
    profiling.program = name;
    // Does not return: the process ends inside, after write_profile has run. The lines below are
    // for the interactive debugger only.
    run_to_end(program, argv_of_program, profiling.counts.get(), write_profile);
  }
  // At the prompt Ctrl-C does nothing; while the program runs it stops it.
  ::signal(SIGINT, SIG_IGN);
  Console console;
  Session session(symbols, console, program, name, args);
  session.loop();
  return 0;
}

}  // namespace

}  // namespace vek::debugger

int main(int argc, char** argv) {
  // The program runs in this process: SIGPIPE stays at its default, as
  // under vkx.
  using vek::debugger::put;
  try {
    return vek::debugger::vkdb(argc, argv);
  } catch (const vek::debugger::Failure& f) {
    put(2, "vkdb: " + f.message + "\n");
    return f.status;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise report it as an
    // internal error. Both of these clauses fall through to status 1.
    put(2, "vkdb: out of memory\n");
  } catch (const std::exception& e) {
    put(2, std::string("vkdb: internal error: ") + e.what() + "\n");
  }
  return 1;
}
