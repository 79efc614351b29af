/*
 * Brings a program's objects, its linked .vx and its translated .exe up to date, redoing a step
 * only when its recorded inputs or its result no longer match. Each step compares digests with
 * state_ and the files on disk; on a mismatch it drops the old record and file, runs the tool
 * through make() and saves a new record. Errors in a step go through fail(), which deletes
 * whatever targets_ names, so targets_ must be set before the stage it describes. The lock taken
 * in the constructor covers the state and CLASSDIR until the destructor.
 */
#include "driver/build.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "driver/classdir.h"
#include "driver/files.h"
#include "runtime/core/replace.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

// These paths are relative, so the process has to stay in the directory where it started.
constexpr const char* kDir = ".vk";
constexpr const char* kState = ".vk/state";
constexpr const char* kWork = ".vk/exe";  // the steps from the modules to the .exe

// A file that is missing, unreadable or malformed counts as one without classes.
std::vector<ClassEntry> entries_of(const std::string& path) {
  auto bytes = core::read_file(path);
  if (!bytes) return {};
  return read_classdir(*bytes).value_or(std::vector<ClassEntry>{});
}

// The "-" for an unreadable file lets it take part in comparisons and keys without a special case.
std::string hash_of(const std::string& path) {
  auto bytes = core::read_file(path);
  return bytes ? digest(*bytes) : "-";
}

// An installed module as the manual pipeline writes it.
std::string shown_path(const Unit& u) { return u.local ? u.object : "$VEKDIR/lib/" + u.name + ".o"; }

// vkld with the modules on standard input, in `cwd`, where it writes LIBDIR.
Command linker(const std::string& vkld, std::string modules, const std::string& cwd) {
  Command c;
  c.argv = {vkld};
  c.feed = true;
  c.input = std::move(modules);
  c.cwd = cwd;
  return c;
}

// Splits at newlines, drops one trailing carriage return and skips empty lines: "A\r\n\nB" gives
// "A" and "B". A last line without a newline is kept.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.emplace_back(line);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
  }
  return out;
}

// Two runs of vk in one directory take turns: CLASSDIR, LIBDIR and the
// state are shared. The lock goes with the handle.
int lock() {
  if (!is_directory(kDir)) throw Error{1, ".vk is not a directory"};
  // Close-on-exec keeps the tools from inheriting the descriptor; a tool that outlived vk would
  // otherwise go on holding the lock.
  int fd = ::open(".vk/lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    // Saved first, since close() may change errno.
    int e = errno;
    if (fd >= 0) ::close(fd);
    throw Error{1, std::string("cannot lock .vk/lock: ") + std::strerror(e)};
  }
  return fd;
}

}  // namespace

// The state is read only under the lock, so a run still in progress finishes before its outputs
// are judged.
void clean() {
  if (!exists(kDir)) return;
  int fd = lock();
  State s = load_state(kState);
  // Only what is still as vk made it: a file the user has put there since
  // stays.
  for (const auto& [file, made] : s.outputs)
    if (hash_of(file) == made.hash) ::unlink(file.c_str());
  if (!s.classdir.empty() && hash_of("CLASSDIR") == s.classdir) ::unlink("CLASSDIR");
  // The error_code form does not throw, so the lock is closed before a failure is reported.
  std::error_code ec;
  std::filesystem::remove_all(kDir, ec);
  ::close(fd);
  if (ec) throw Error{1, "cannot remove .vk: " + ec.message()};
}

// The order matters: .vk/ must exist before the lock file can be made in it, and the state is
// loaded after locking so that it includes what a previous holder saved. An existing directory is
// the normal case on later runs.
Builder::Builder(Context& context, Plan plan) : context_(context), plan_(std::move(plan)) {
  if (::mkdir(kDir, 0777) != 0 && errno != EEXIST)
    throw Error{1, std::string("cannot make .vk: ") + std::strerror(errno)};
  lock_ = lock();
  if (!plan_.place.empty() && ::mkdir(plan_.place.c_str(), 0777) != 0 && errno != EEXIST)
    throw Error{1, "cannot make " + plan_.place + ": " + std::strerror(errno)};
  state_ = load_state(kState);
  targets_ = {vx()};
}

