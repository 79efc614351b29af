/*
 * Cached classes and this module's symbols grow towards each other in one array, and insert
 * refuses a symbol when they meet. Names are stacked in a separate byte area, so dropping symbols
 * means setting symbol_top and name_end back together. A cached class is a run of entries: the
 * class, its members flagged IVAR, then a module marker with flags 0; find_member and retire rely
 * on that order. enter_class moves a finished class into the cache, and since links and objects
 * refer to classes by cache index, retire has to renumber them.
 */
#include "compiler/symbols.h"

#include <algorithm>
#include <cstring>

#include "compiler/classdir.h"

namespace vek::compiler {

bool Symbols::same(int i, std::string_view name) const {
  // Most names differ in their first bytes: compare in place, no call.
  const char* s = names_ + entry[i].name;
  size_t n = name.size();
  for (size_t k = 0; k < n; ++k)
    if (s[k] != name[k]) return false;
  return s[n] == '\0';
}

int Symbols::add(std::string_view name, int size, int value, int flags) {
  // Names starting with '*' or '+' may repeat, as the "*" of nested scopes does. For others the
  // lookup covers every open scope, so a local cannot reuse a global's name; only a procedure
  // definition may follow its PROTO entry.
  if (name[0] != '*' && name[0] != '+') {
    if (find_class(name) >= 0) diag_.error("duplicate symbol (class conflict)", name);
    int old = lookup(name, false);
    if (old >= 0) {
      bool definition =
          (flags & (PROC | PROTO)) == PROC && (entry[old].flags & (PROC | PROTO)) == (PROC | PROTO);
      if (!definition) {
        diag_.error("duplicate symbol", name);
        return old;
      }
    }
  }
  return insert(name, size, value, flags);
}

int Symbols::insert(std::string_view name, int size, int value, int flags) {
  // With 2000 cached entries, 48 of the 2048 are left for own symbols.
  if (symbol_top - 1 < cache_top) diag_.fatal("too many symbols", name);
  int len = static_cast<int>(name.size());
  if (name_end + len + 1 >= kNameSpace) diag_.fatal("out of name space", name);
  int i = --symbol_top;
  std::memcpy(names_ + name_end, name.data(), name.size());
  names_[name_end + len] = '\0';
  entry[i].name = static_cast<uint16_t>(name_end);
  name_end += len + 1;
  entry[i].value = static_cast<int16_t>(value);
  entry[i].size = static_cast<int16_t>(size);
  // Whatever is entered while a class is being declared becomes a member of it.
  entry[i].flags = static_cast<uint16_t>(flags | (current_class >= 0 ? IVAR : 0));
  return i;
}

void Symbols::remove_newest() {
  // Works only for the newest symbol, whose name is the last one stored.
  name_end = entry[symbol_top].name;
  ++symbol_top;
}

void Symbols::hide(int i) {
  char* s = names_ + entry[i].name;
  s[0] = '?';
  s[1] = '\0';
}

int Symbols::lookup(std::string_view name, bool must) {
  for (int i = symbol_top; i < kEntries; ++i)
    if (same(i, name)) return i;
  if (must) diag_.error("undefined symbol", name);
  return -1;
}

int Symbols::find_class(std::string_view name) const {
  for (int i = 0; i < cache_top; ++i)
    if ((entry[i].flags & CLSS) && same(i, name)) return i;
  return -1;
}

int Symbols::find_member(int cls, int limit, std::string_view name) const {
  // The first entry without IVAR, a marker or another class, ends the members.
  for (int i = cls + 1; i < limit && (entry[i].flags & IVAR); ++i)
    if (same(i, name)) return i;
  return -1;
}

int Symbols::find_own_member(int cls, std::string_view name) const {
  for (int i = symbol_top; i < cls; ++i)
    if (same(i, name)) return i;
  return -1;
}

int Symbols::find_linked(int anchor, std::string_view name) const {
  // Links were entered before their anchor, so they lie directly above it. A link to a retired
  // class holds -1 and is passed over.
  for (int i = anchor + 1; i < kEntries && (entry[i].flags & REDIR); ++i) {
    int c = entry[i].value;
    if (c >= 0 && c < cache_top && same(c, name)) return c;
  }
  return -1;
}

int Symbols::visible_class(std::string_view name, bool must) {
  int c = -1;
  if (current_class >= 0) c = find_linked(current_class, name);
  if (c < 0 && module_anchor >= 0) c = find_linked(module_anchor, name);
  if (c < 0 && must) diag_.error("class not available", name);
  return c;
}

void Symbols::set_path(int i, std::string_view dir) {
  size_t n = std::min(dir.size(), static_cast<size_t>(kPathMax));
  std::memcpy(path_[i], dir.data(), n);
  path_[i][n] = '\0';
}

int Symbols::load_class(std::string_view name) {
  int c = find_class(name);
  if (c >= 0) return c;
  for (const char* dir : path_) {
    size_t dlen = std::strlen(dir);
    // The 6 covers the slash, ".dir" and the NUL: for "io" a directory of 120 characters just fits
    // into 128, one of 121 is skipped.
    if (dlen == 0 || dlen + name.size() + 6 > kPathMax) continue;
    char file[kPathMax + 1];
    std::memcpy(file, dir, dlen);
    file[dlen] = '/';
    std::memcpy(file + dlen + 1, name.data(), name.size());
    std::memcpy(file + dlen + 1 + name.size(), ".dir", 5);
    if (read_class_directory(*this, diag_, file)) {
      c = find_class(name);
      if (c < 0) break;
      return c;
    }
  }
  diag_.fatal("class not available", name);
}

void Symbols::mark_referenced(int cls, int member) {
  if (member < 0) return;
  Entry& m = entry[member];
  // LINKD makes this happen once; afterwards value holds the reference number.
  if ((m.flags & (LINKD | EXTRN)) == EXTRN) {
    int ref = out_.new_external();
    m.value = static_cast<int16_t>(ref);
    out_.named(vcode::EXT, ref, name(cls), name(member));
    m.flags |= LINKD;
  } else if ((m.flags & (LINKD | IPROC)) == IPROC) {
    int ref = out_.new_interface_ref();
    m.value = static_cast<int16_t>(ref);
    out_.named(vcode::IREF, ref, name(cls), name(member));
    m.flags |= LINKD;
  }
}

void Symbols::open_scope(int slots) { add("*", name_end, slots, 0); }

int Symbols::close_scope() {
  for (int i = symbol_top; i < kEntries; ++i) {
    if (names_[entry[i].name] == '*' && names_[entry[i].name + 1] == '\0') {
      symbol_top = i + 1;
      // The marker's size holds the name end from before the marker itself was stored, so its own
      // name is released too.
      name_end = entry[i].size;
      int words = local_slots - entry[i].value;
      local_slots = entry[i].value;
      return words;
    }
  }
  return 0;
}

void Symbols::check_declarations(int from, int to) {
  for (int i = from; i < to; ++i)
    if (entry[i].flags & PROTO) diag_.error("missing procedure declaration", name(i));
}

// The newest symbol must be the module marker and carry PUBLC, or the loop would pass it over.
// Walking down from cls puts the class first and its members in declaration order. The entries go
// through scratch_ because the growing cache may reach those still being read.
void Symbols::enter_class(int cls, int copy_position, int saved_top) {
  int n = 0;
  for (int i = cls; i >= symbol_top; --i) {
    if (i != cls && !(entry[i].flags & PUBLC)) continue;
    const char* s = names_ + entry[i].name;
    size_t len = std::strlen(s) + 1;
    if (copy_position + len > static_cast<size_t>(kNameSpace)) len = 0;
    std::memmove(names_ + copy_position, s, len);
    scratch_[n] = entry[i];
    scratch_[n].name = static_cast<uint16_t>(copy_position);
    copy_position += static_cast<int>(len);
    ++n;
  }
  scratch_[n - 1].flags = 0;  // the module marker
  for (int k = 0; k < n; ++k) entry[cache_top++] = scratch_[k];
  name_end = copy_position;
  symbol_top = saved_top;
}

namespace {

// Where a cache index lands after [first, last] was removed; −1 inside.
int16_t moved(int16_t index, int first, int last) {
  // With 2 to 4 removed, 6 becomes 3, 3 becomes -1 and 1 stays.
  if (index > last) return static_cast<int16_t>(index - (last - first + 1));
  if (index >= first) return -1;
  return index;
}

}  // namespace

void Symbols::retire(std::string_view module) {
  int cls = -1;
  for (int i = 0; i < cache_top; ++i) {
    if (entry[i].flags & CLSS) {
      cls = i;
    } else if (entry[i].flags == 0 && cls >= 0 && same(i, module)) {
      int count = i - cls + 1;
      int old_top = cache_top;
      std::memmove(entry + cls, entry + i + 1, sizeof(Entry) * static_cast<size_t>(cache_top - i - 1));
      cache_top -= count;
      // With 7 entries read and 0 to 2 removed, read_top becomes 4.
      if (cls < read_top) read_top = cls + std::max(0, read_top - i - 1);
      // Links and objects of this module keep naming the classes they named.
      for (int k = symbol_top; k < kEntries; ++k) {
        Entry& e = entry[k];
        if (e.flags & REDIR)
          e.value = moved(e.value, cls, i);
        else if ((e.flags & OBJCT) && e.size >= 0 && e.size < old_top)
          e.size = moved(e.size, cls, i);
      }
      // The next class has moved down to cls, which therefore names it already; the scan resumes
      // behind it.
      i = cls;
    }
  }
}

}  // namespace vek::compiler
