/*
 * Shows a box with directories on the left and matching files on the right and lets the user walk
 * the tree until a file is chosen. Each step into a directory changes the process's current
 * directory, reads the names into one fixed store and sorts them; keys then act on the active pane
 * until another directory is needed. The current directory is noted before the box opens and set
 * again after it closes, so callers see no change.
 */
#include "setup/file_box.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/classlib/vstring.h"

namespace vek::setup {

namespace {

// File names grow from the bottom and directory names from the top, so either kind may use
// whatever room the other leaves.
constexpr size_t kStoreBytes = 1024;  // the names of both lists
constexpr size_t kLongestName = 127;
constexpr size_t kLongestPath = 127;
constexpr size_t kMostNames = kStoreBytes / 2;  // every name takes two bytes at least
constexpr size_t kDirectoryBuffer = 4096;

// The names of one pane: offsets into the shared store, a selection and
// the first line shown.
struct List {
  uint16_t name[kMostNames];
  int count = 0, sel = 0, top = 0;
};

// Keeps a reference to the colours and plain pointers to title and suffix, so these must outlive
// the object.
class FileBox {
 public:
  FileBox(Screen& screen, system::System& sys, int col, int row, int width, int height, const Colors& colors,
          Frame frame, const char* title, const char* suffix)
      : s_(screen),
        sys_(sys),
        col_(col),
        row_(row),
        width_(width),
        height_(height),
        colors_(colors),
        frame_(frame),
        title_(title),
        suffix_(suffix),
        pane_((width - 6) / 2),
        lines_(height - 3) {}

  // False when nothing was chosen; else result holds the chosen path.
  bool run(const char* dir, char* result) {
    draw_frame();
    if (std::strlen(dir) >= sizeof path_) {
      show_message("invalid path");
      return false;
    }
    str::copy(path_, dir);
    // The outer loop runs once for each directory listed, the inner one once for each key. Relist
    // leaves the inner loop and has the changed path_ read.
    for (;;) {
      if (!read_directory()) return false;
      // Start in the file pane when there is something to choose, else among the directories.
      List* active = files_.count ? &files_ : &dirs_;
      for (Step step = Step::Stay; step == Step::Stay;) {
        draw_lists(active);
        step = handle(s_.key_at(pane_col(active), list_row(*active)), active);
        if (step == Step::Chosen) return choose_file(result);
        if (step == Step::Cancel) return false;
      }
    }
  }

 private:
  enum class Step : uint8_t { Stay, Relist, Chosen, Cancel };

  // active is a reference because Left and Tab change which pane the next keys go to.
  Step handle(int key, List*& active) {
    switch (key) {
      case keys::kDown:
      case keys::kCtrlN: move(*active, active->sel + 1); break;
      case keys::kUp:
      case keys::kCtrlP: move(*active, active->sel - 1); break;
      case keys::kPageDown:
      case keys::kCtrlF: move(*active, active->sel + lines_); break;
      case keys::kPageUp:
      case keys::kCtrlB: move(*active, active->sel - lines_); break;
      case keys::kEnd:
      case keys::kCtrlE: move(*active, active->count - 1); break;
      case keys::kHome:
      case keys::kCtrlA: move(*active, 0); break;
      case keys::kEnter:
      case keys::kRight:
        // An empty list has no name at sel, so Enter and Right do nothing there.
        if (active->count == 0) break;
        if (active == &files_) return Step::Chosen;
        return enter(name(dirs_, dirs_.sel));
      case keys::kLeft:
        if (active == &files_) {
          active = switch_to(&dirs_, active);
        } else if (dirs_.count) {
          // From the directory pane, Left enters the first name of the sorted list, whatever is
          // selected.
          return enter(name(dirs_, 0));
        }
        break;
      case keys::kTab: active = switch_to(active == &files_ ? &dirs_ : &files_, active); break;
      case keys::kEscape:
      case ':': return Step::Cancel;
    }
    return Step::Stay;
  }

  const char* name(const List& l, int i) const { return store_ + l.name[i]; }
  int pane_col(const List* l) const { return l == &dirs_ ? col_ + 2 : col_ + pane_ + 4; }
  int list_row(const List& l) const { return row_ + 2 + l.sel - l.top; }

  void draw_frame() {
    s_.framed_box(col_, row_, col_ + width_, row_ + height_ + 1, colors_[kArea], colors_[kFrame], frame_);
    int n = static_cast<int>(std::strlen(title_));
    s_.text(col_ + (width_ - n) / 2, row_, colors_[kFrame], title_);
  }

