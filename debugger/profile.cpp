/*
 * Turns the per-address instruction counters of one run into a Profile and renders it as text.
 * make_profile walks the modules and their procedures, adds up the counters of each address range,
 * and charges each executed address to the source line that covers it. Both lists are sorted
 * there, so profile_text prints them as they stand and profile_summary takes the front entries as
 * the costliest.
 */
#include "debugger/profile.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "debugger/values.h"

namespace vek::debugger {

namespace {

// A total of 0 would divide by zero, so it gives "0.00%"; share(1, 3) gives "33.33%".
std::string share(uint64_t part, uint64_t total) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f%%",
                total ? 100.0 * static_cast<double>(part) / static_cast<double>(total) : 0.0);
  return buf;
}

// Pads on the left and never cuts: "42" in width 5 gets three blanks, a longer string widens its
// column.
std::string right(std::string s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string place_of(const Symbols& sym, int module, int line) {
  std::string file = sym.file(module);
  if (!file.empty()) return file + ":" + std::to_string(line);
  return "line " + std::to_string(line) + " of module " + std::to_string(module + 1);
}

// The range is half open, so the end of one procedure can be the entry of the next without
// counting an address twice.
uint64_t sum(const uint64_t* counts, uint32_t from, uint32_t to) {
  uint64_t n = 0;
  for (uint32_t a = from; a < to; ++a) n += counts[a];
  return n;
}

}  // namespace

Profile make_profile(const Symbols& sym, const uint64_t* counts) {
  Profile p;
  const Program& prog = sym.program();
  p.total = sum(counts, 0, 0x10000);
  // The key is module index, then line, so walking the map gives the order of the text, which the
  // stable sort below keeps for equal counts.
  std::map<std::pair<int, int>, uint64_t> by_line;
  uint64_t attributed = 0;
  for (size_t i = 0; i < prog.modules.size(); ++i) {
    const Module& m = prog.modules[i];
    for (const Code& c : m.procedures) {
      Profile::Procedure row;
      row.instructions = sum(counts, c.entry, c.end);
      if (row.instructions == 0) continue;
      attributed += row.instructions;
      // Each call passes through the header at the entry address, so its counter is the number of
      // calls.
      row.calls = counts[c.entry];
      row.name = sym.name(&c);
      if (row.name == "??") row.name += " " + hex(c.entry);
      if (!c.lines.empty()) row.where = place_of(sym, static_cast<int>(i), c.lines.front().line);
      p.procedures.push_back(std::move(row));
      for (uint32_t a = c.entry; a < c.end; ++a)
        if (counts[a])
          if (const LineMark* l = prog.line_at(static_cast<uint16_t>(a)))
            by_line[{static_cast<int>(i), l->line}] += counts[a];
    }
  }
  // Outside the modules there is only the linker's code: the jump to the
  // start-up sequence and the sequence itself.
  if (p.total > attributed) p.procedures.push_back({"(start-up)", {}, p.total - attributed, 0});
  for (const auto& [key, n] : by_line) {
    Profile::Line row{place_of(sym, key.first, key.second), {}, n};
    if (const SourceInfo* src = sym.source(key.first))
      if (auto text = src->line(key.second)) {
        std::string_view t = *text;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        row.text = t;
      }
    p.lines.push_back(std::move(row));
  }
  // Most first; ties keep the order of the text.
  std::stable_sort(p.procedures.begin(), p.procedures.end(),
                   [](const auto& a, const auto& b) { return a.instructions > b.instructions; });
  std::stable_sort(p.lines.begin(), p.lines.end(),
                   [](const auto& a, const auto& b) { return a.instructions > b.instructions; });
  return p;
}

std::string profile_text(const Profile& p, std::string_view program) {
  std::string out =
      "Profile of " + std::string(program) + ": " + std::to_string(p.total) + " instructions executed\n\n";
  out += "Procedures, by instructions executed:\n";
  out += "instructions    share     calls  procedure\n";
  for (const auto& r : p.procedures) {
    out += right(std::to_string(r.instructions), 12) + right(share(r.instructions, p.total), 9) +
           right(r.calls ? std::to_string(r.calls) : "", 10) + "  " + r.name;
    if (!r.where.empty()) out += " (" + r.where + ")";
    out += "\n";
  }
  out += "\nLines, by instructions executed:\n";
  out += "instructions    share  line\n";
  if (p.lines.empty()) out += "(the program has no line information: compile it with #debug)\n";
  for (const auto& r : p.lines) {
    out +=
        right(std::to_string(r.instructions), 12) + right(share(r.instructions, p.total), 9) + "  " + r.where;
    if (!r.text.empty()) out += "  " + r.text;
    out += "\n";
  }
  return out;
}

std::string profile_summary(const Profile& p, std::string_view file) {
  std::string s = "vkdb: " + std::to_string(p.total) + " instructions";
  // Either list can be empty, so each part of the sentence is guarded before front() is used.
  if (!p.procedures.empty())
    s += "; most in " + p.procedures.front().name + " (" + share(p.procedures.front().instructions, p.total) +
         ")";
  if (!p.lines.empty())
    s += ", at " + p.lines.front().where + " (" + share(p.lines.front().instructions, p.total) + ")";
  return s + "; the profile is in " + std::string(file) + "\n";
}

}  // namespace vek::debugger
