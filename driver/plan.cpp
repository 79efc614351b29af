/*
 * Decides which modules make up a program and in what order they are linked. The named sources and
 * the others in the current directory are scanned first, then Planner walks from the named ones
 * through the classes they use, and each unit is listed after the units it needs. A class is
 * sought among the local sources before the installation. Directory sources that nothing reaches
 * stay out of the plan, and conflicts end in an Error before anything is built.
 */
#include "driver/plan.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "driver/classdir.h"
#include "driver/files.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

// Falls back to the path as given when it cannot be resolved, so comparing two results is then a
// comparison of spellings.
std::string real(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::optional<Unit> read_source(const std::string& path, const std::string& stem) {
  auto text = core::read_file(path);
  if (!text) return std::nullopt;
  Unit u;
  u.local = true;
  u.name = stem;
  u.source = path;
  u.text = std::move(*text);
  u.info = scan(u.text);
  u.object = ".vk/" + stem + ".o";
  return u;
}

// The sources of the current directory, by name, in name order.
std::vector<std::string> directory_sources() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    struct stat st;
    // stat follows links, so a link to a regular file counts as a source. The length test drops a
    // file called just ".vek", which has no stem.
    if (n.size() > 4 && n.ends_with(".vek") && ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(n);
  }
  ::closedir(d);
  // readdir gives no particular order; sorting keeps the plan and its messages the same from run
  // to run.
  std::sort(names.begin(), names.end());
  return names;
}

// A depth-first walk over the needs of each source. marks_ keeps local stems under "s:" and
// installed modules under "i:", so a source and an installed module of the same name do not hide
// each other.
class Planner {
 public:
  Planner(Context& context, std::map<std::string, Unit> local) : context_(context), local_(std::move(local)) {
    for (const auto& [stem, u] : local_)
      for (const auto& c : u.info.defines) definers_[c].push_back(stem);
  }

  // `by` is the source that needs this one, or empty.
  void visit_local(const std::string& stem, const std::string& by = {}) {
    // The reference stays valid while the recursion below adds more marks, since std::map does not
    // move its elements.
    int& mark = marks_["s:" + stem];
    if (mark == 2) return;
    // Meeting a source that is still being visited means a circle: if a uses a class of b and b
    // one of a, the second arrival at a ends here with b as `by`.
    if (mark == 1)
      throw Error{1, "the classes of " + local_[stem].source + " and " + by + " need each other"};
    mark = 1;
    Unit& u = local_[stem];
    for (const auto& c : u.info.uses) {
      std::vector<std::string> by;
      for (const auto& s : definers_[c])
        if (s != stem) by.push_back(s);
      if (by.size() > 1)
        throw Error{1, "class " + c + " is declared by both " + local_[by[0]].source + " and " +
                           local_[by[1]].source + "; keep one of them in this directory"};
      // One local definer hides an installed class of the same name.
      if (by.size() == 1)
        visit_local(by[0], u.source);
      else if (exists(context_.installation() + "/classes/" + c + ".dir"))
        visit_installed(c, u.source);
      else
        throw Error{1, u.source + " uses class " + c +
                           ", which no source of this directory declares and which is not installed"};
    }
    mark = 2;
    // Appended only after everything it uses, which is what puts needed units first in the plan.
    order_.push_back(u);
  }

  void visit_installed(const std::string& name, const std::string& by) {
    int& mark = marks_["i:" + name];
    if (mark) return;  // marked at once: an index that goes round in a circle ends here
    mark = 2;
    const std::string& vekdir = context_.installation();
    if (index_.empty()) index_ = read_class_index(core::read_file(vekdir + "/classes/CLASSNDX").value_or(""));
    // The needs come before the module itself, except within a circle, where the module met again
    // is skipped and so may follow one that needs it.
    for (const auto& m : index_[name]) visit_installed(m, "class " + name);
    Unit u;
    u.name = name;
    u.object = vekdir + "/lib/" + name + ".o";
    if (!exists(u.object)) throw Error{1, "module " + u.object + " (needed by " + by + ") is missing"};
    order_.push_back(u);
  }

  // Gives order_ away, so it is called once, after the last visit. Two local sources with the same
  // module name are refused here, since only now is it known which sources take part.
  std::vector<Unit> order() {
    std::map<std::string, std::string> modules;
    for (const auto& u : order_) {
      if (!u.local || u.info.module.empty()) continue;
      auto [at, fresh] = modules.emplace(u.info.module, u.source);
      if (!fresh)
        throw Error{1, at->second + " and " + u.source + " are both MODULE " + u.info.module +
                           "; a module's name must be its own"};
    }
    return std::move(order_);
  }

 private:
  Context& context_;
  std::map<std::string, Unit> local_;
  std::map<std::string, std::vector<std::string>> definers_;
  std::map<std::string, int> marks_;  // 1 while being visited, 2 when done
  std::map<std::string, std::vector<std::string>> index_;
  std::vector<Unit> order_;
};

}  // namespace

std::string source_stem(const std::string& arg) {
  std::string base = base_of(arg);
  if (base.size() <= 4 || !base.ends_with(".vek"))
    throw Error{2, arg + ": not a VEK source (the name must end in .vek)"};
  std::string stem = base.substr(0, base.size() - 4);
  if (stem.find_first_of("\t\n") != std::string::npos)
    throw Error{2, arg + ": a name with a tab or line end"};
  return stem;
}

Plan debugging(Plan plan) {
  plan.place = ".vk/debug/";
  for (Unit& u : plan.units) {
    if (!u.local) continue;
    // The directive goes on the first line without a line end, so the line numbers of the source
    // do not shift. The text is not scanned again, which is why info.debug is set by hand.
    u.text = "#debug; " + u.text;
    u.info.debug = true;
    u.debugging = true;
    // The object path needs the plain name and so is set before the name gets its prefix: for
    // hello the object is .vk/debug/hello.o and the name becomes debug/hello.
    u.object = plan.place + u.name + ".o";
    u.name = "debug/" + u.name;  // its record in .vk/state
  }
  return plan;
}

// The list of sources must not be empty, since the last one names the program.
Plan make_plan(Context& context, const std::vector<std::string>& sources) {
  std::map<std::string, Unit> local;
  std::vector<std::string> named;
  for (const auto& arg : sources) {
    std::string stem = source_stem(arg);
    if (auto at = local.find(stem); at != local.end()) {
      // The same file given twice, even by different paths, is taken once. Two different files
      // with one stem, such as a/x.vek and b/x.vek, would share an object file and are refused.
      if (real(at->second.source) == real(arg)) continue;
      throw Error{2, at->second.source + " and " + arg + " would both make .vk/" + stem + ".o"};
    }
    auto unit = read_source(arg, stem);
    if (!unit) throw Error{1, "cannot read " + arg + ": " + std::strerror(errno)};
    local.emplace(stem, std::move(*unit));
    named.push_back(stem);
  }
  // The named sources come first; a source here of the same name is not
  // looked at.
  for (const auto& file : directory_sources()) {
    std::string stem = file.substr(0, file.size() - 4);
    if (local.count(stem)) continue;
    // A directory source that cannot be read is passed over; if a class in it is needed, the walk
    // reports that class as undeclared unless it is installed.
    if (auto unit = read_source(file, stem)) local.emplace(stem, std::move(*unit));
  }
  Plan plan;
  // Repeats were not added to the list, so a.vek b.vek a.vek makes the program b.
  plan.program = named.back();
  Planner planner(context, std::move(local));
  for (const auto& stem : named) planner.visit_local(stem);
  plan.units = planner.order();
  return plan;
}

}  // namespace vek::driver
