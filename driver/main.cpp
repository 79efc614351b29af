// vk: one command from VEK source to a running program. It runs the tools
// (vktrn, vkld, vkopt, vkdpf, vkcgexe, vkx) as programs, remakes only what
// changed, and runs DOS programs under DOSBox.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/build.h"
#include "driver/context.h"
#include "driver/dos.h"
#include "driver/files.h"
#include "driver/plan.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

using Args = std::vector<std::string>;

struct Verb {
  const char* name;
  const char* operands;
  const char* does;
  int (*run)(Context&, const Args&);
};

int build_command(Context& context, const Args& args) {
  if (args.empty()) throw Error{2, "build needs a source: vk build FILE.vek..."};
  Builder(context, make_plan(context, args)).build();
  return 0;
}

// -O before the sources asks vkcgexe for its improved code.
int exe_command(Context& context, const Args& args) {
  const bool improve = !args.empty() && args[0] == "-O";
  Args sources(args.begin() + (improve ? 1 : 0), args.end());
  if (sources.empty()) throw Error{2, "exe needs a source: vk exe [-O] FILE.vek..."};
  Builder(context, make_plan(context, sources)).exe(improve);
  return 0;
}

// Becomes the tool words[0] with the arguments after it, as the program
// that vk runs: VEKDIR set, SIGPIPE at its default.
[[noreturn]] void start(Context& context, Args words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::setenv("VEKDIR", context.installation().c_str(), 1);
  ::signal(SIGPIPE, SIG_DFL);
  ::execv(words[0].c_str(), argv.data());
  throw Error{1, "cannot run " + words[0] + ": " + std::strerror(errno)};
}

int run_command(Context& context, const Args& args) {
  if (args.empty()) throw Error{2, "run needs a source: vk run FILE.vek [ARG...]"};
  std::string program;
  {
    Builder b(context, make_plan(context, {args[0]}));
    b.build();
    program = b.vx();
  }  // the lock is given back before the program runs
  Args words{context.tool("vkx"), program};
  words.insert(words.end(), args.begin() + 1, args.end());
  start(context, std::move(words));
}

// vkdb on the program made with debugging information: the sources of
// its modules in link order (an installed class by its source in the
// installation), and argument 0 as vk run gives it.
[[noreturn]] void start_vkdb(Context& context, const Args& args, bool profile) {
  std::string program, name;
  std::vector<std::string> words;
  {
    Builder b(context, debugging(make_plan(context, {args[0]})));
    b.build();
    program = b.vx();
    name = b.plan().program + ".vx";
    for (const Unit& u : b.plan().units) {
      std::string cls = context.installation() + "/classes/" + u.name + ".cls";
      words.push_back("-s");
      words.push_back(u.local ? u.source : exists(cls) ? cls : "-");
    }
  }  // the lock is given back before the program runs
  Args all{context.tool("vkdb")};
  if (profile) all.push_back("-p");
  all.insert(all.end(), {"-a", name});
  all.insert(all.end(), words.begin(), words.end());
  all.push_back(program);
  all.insert(all.end(), args.begin() + 1, args.end());
  start(context, std::move(all));
}

int debug_command(Context& context, const Args& args) {
  if (args.empty()) throw Error{2, "debug needs a source: vk debug FILE.vek [ARG...]"};
  start_vkdb(context, args, false);
}

int profile_command(Context& context, const Args& args) {
  if (args.empty()) throw Error{2, "profile needs a source: vk profile FILE.vek [ARG...]"};
  start_vkdb(context, args, true);
}

int dos_command(Context& context, const Args& args) {
  if (args.empty()) throw Error{2, "dos needs a program: vk dos FILE.exe [ARG...]"};
  Args rest(args.begin() + 1, args.end());
  std::string program = args[0];
  if (program.ends_with(".vek")) {
    dosbox_program();  // before the build: without DOSBox it is of no use
    Builder b(context, make_plan(context, {program}));
    b.exe();
    program = b.exe_file();
  }
  return run_dos(program, rest);
}

int clean_command(Context&, const Args& args) {
  if (!args.empty()) throw Error{2, "clean takes no operands"};
  clean();
  return 0;
}

constexpr Verb kVerbs[] = {
    {"build", "FILE.vek...", "compile what changed and link FILE.vx", build_command},
    {"run", "FILE.vek [ARG...]", "build, then run FILE.vx under vkx", run_command},
    {"debug", "FILE.vek [ARG...]", "build with #debug, then run it under vkdb", debug_command},
    {"profile", "FILE.vek [ARG...]", "build with #debug, run it, write vkdb.prof", profile_command},
    {"exe", "[-O] FILE.vek...", "build, then make the DOS program FILE.exe", exe_command},
    {"dos", "FILE.exe [ARG...]", "run FILE.exe under DOSBox (FILE.vek: exe first)", dos_command},
    {"clean", "", "remove what vk made in this directory", clean_command},
};

constexpr std::string_view kVersion = "vk 1.0 (Vcode 7)\n";

std::string usage() {
  std::string u = "Usage: vk [-v] COMMAND [OPERAND...]\n\n";
  for (const auto& v : kVerbs) {
    std::string left = std::string("  vk ") + v.name + (*v.operands ? " " : "") + v.operands;
    u += left + std::string(left.size() < 28 ? 28 - left.size() : 1, ' ') + v.does + "\n";
  }
  u += "\n  -v                        show each step before it runs\n";
  u += "  exe -O                    the improved native code: faster and smaller\n";
  u += "  --help                    this text\n";
  u += "  --version                 the version\n\n";
  u += "vk works in the current directory: objects and its records in .vk/,\n";
  u += "programs as FILE.vx and FILE.exe. VEKDIR names the installation.\n";
  return u;
}

void print(std::string_view text) { core::write_all(1, text); }

int vk(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  bool verbose = false;
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      print(usage());
      return 0;
    }
    if (args[i] == "--version") {
      print(kVersion);
      return 0;
    }
    if (args[i] != "-v" && args[i] != "--verbose")
      throw Error{2, "unknown option " + args[i] + " (vk --help)"};
    verbose = true;
  }
  if (i == args.size()) throw Error{2, "no command given (vk --help lists them)"};
  for (const auto& v : kVerbs) {
    if (args[i] != v.name) continue;
    Context context(verbose);
    return v.run(context, Args(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
  }
  throw Error{2, "unknown command " + args[i] + " (vk --help lists them)"};
}

}  // namespace

}  // namespace vek::driver

int main(int argc, char** argv) {
  // A tool that stops reading its input is the tool's failure to report.
  ::signal(SIGPIPE, SIG_IGN);
  try {
    return vek::driver::vk(argc, argv);
  } catch (const vek::driver::Error& e) {
    vek::driver::say(e.message);
    return e.status;
  } catch (const std::bad_alloc&) {
    vek::driver::say("out of memory");
  } catch (const std::exception& e) {
    vek::driver::say(std::string("internal error: ") + e.what());
  }
  return 1;
}
