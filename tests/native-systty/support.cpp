/*
 * Prepares what the native tests run and decodes what comes back. build compiles and links a VEK
 * program through the e2e helper, then feeds the linked file to vkcgexe on standard input and
 * takes the .EXE from its standard output. Screen::parse checks a dump's size once, and the row
 * accessors index cells relying on that check.
 */
#include "tests/native-systty/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/e2e/programs.h"

namespace vek::systty {

Built build(const std::string& name, const std::string& dir) {
  Built b;
  const std::string work = dir + "/" + name;
  ::mkdir(work.c_str(), 0700);
  e2e::Case c;
  c.name = c.program = name;
  c.source = VEK_SYSTTY_DIR "/programs/" + name + ".vek";
  c.module_dir = VEK_E2E_PROGRAMS;  // the report class
  c.link = e2e::link_line(test::read_file(c.source).value_or(""));
  e2e::Built linked = e2e::build(c, work, test::tree());
  if (!linked.ok) {
    b.log = linked.log;
    return b;
  }
  // Set before the translation, so vx names the linked program even when vkcgexe then fails and ok
  // stays false.
  b.vx = linked.program;
  // vkld left the program's LIBDIR in work, where vkcgexe looks for it.
  test::RunOptions o;
  o.cwd = work;
  o.env["VEKDIR"] = test::tree();
  auto r = test::run({test::tool("vkcgexe")}, test::read_file(b.vx).value_or(""), o);
  if (r.status != 0) {
    b.log = name + ": vkcgexe exit " + std::to_string(r.status) + "\n" + r.err;
    return b;
  }
  b.exe = r.out;
  b.ok = true;
  return b;
}

std::string assemble(const std::string& name) {
  const std::string path = VEK_SYSTTY_DIR "/" + name + ".s";
  auto source = test::read_file(path);
  test::RunResult r;
  if (source) r = test::run({test::tool("vs86")}, *source);
  if (!source || r.status != 0 || r.out.empty()) {
    ADD_FAILURE() << path << " does not assemble: " << r.err;
    return {};
  }
  return r.out;
}

dosbox::Program program(const std::string& image, const std::string& args, const char* ext) {
  dosbox::Program p;
  p.image = image;
  p.args = args;
  p.ext = ext;
  return p;
}

std::string library(const std::string& name) {
  return test::read_file(test::tree() + "/lib/" + name).value_or("");
}

std::optional<Screen> Screen::parse(const std::string& dump) {
  if (dump.size() < 5) return std::nullopt;
  Screen s;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(dump[i]); };
  s.col = byte(0);
  s.row = byte(1);
  s.mode = byte(2);
  s.columns = byte(3);
  s.lines = byte(4);
  s.cells = dump.substr(5);
  // Two bytes a cell: an 80 by 25 screen needs 2 * 80 * 25 = 4000 bytes after the five of the
  // header.
  if (s.cells.size() != static_cast<size_t>(2 * s.columns * s.lines)) return std::nullopt;
  return s;
}

std::string Screen::text(int r) const {
  std::string t = at(r, 0, columns);
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string Screen::at(int r, int c, int n) const {
  std::string t;
  for (; c < columns && n > 0; ++c, --n) t += cells[2 * (r * columns + c)];
  return t;
}

std::string Screen::attrs(int r) const {
  std::string runs;
  // The inner loop moves c past at least one cell, since it starts on the cell that gave a.
  for (int c = 0; c < columns;) {
    unsigned char a = cells[2 * (r * columns + c) + 1];
    int n = 0;
    while (c < columns && static_cast<unsigned char>(cells[2 * (r * columns + c) + 1]) == a) ++c, ++n;
    char run[16];
    std::snprintf(run, sizeof run, "%s%02X*%d", runs.empty() ? "" : " ", a, n);
    runs += run;
  }
  return runs;
}

std::string names_sorted(const std::string& out) {
  std::istringstream in(out);
  std::string result, line;
  std::vector<std::string> names;
  // Sorts and emits the names gathered since the last other line, so that sorting never crosses
  // such a line; the call after the loop covers a run that ends the output.
  auto flush = [&] {
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) result += n + "\n";
    names.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("name ", 0) == 0) {
      names.push_back(line);
      continue;
    }
    flush();
    result += line + "\n";
  }
  flush();
  return result;
}

}  // namespace vek::systty