// Closing releases the lock, also when fail() throws out of a build.
Builder::~Builder() {
  if (lock_ >= 0) ::close(lock_);
}

void Builder::save() {
  if (!save_state(state_, kState)) throw Error{1, std::string("cannot write ") + kState};
}

// Records of objects already compiled stay in the saved state, so the next run does not repeat
// them. The result of save_state is ignored so that the caller gets `message`, the first cause.
void Builder::fail(const std::string& message) {
  for (const auto& t : targets_) {
    ::unlink(t.c_str());
    state_.outputs.erase(t);
  }
  save_state(state_, kState);
  throw Error{1, message};
}

// As fail() throws, a tool that did not start or returned a nonzero status never reaches commit(),
// and `to` is not replaced.
void Builder::make(const std::string& what, Command c, const std::string& to, const std::string& from) {
  core::Replacement out(to);
  if (out.fd() < 0) fail("cannot write " + to + ": " + std::strerror(errno));
  // Stays -1 without `from`, as for commands that carry their input in c.input.
  int in = -1;
  if (!from.empty() && (in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
    fail("cannot read " + from + ": " + std::strerror(errno));
  c.in = in;
  c.out = out.fd();
  // Appended, so that variables the caller set, such as VKCGEXE_IMPROVE, remain.
  c.env.emplace_back("VEKDIR", context_.installation());
  Outcome o = run(c);
  // Closed before the checks, because fail() does not return.
  if (in >= 0) ::close(in);
  if (!o.started) fail("cannot run " + c.argv[0] + ": " + o.error);
  if (o.status != 0) fail(what + " failed");
  if (!out.commit()) fail("cannot write " + to + ": " + std::strerror(errno));
}

// The entries the compiler would find for the class now: CLASSDIR's, else
// those of NAME.dir here or in the installation.
std::string Builder::classes_fingerprint(const std::string& name) {
  std::string fp = class_fingerprint(entries_of("CLASSDIR"), name);
  for (const std::string& dir : {std::string("."), context_.installation() + "/classes"}) {
    // The first place that knows the class wins. If none does, "-" is the result and is recorded
    // like any other, so a class that turns up later makes its users out of date.
    if (fp != "-") break;
    fp = class_fingerprint(entries_of(dir + "/" + name + ".dir"), name);
  }
  return fp;
}

bool Builder::fresh(const Unit& u) {
  auto at = state_.objects.find(u.name);
  if (at == state_.objects.end()) return false;
  const ObjectRecord& r = at->second;
  if (r.source != digest(u.text) || r.tool != stamp(context_.tool("vktrn")) || r.object != hash_of(u.object))
    return false;
  // Equal sizes and a match for each name below are both needed: a record of A and B against a
  // unit that now uses only A would pass the loop alone.
  if (r.uses.size() != u.info.uses.size()) return false;
  for (const auto& c : u.info.uses) {
    auto used = r.uses.find(c);
    if (used == r.uses.end() || used->second != classes_fingerprint(c)) return false;
  }
  // Its own classes must still be in CLASSDIR as it left them, for the
  // modules compiled after it.
  auto here = entries_of("CLASSDIR");
  for (const auto& [c, fp] : r.defines)
    if (class_fingerprint(here, c) != fp) return false;
  return true;
}

void Builder::compile(const Unit& u) {
  if (fresh(u)) return;
  std::string vktrn = context_.tool("vktrn");
  context_.note(u.debugging ? "{ printf '#debug; '; cat " + u.source + "; } | vktrn > " + u.object
                            : "vktrn < " + u.source + " > " + u.object);
  // With the object gone, a run killed during compilation leaves a record in .vk/state that no
  // longer matches the disk, so fresh() rejects it. Erasing the record does the same for the state
  // that fail() saves.
  state_.objects.erase(u.name);
  ::unlink(u.object.c_str());
  Command c;
  c.argv = {vktrn};
  c.feed = true;  // the bytes that were hashed are the bytes compiled
  c.input = u.text;
  make("compiling " + u.source, std::move(c), u.object);

  ObjectRecord r{digest(u.text), hash_of(u.object), stamp(vktrn), {}, {}};
  // Taken after the compiler has run, from CLASSDIR as it then stands, since fresh() compares with
  // the directory that runs leave behind.
  for (const auto& used : u.info.uses) r.uses[used] = classes_fingerprint(used);
  auto here = entries_of("CLASSDIR");
  for (const auto& own : u.info.defines)
    if (std::string fp = class_fingerprint(here, own); fp != "-") r.defines[own] = fp;
  state_.objects[u.name] = std::move(r);
  // clean() deletes CLASSDIR only while it still has this hash.
  state_.classdir = hash_of("CLASSDIR");
  // Saved after each module, so that a later failure does not cost the finished ones.
  save();
}

// The key covers the linker and the path and contents of each object in plan order, so reordering
// the units also relinks.
void Builder::link() {
  std::string vkld = context_.tool("vkld");
  Digest key;
  key.add("vkld").add(stamp(vkld));
  std::string input, shown;
  for (const auto& u : plan_.units) {
    // Read once, so that the bytes in the key are the bytes linked.
    auto bytes = core::read_file(u.object);
    if (!bytes) fail("cannot read " + u.object + ": " + std::strerror(errno));
    key.add(u.object).add(digest(*bytes));
    input += *bytes;
    shown += " " + shown_path(u);
  }
  const std::string file = vx(),
                    libdir = (plan_.place.empty() ? ".vk/" : plan_.place) + plan_.program + ".libdir";
  // Skipping needs the same inputs, an untouched .vx and the library list that came with it.
  auto at = state_.outputs.find(file);
  if (at != state_.outputs.end() && at->second.key == key.hex() && at->second.hash == hash_of(file) &&
      exists(libdir))
    return;
  context_.note("cat" + shown + " | vkld > " + file);
  state_.outputs.erase(file);
  ::unlink(file.c_str());
  // The temporary file lies beside its target, as rename() cannot cross file systems. With place
  // "out/" and program "prog", "out/prog.vx.made" becomes "out/prog.vx"; without a place it is
  // ".vk/prog.vx".
  const std::string made = plan_.place.empty() ? ".vk/" + file : file + ".made";
  make("linking " + file, linker(vkld, std::move(input), kDir), made);
  // The library list moves first, so the new .vx never appears without it.
  if (::rename(".vk/LIBDIR", libdir.c_str()) != 0 || ::rename(made.c_str(), file.c_str()) != 0)
    fail("cannot write " + file + ": " + std::strerror(errno));
  state_.outputs[file] = {key.hex(), hash_of(file)};
  save();
}

// Plan order counts, because each compilation may change the CLASSDIR that later units are checked
// against. Units that are not local are linked as they are.
void Builder::build() {
  for (const auto& u : plan_.units)
    if (u.local) compile(u);
  link();
}

// targets_ follows the stage: a refusal for #debug removes only the .exe, a failed build removes
// both files, and a failed translation spares the .vx, which is good by then.
void Builder::exe(bool improve) {
  targets_ = {exe_file()};
  for (const auto& u : plan_.units)
    if (u.local && u.info.debug)
      fail(u.source +
           " is compiled with #debug, which vkcgexe cannot translate; remove the directive to make " +
           exe_file());
  targets_ = {vx(), exe_file()};
  build();
  targets_ = {exe_file()};
  translate(improve);
}

void Builder::translate(bool improve) {
  const std::string file = exe_file();
  const std::string vkopt = context_.tool("vkopt"), vkld = context_.tool("vkld"),
                    vkdpf = context_.tool("vkdpf"), vkcgexe = context_.tool("vkcgexe");
  Digest key;
  for (const auto& t : {vkopt, vkld, vkdpf, vkcgexe}) key.add(t).add(stamp(t));
  key.add(improve ? "improved" : "default");
  // Covers all units, so a changed installed module also causes a new translation.
  for (const auto& u : plan_.units) key.add(u.object).add(hash_of(u.object));
  // vkcgexe takes each library NAME.x from the current directory, else from
  // the installation.
  auto libs = lines(core::read_file(".vk/" + plan_.program + ".libdir").value_or(""));
  for (const auto& lib : libs) {
    std::string here = lib + ".x";
    // The prefix separates the two places: adding a local copy identical to the installed one
    // still changes the key.
    key.add(lib).add(exists(here) ? "here " + hash_of(here)
                                  : "installed " + hash_of(context_.installation() + "/lib/" + here));
  }
  auto at = state_.outputs.find(file);
  if (at != state_.outputs.end() && at->second.key == key.hex() && at->second.hash == hash_of(file)) return;
  state_.outputs.erase(file);
  ::unlink(file.c_str());

  std::error_code ec;
  // An error here needs no check of its own, since mkdir fails if the directory is still there.
  std::filesystem::remove_all(kWork, ec);
  if (::mkdir(kWork, 0777) != 0) fail(std::string("cannot make ") + kWork + ": " + std::strerror(errno));
  const std::string work = kWork;
  // The tools run in the work directory, where vkld leaves LIBDIR and
  // vkdpf and vkcgexe their temporary files.
  auto tool = [&](const std::string& path, std::vector<std::string> args = {}) {
    Command c;
    c.argv = {path};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.cwd = work;
    return c;
  };
  std::string input, shown;
  for (size_t i = 0; i < plan_.units.size(); ++i) {
    const Unit& u = plan_.units[i];
    // The position keeps units of the same name apart and shows the link order; the first unit
    // "main" gives "1-main.o".
    std::string opt = work + "/" + std::to_string(i + 1) + "-" + u.name + ".o";
    context_.note("vkopt < " + shown_path(u) + " > " + opt);
    // make() opens both files itself, so their paths are relative to the driver's directory, not
    // to the tool's.
    make("optimizing " + u.object, tool(vkopt), opt, u.object);
    input += core::read_file(opt).value_or("");
    shown += " " + opt;
  }
  context_.note("cat" + shown + " | vkld > " + work + "/link.vx");
  make("linking the optimized modules of " + file, linker(vkld, std::move(input), work), work + "/link.vx");
  context_.note("vkdpf < " + work + "/link.vx | vkopt > " + work + "/prog.vx");
  make("vkdpf on " + file, tool(vkdpf, {"-T."}), work + "/dpf.vx", work + "/link.vx");
  make("optimizing " + file, tool(vkopt), work + "/prog.vx", work + "/dpf.vx");
  char cwd[4096];
  // vkcgexe runs in the work directory and would miss local libraries without these links. Their
  // targets are absolute because a relative one would be resolved from the link's own directory.
  for (const auto& lib : libs)
    if (std::string here = lib + ".x"; exists(here) && ::getcwd(cwd, sizeof cwd))
      ::symlink((std::string(cwd) + "/" + here).c_str(), (work + "/" + here).c_str());
  const std::string made = ".vk/" + file;
  Command translator = tool(vkcgexe, {"-T."});
  // Set either way, so that what the key says is what vkcgexe does.
  translator.env = {{"VKCGEXE_IMPROVE", improve ? "1" : "0"}};
  context_.note(std::string(improve ? "VKCGEXE_IMPROVE=1 " : "") + "vkcgexe < " + work + "/prog.vx > " +
                file);
  make("translating " + file, translator, made, work + "/prog.vx");
  if (::rename(made.c_str(), file.c_str()) != 0) fail("cannot write " + file + ": " + std::strerror(errno));
  // Hashed in its final place, the file that the next run and clean() will compare.
  state_.outputs[file] = {key.hex(), hash_of(file)};
  save();
}

}  // namespace vek::driver
