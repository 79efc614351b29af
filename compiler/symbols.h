// The symbol table: one array shared by the class cache (growing up from
// entry 0) and the symbols of this module (growing down from the top), the
// name space behind them, scopes, and the class search path.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/diagnostics.h"
#include "compiler/emitter.h"

namespace vek::compiler {

enum Flag : uint16_t {
  CNST = 0x0001,
  GLOBL = 0x0002,
  PROC = 0x0004,
  PROTO = 0x0008,
  SYS = 0x0010,
  IPROC = 0x0020,
  PUBLC = 0x0040,
  EXTRN = 0x0080,
  CLSS = 0x0100,
  OBJCT = 0x0200,
  IVAR = 0x0400,
  REDIR = 0x0800,
  LINKD = 0x1000,
};

struct Entry {
  uint16_t name;  // offset of the name in the name space
  int16_t value;
  int16_t size;
  uint16_t flags;
};

class Symbols {
 public:
  static constexpr int kEntries = 2048;
  static constexpr int kNameSpace = 6144;
  static constexpr int kPathMax = 128;

  Symbols(Diagnostics& diag, Emitter& out) : diag_(diag), out_(out) {}

  Entry entry[kEntries];
  int cache_top = 0;          // the cache is entries [0, cache_top)
  int read_top = 0;           // of which [0, read_top) came from CLASSDIR at the start
  int symbol_top = kEntries;  // own symbols are [symbol_top, kEntries), newest first
  int name_end = 0;
  // The bytes behind name_end, for the class directory reader.
  char* name_area() { return names_ + name_end; }
  int name_room() const { return kNameSpace - name_end; }

  int current_class = -1;
  int current_iclass = -1;
  int module_anchor = -1;
  int self = -1;        // the predefined symbol
  int local_slots = 1;  // the next free frame slot

  const char* name(int i) const { return names_ + entry[i].name; }
  void set_name(int i, int offset) { entry[i].name = static_cast<uint16_t>(offset); }

  // Enters an own symbol; a duplicate is reported and the old index returned.
  int add(std::string_view name, int size, int value, int flags);
  // Enters an own symbol without the duplicate checks.
  int insert(std::string_view name, int size, int value, int flags);
  // Drops the newest own symbol and its name.
  void remove_newest();
  // Renames an entry "?", so that no lookup finds it again.
  void hide(int i);
  // Newest first among own symbols; −1 (reported with must) when absent.
  int lookup(std::string_view name, bool must);
  int find_class(std::string_view name) const;
  int find_member(int cls, int limit, std::string_view name) const;
  // A member of the class being declared, among the symbols entered since.
  int find_own_member(int cls, std::string_view name) const;
  int find_linked(int anchor, std::string_view name) const;
  int visible_class(std::string_view name, bool must);
  // A class from the cache or, failing that, from NAME.dir along the search
  // path; fatal when it is found nowhere.
  int load_class(std::string_view name);
  // Writes EXT or IREF on the first reference of a member from this module.
  void mark_referenced(int cls, int member);

  // A scope marker remembering the slot counter (given) and the name end.
  void open_scope(int slots);
  // Removes the innermost scope; returns the number of local words it held.
  int close_scope();
  // Reports every entry in [from, to) still waiting for its definition.
  void check_declarations(int from, int to);

  // Moves a finished class (its entry, its public members and the module
  // marker) into the cache and drops the rest of its symbols.
  void enter_class(int cls, int copy_position, int saved_top);
  // Removes the classes that an earlier compilation of the module left.
  void retire(std::string_view module);

  // Class search path: entry 0 from #classpath, ".", $VEKDIR/classes.
  void set_path(int i, std::string_view dir);

 private:
  bool same(int i, std::string_view name) const;

  Diagnostics& diag_;
  Emitter& out_;
  char names_[kNameSpace + 1] = {};  // the extra NUL ends any stale name
  char path_[3][kPathMax + 1] = {};
  Entry scratch_[kEntries];
};

}  // namespace vek::compiler