  // Lists the directory path_ names into the two lists; false (after the
  // message) when it cannot be read.
  bool read_directory() {
    // The stored offsets lose their meaning once the store is filled again, so both lists start
    // empty, with selection and scroll position at 0.
    files_ = List();
    dirs_ = List();
    char here[kLongestPath + 1];
    // Changing the directory first makes getdir return its full path, and lets stat below work
    // with bare entry names. here limits the path to 127 characters.
    if (system::System::chdir(path_) < 0 || system::System::getdir(here, sizeof here) < 0) {
      show_message("invalid path");
      return false;
    }
    str::copy(path_, here);
    int handle = sys_.opendir(path_);
    if (handle < 0) {
      show_message("invalid path");
      return false;
    }
    size_t low = 0, high = kStoreBytes;
    char entry[system::Directories::kNameMax + 1];
    long n;
    while ((n = sys_.readdir(handle, entry, sizeof entry)) >= 0) {
      // Drops "." and hidden names such as ".profile"; ".." stays, as the way up.
      if (entry[0] == '.' && entry[1] != '.') continue;
      if (static_cast<size_t>(n) > kLongestName) continue;
      bool directory = entry[0] == '.';
      if (!directory) {
        uint16_t status[system::kStatusWords];
        // An entry whose status cannot be read is left out, without a message.
        if (system::System::stat(entry, status) < 0) continue;
        directory = status[2] & system::kModeDirectory;
      }
      // The suffix filters files only; directories must remain reachable whatever their names.
      if (!directory && !std::string_view(entry).ends_with(suffix_)) continue;
      size_t need = n + 1;
      // need includes the NUL. With low at 600 and high at 610, a name of ten characters needs 11
      // bytes and ends the reading; the names stored so far are still sorted and shown.
      if (high - low < need) {
        show_message("too many files");
        break;
      }
      if (directory) {
        // The top end moves down before the copy, while the bottom end moves up after it, so low
        // and high always bound the free part.
        high -= need;
        std::memcpy(store_ + high, entry, need);
        dirs_.name[dirs_.count++] = static_cast<uint16_t>(high);
      } else {
        std::memcpy(store_ + low, entry, need);
        files_.name[files_.count++] = static_cast<uint16_t>(low);
        low += need;
      }
    }
    sys_.closedir(handle);
    sort(files_);
    sort(dirs_);
    draw_path();
    return true;
  }

  // Insertion sort by the string comparison, which stays sound where the
  // byte comparison is no total order.
  void sort(List& l) {
    for (int i = 1; i < l.count; ++i) {
      uint16_t v = l.name[i];
      int j = i;
      // Only offsets move, never the names in the store. Equal names keep their order because the
      // test is for strictly greater.
      for (; j > 0 && str::compare(store_ + l.name[j - 1], store_ + v) > 0; --j) l.name[j] = l.name[j - 1];
      l.name[j] = v;
    }
  }

  void draw_path() {
    int width = 2 * pane_ + 2;
    std::string_view p = path_;
    // Declared outside the branch because p may point into it until the text is drawn.
    char shown[kLongestPath + 4];
    if (p.size() > static_cast<size_t>(width)) {
      // Keeps the end of the path, which tells directories apart: with 36 columns a path of 50
      // characters becomes "..." and its last 33.
      str::nformat(shown, sizeof shown, "...%S", {p.substr(p.size() - (width - 3))});
      p = shown;
    }
    s_.blanks(col_ + 2, row_ + height_ - 1, width, colors_[kArea]);
    s_.text(col_ + 2, row_ + height_ - 1, colors_[kArea], p);
  }

  // A message on the path line, shown until Escape is pressed.
  void show_message(const char* text) {
    int y = row_ + height_ - 1;
    s_.blanks(col_ + 2, y, 2 * pane_ + 2, colors_[kArea]);
    std::string m = str::format("%S -- [ESC]", {text});
    s_.text(col_ + 2, y, colors_[kArea], m);
    // Other keys are swallowed, so a message cannot be dismissed by typing ahead in the lists.
    while (s_.key_at(col_ + 2 + static_cast<int>(m.size()), y) != keys::kEscape) {
    }
    draw_path();
  }

  void draw_lists(const List* active) {
    draw_list(dirs_, col_ + 2, active == &dirs_);
    draw_list(files_, col_ + pane_ + 4, active == &files_);
  }

