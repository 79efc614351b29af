/*
 * Finds the end-to-end cases on disk and builds each into a .vx program with the tools of a tree.
 * discover makes one Case per .out file and reads the modules to link from the source's first
 * line; build compiles or loads those modules in that order, appends the program, links the whole
 * and applies the chosen improvements. Bad test data makes discover throw, while a failed tool run
 * makes build return a Built with ok false and the reason in log.
 */
#include "tests/e2e/programs.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/harness/harness.h"

namespace vek::e2e {

namespace fs = std::filesystem;
using test::read_file;

namespace {

// An empty line in the middle is kept, as an empty argument, but a final line end adds nothing:
// "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

int status_of(const std::string& path, const std::string& text) {
  try {
    size_t used = 0;
    int status = std::stoi(text, &used);
    // Only blanks may follow the number: "3\n" gives 3, while "3x" falls through to the same throw
    // as text that is no number or overflows int.
    if (text.find_first_not_of(" \t\r\n", used) == std::string::npos) return status;
  } catch (const std::exception&) {
  }
  throw std::runtime_error(path + ": not an exit code");
}

}  // namespace

std::vector<std::string> link_line(const std::string& source_text) {
  std::string first = source_text.substr(0, source_text.find('\n'));
  const std::string mark = "! link:";
  // The mark must stand at the very start of the source; otherwise the program links no modules,
  // which is no error.
  if (first.compare(0, mark.size(), mark) != 0) return {};
  std::istringstream words(first.substr(mark.size()));
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

std::vector<Case> discover(const std::string& sources, const std::string& expectations) {
  std::vector<Case> cases;
  for (const auto& entry : fs::directory_iterator(expectations)) {
    if (entry.path().extension() != ".out") continue;
    Case c;
    c.name = entry.path().stem().string();
    // "a@b" gives program "a"; without '@', find returns npos and substr keeps the whole name.
    c.program = c.name.substr(0, c.name.find('@'));
    c.source = sources + "/" + c.program + ".vek";
    c.module_dir = sources;
    auto text = read_file(c.source);
    if (!text) throw std::runtime_error(c.source + ": missing beside " + entry.path().string());
    c.link = link_line(*text);
    // The base includes the variant, so NAME@VARIANT does not inherit NAME.in or NAME.args: a file
    // it lacks means the default.
    std::string base = expectations + "/" + c.name;
    c.out = read_file(base + ".out").value_or("");
    c.input = read_file(base + ".in").value_or("");
    c.err = read_file(base + ".err").value_or("");
    if (auto args = read_file(base + ".args")) c.args = lines(*args);
    if (auto status = read_file(base + ".status")) c.status = status_of(base + ".status", *status);
    cases.push_back(std::move(c));
  }
  // Directory iteration has no specified order; sorting makes the order of cases repeatable.
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  return cases;
}

Built build(const Case& c, const std::string& dir, const std::string& tree, unsigned improve) {
  Built b;
  test::RunOptions options;
  options.cwd = dir;
  options.env["VEKDIR"] = tree;
  const std::string bin = tree + "/bin/";

  // Sends the source through vktrn, from standard input to standard output; on failure it fills
  // b.log, so the caller can return b as it is.
  auto compile = [&](const std::string& source, std::string& module) {
    auto text = read_file(source);
    if (!text) {
      b.log = source + ": cannot read";
      return false;
    }
    auto r = test::run({bin + "vktrn"}, *text, options);
    if (r.status != 0) {
      b.log = source + ": vktrn exit " + std::to_string(r.status) + "\n" + r.err;
      return false;
    }
    module = r.out;
    return true;
  };

  // Runs a filter of the tree on `code` in place.
  auto pass = [&](const char* tool, std::string& code, const std::string& what) {
    auto r = test::run({bin + tool}, code, options);
    if (r.status != 0) {
      b.log = what + ": " + tool + " exit " + std::to_string(r.status) + "\n" + r.err;
      return false;
    }
    code = r.out;
    return true;
  };

  std::string linked;
  for (const std::string& m : c.link) {
    std::string own = c.module_dir + "/" + m + ".vek", module;
    // A source beside the program wins over an installed module of the same name.
    if (fs::exists(own)) {
      if (!compile(own, module)) return b;
    } else if (auto installed = read_file(tree + "/lib/" + m + ".o")) {
      module = *installed;
    } else {
      b.log = c.source + ": no module " + m + " beside it or in " + tree + "/lib";
      return b;
    }
    if ((improve & kOptimizeModules) && !pass("vkopt", module, m)) return b;
    // Object texts are simply joined, so the order of c.link is the order vkld sees, with the
    // program last.
    linked += module;
  }
  std::string program;
  if (!compile(c.source, program)) return b;
  if ((improve & kOptimizeModules) && !pass("vkopt", program, c.source)) return b;
  linked += program;

  auto ld = test::run({bin + "vkld"}, linked, options);
  if (ld.status != 0) {
    b.log = c.source + ": vkld exit " + std::to_string(ld.status) + "\n" + ld.err;
    return b;
  }
  // Both passes rewrite ld.out in place, and the filter goes first so that vkopt works on what it
  // kept. With improve 6 (2 + 4) the modules stay as compiled and both of these run.
  if ((improve & kFilterProgram) && !pass("vkdpf", ld.out, c.source)) return b;
  if ((improve & kOptimizeProgram) && !pass("vkopt", ld.out, c.source)) return b;
  b.program = dir + "/" + c.program + ".vx";
  test::write_file(b.program, ld.out);
  // Set only here, so each early return above leaves ok false.
  b.ok = true;
  return b;
}

}  // namespace vek::e2e