  void draw_list(const List& l, int x, bool active) {
    for (int i = 0; i < lines_; ++i) {
      int y = row_ + 2 + i, k = l.top + i;
      // Rows past the end are blanked, or names from a longer listing would remain visible.
      if (k >= l.count) {
        s_.blanks(x, y, pane_, colors_[kArea]);
        continue;
      }
      bool selected = active && k == l.sel;
      int attr = colors_[selected ? kSelected : kLabel];
      std::string_view n = name(l, k);
      s_.blanks(x, y, pane_, attr);
      if (n.size() > static_cast<size_t>(pane_)) {
        // A name too wide for the pane loses its end to a "+": in 17 columns, 16 characters are
        // shown.
        s_.text(x, y, attr, n.substr(0, pane_ - 1));
        s_.text(x + pane_ - 1, y, selected ? attr : colors_[kValue], "+");
      } else {
        s_.text(x, y, attr, n);
      }
    }
  }

  void move(List& l, int i) {
    // With a count of 0 the upper bound of the clamp would be -1, below the lower one, which
    // std::clamp does not allow.
    if (l.count == 0) return;
    l.sel = std::clamp(i, 0, l.count - 1);
    if (l.sel < l.top) l.top = l.sel;
    // Scrolls just far enough: with nine lines, top 0 and a selection moved to 12, top becomes 4
    // and the selection is on the last line.
    if (l.sel >= l.top + lines_) l.top = l.sel - lines_ + 1;
  }

  // The other list becomes active when it has names to choose from.
  List* switch_to(List* to, List* from) { return to->count ? to : from; }

  bool choose_file(char* result) {
    // The root already ends in a slash; a second one would give "//name".
    const char* sep = std::strcmp(path_, "/") == 0 ? "" : "/";
    str::nformat(result, kFileBoxResult, "%S%S%S", {path_, sep, name(files_, files_.sel)});
    return true;
  }

  // Makes the chosen directory the path, unless the path would get too
  // long.
  Step enter(const char* dir) {
    if (std::strcmp(dir, "..") == 0) {
      // Going up just cuts the text at the last slash: "/a/b" becomes "/a". For "/a" and for "/"
      // nothing is left, so the root is put back.
      int slash = str::rscan(path_, '/');
      if (slash >= 0) path_[slash] = '\0';
      if (!path_[0]) str::copy(path_, "/");
      return Step::Relist;
    }
    const char* sep = std::strcmp(path_, "/") == 0 ? "" : "/";
    std::string next = str::format("%S%S%S", {path_, sep, dir});
    // Tested on a copy, so that after the message path_ still matches the listing on the screen.
    if (next.size() > kLongestPath) {
      show_message("path too long");
      return Step::Stay;
    }
    str::copy(path_, next.c_str());
    return Step::Relist;
  }

  Screen& s_;
  system::System& sys_;
  int col_, row_, width_, height_;
  const Colors& colors_;
  Frame frame_;
  const char* title_;
  const char* suffix_;
  // For a width of 40 and a height of 12, panes of 17 columns and 9 lines. The two columns between
  // the panes make up the 36 of the path line.
  int pane_, lines_;
  char path_[kDirectoryBuffer];
  char store_[kStoreBytes];
  List files_, dirs_;
};

}  // namespace

const char* file_box(Screen& screen, system::System& sys, int col, int row, int width, int height,
                     const Colors& colors, Frame frame, const char* title, const char* dir,
                     const char* suffix, char (&result)[kFileBoxResult]) {
  width = std::min(std::max(width, 20), 64);
  height = std::max(height, 6);
  // A title that does not fit refuses the box before anything is drawn or opened.
  if (std::strlen(title) > static_cast<size_t>(width - 2)) return nullptr;
  // Rounds down to an even width, 41 to 40, so that the two panes divide the inside without a
  // remainder.
  width &= ~1;
  // A negative position asks for centring: 40 columns on a screen of 80 start at 19.
  if (col < 0) col = (screen.columns() - width) / 2 - 1;
  if (row < 0) row = (screen.rows() - height) / 2 - 1;

  // Without the way back to the current directory, relative paths of the
  // rest of the run would name other files: then no file box at all.
  char home[kDirectoryBuffer];
  if (system::System::getdir(home, sizeof home) < 0) return nullptr;
  sys.init();
  screen.begin();
  bool chosen = FileBox(screen, sys, col, row, width, height, colors, frame, title, suffix).run(dir, result);
  screen.end();
  // Undoes the directory changes made while browsing, whether a file was chosen or not.
  system::System::chdir(home);
  sys.fini();
  return chosen ? result : nullptr;
}

}  // namespace vek::setup
