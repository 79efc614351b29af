// vedoconf driven in tmux: the main menu, the option forms, the line
// editor, the file box, the colour picker and colour sets, saving and
// quitting, and the messages that end a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/harness/harness.h"
#include "tests/tmux/tmux.h"

namespace {

namespace fs = std::filesystem;
using vek::test::joined;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::TmuxOptions;
using vek::test::TmuxSession;
using vek::test::write_file;

struct Vedoconf : ::testing::Test {
  TempDir d;
  std::string home = d.file("home"), vekdir = d.file("vek"), work = d.file("work"), err = d.file("err");

  Vedoconf() {
    for (const auto& dir : {home, vekdir, work}) fs::create_directory(dir);
  }

  std::unique_ptr<TmuxSession> start(std::map<std::string, std::string> env = {}) {
    TmuxOptions o;
    o.cwd = work;
    o.env = {{"HOME", home},
             {"VEKDIR", vekdir},
             {"LSAN_OPTIONS", "suppressions=" + std::string(VEK_TEST_SOURCE_DIR) +
                                  "/fixtures/lsan.supp:print_suppressions=0"}};
    o.env.merge(env);
    // Standard error goes to a file: what the program writes there after
    // giving back the terminal would not stay on a pane that has ended.
    auto s = std::make_unique<TmuxSession>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", vek::test::tool("vedoconf"), err},
        o);
    EXPECT_TRUE(s->started()) << s->log();
    return s;
  }

  // A line "key = value" of a settings file, or "" when there is none.
  static std::string setting(const std::string& file, const std::string& key) {
    size_t at = file.find("\n" + key + " = ");
    if (at == std::string::npos) return "";
    size_t end = file.find('\n', at + 1);
    return file.substr(at + 1, end - at - 1);
  }
  std::string local_rc() { return read_file(work + "/vedo.rc").value_or(""); }
};

#define SHOWS(s, text) \
  ASSERT_TRUE((s).wait_for(text)) << "waiting for " << (text) << "\n" << joined((s).rows())

// Saves as local configuration from the main menu and waits for the end.
#define SAVE_LOCAL(s)                        \
  do {                                       \
    (s).keys({"s"});                         \
    SHOWS(s, "Save as local configuration"); \
    (s).keys({"s"});                         \
    ASSERT_EQ((s).wait_exit(), 0);           \
  } while (0)

TEST_F(Vedoconf, MainMenuHotkeysAndQuitting) {
  auto s = start();
  SHOWS(*s, "Exit without saving");
  auto rows = s->rows();
  EXPECT_EQ(rows[0], "VEDO Configuration");
  EXPECT_EQ(rows[1], "^J Help  ^K Block  ^Q Quick  ^O Program");
  EXPECT_EQ(rows[3].substr(55), "+---------------------+");
  EXPECT_EQ(rows[4].substr(55), "| Global setup...     |");
  EXPECT_EQ(rows[9].substr(55), "| Exit without saving |");
  EXPECT_EQ(rows[24], " Status line               Message line               Prompt  Default");

  s->keys({"e"});
  SHOWS(*s, "Editor Options");
  s->keys({"Escape"});
  SHOWS(*s, "Global setup...");
  s->keys({"c"});
  SHOWS(*s, "VEK Compiler Options");
  s->keys({"Escape"});
  SHOWS(*s, "Global setup...");
  s->keys({"o"});
  SHOWS(*s, "Filebox colors...");
  s->keys({"x"});
  SHOWS(*s, "Global setup...");
  // "Exit without saving" asks; "Do not quit" comes back to it selected,
  // so that Enter asks again.
  s->keys({"x"});
  SHOWS(*s, "[Y] Quit (lose changes)");
  EXPECT_EQ(s->rows()[4].substr(51), "| [Y] Quit (lose changes) |");
  s->keys({"n"});
  SHOWS(*s, "Global setup...");
  s->keys({"Enter"});
  SHOWS(*s, "[N] Do not quit");
  s->keys({"y"});
  EXPECT_EQ(s->wait_exit(), 0);
  EXPECT_FALSE(fs::exists(work + "/vedo.rc"));

  // Escape on the main menu asks too.
  s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"Escape"});
  SHOWS(*s, "[N] Do not quit");
  s->keys({"y"});
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(Vedoconf, SaveWritesEveryKeyWhereAsked) {
  auto s = start();
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  auto defaults = read_file(std::string(VEK_TEST_SOURCE_DIR) + "/fixtures/defaults.rc");
  EXPECT_EQ(local_rc(), defaults);

  // The default place is ~/.vedo/rc; where it cannot be written the
  // message shows and the changes stay for another try.
  fs::remove(work + "/vedo.rc");
  s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"s"});
  SHOWS(*s, "Replace default configuration");
  s->keys({"r"});
  SHOWS(*s, "error saving config file");
  s->keys({"Enter"});
  SHOWS(*s, "Global setup...");
  fs::create_directory(home + "/.vedo");
  s->keys({"s"});
  SHOWS(*s, "Replace default configuration");
  s->keys({"r"});
  EXPECT_EQ(s->wait_exit(), 0);
  EXPECT_EQ(read_file(home + "/.vedo/rc"), defaults);

  // ... and is read from there at the next start; leaving the save menu
  // ends the program without writing anything.
  write_file(home + "/.vedo/rc", "vek-flags = \"-q\"\n");
  s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"s"});
  SHOWS(*s, "Replace default configuration");
  s->keys({"Escape"});
  EXPECT_EQ(s->wait_exit(), 0);
  EXPECT_FALSE(vek::test::exists(work + "/vedo.rc"));
  EXPECT_EQ(read_file(home + "/.vedo/rc"), "vek-flags = \"-q\"\n");
  s = start();
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "vek-flags"), "vek-flags = \"-q\"");
}

TEST_F(Vedoconf, GlobalOptionsZoomTo64By18AndBack) {
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"g"});
  SHOWS(*s, "Palmtop zoom mode");
  auto rows = s->rows();
  EXPECT_EQ(rows[7].substr(13), "+----------------------------------------------------+");
  EXPECT_EQ(rows[8].substr(13), "|    Global Options                                  |");
  EXPECT_EQ(rows[10].substr(13), "|    VEDO base directory    $VEKDIR/vedo             |");
  EXPECT_EQ(rows[11].substr(13), "|    VEK Installation       Native code              |");
  EXPECT_EQ(rows[12].substr(13), "|    Expert mode            Disabled                 |");
  EXPECT_EQ(rows[13].substr(13), "|    Palmtop zoom mode      Disabled                 |");
  EXPECT_EQ(rows[15].substr(13), "|                       [Done]                       |");
  EXPECT_EQ(rows[16].substr(13), "+----------------------------------------------------+");
  s->keys({"Down", "Down", "Down", "Enter"});
  SHOWS(*s, "| Enabled  |");
  s->keys({"e", "Down", "Enter"});
  SHOWS(*s, " Status line          Message line         Prompt  Default");
  EXPECT_EQ(s->rows()[24], "");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "screen-columns"), "screen-columns = 64");
  EXPECT_EQ(setting(local_rc(), "screen-rows"), "screen-rows = 18");

  // Zoomed at the start, the flag shows enabled; turned off, the screen
  // takes its own size again.
  s = start();
  SHOWS(*s, "Global setup...");
  EXPECT_EQ(s->rows()[17], " Status line          Message line         Prompt  Default");
  s->keys({"g"});
  SHOWS(*s, "Palmtop zoom mode      Enabled");
  s->keys({"Up", "Up", "Enter", "d", "Escape"});
  SHOWS(*s, " Status line               Message line               Prompt  Default");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "screen-columns"), "screen-columns = 0");
}

TEST_F(Vedoconf, EditorTabSizeField) {
  write_file(work + "/vedo.rc", "edit-tabsize = 12\nedit-autoindent = 0\n");
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"e"});
  SHOWS(*s, "Tab Size (chars)");
  EXPECT_EQ(s->rows()[15].substr(20), "|    Tab Size (chars)       12         |");
  EXPECT_EQ(s->rows()[12].substr(20), "|    Autoindent             Disabled   |");
  // Up from the first item wraps to "[Done]", once more to the field;
  // "0" leaves the tab size as it was.
  s->keys({"Up", "Up", "0", "Tab"});
  SHOWS(*s, "Tab Size (chars)       0 ");
  s->keys({"Escape"});
  SHOWS(*s, "Global setup...");
  s->keys({"e"});
  SHOWS(*s, "Tab Size (chars)       12");
  s->keys({"Up", "Up", "9", "7", "Down", "Enter"});  // one digit fits
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "edit-tabsize"), "edit-tabsize = 9");
  EXPECT_EQ(setting(local_rc(), "edit-autoindent"), "edit-autoindent = 0");
}

TEST_F(Vedoconf, CompilerOptionsTargetAndLineEditorKeys) {
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"c"});
  SHOWS(*s, "VEK Compiler Options");
  EXPECT_EQ(s->rows()[12].substr(13), "|    Target                 Vcode                    |");
  // Binary directory: End, three backspaces, typed text. Class directory:
  // typing replaces the smart default. Library directory: a cursor key
  // first keeps it, Ctrl-A and Ctrl-D take its first character. Temporary
  // directory: Ctrl-U. Flags: Home, then typed.
  s->keys({"End", "BSpace", "BSpace", "BSpace"});
  s->type("tools");
  s->keys({"Tab"});
  s->type("x");
  s->keys({"Down", "Left", "2", "Right", "3", "C-a", "C-d", "Down", "C-u"});
  s->type("tmp");
  s->keys({"Down", "Enter"});
  SHOWS(*s, "| Native code |");
  s->keys({"n", "Down", "Down", "Down", "C-a"});
  s->type("O2 g ");
  s->keys({"Down"});
  SHOWS(*s, "Native code");
  s->keys({"Enter"});
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  std::string rc = local_rc();
  EXPECT_EQ(setting(rc, "vek-bindir"), "vek-bindir = \"$VEKDIR/tools\"");
  EXPECT_EQ(setting(rc, "vek-classdir"), "vek-classdir = \"x\"");
  EXPECT_EQ(setting(rc, "vek-libdir"), "vek-libdir = \"VEKDIR/li2b3\"");
  EXPECT_EQ(setting(rc, "vek-tmpdir"), "vek-tmpdir = \"tmp\"");
  EXPECT_EQ(setting(rc, "vek-target"), "vek-target = \"l\"");
  EXPECT_EQ(setting(rc, "vek-flags"), "vek-flags = \"O2 g \"");

  // And back to "Vcode", from the file just written.
  s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"c"});
  SHOWS(*s, "Native code");
  s->keys({"Down", "Down", "Down", "Down", "Enter"});
  SHOWS(*s, "| Vcode       |");
  s->keys({"t", "Escape"});
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "vek-target"), "vek-target = \"Vcode\"");
}

TEST_F(Vedoconf, ColorPickerWrapsAndEscapeKeeps) {
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"o"});
  SHOWS(*s, "Editor colors...");
  s->keys({"e"});
  SHOWS(*s, "Marked Block color");
  s->keys({"t"});
  SHOWS(*s, "Pick color of  editor text");
  // text-color 0x17: background 1, foreground 7.
  EXPECT_EQ(s->rows()[4].substr(8), "Pick color of  editor text");
  EXPECT_EQ(s->rows()[5].substr(8, 48), "xyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyz");
  EXPECT_EQ(s->rows()[6].substr(8, 48), "xyzxyzxyzxyzxyzxyzxyz[y]xyzxyzxyzxyzxyzxyzxyzxyz");
  // Up twice wraps from background 0 to 7; right nine times from
  // foreground 15 to 0.
  s->keys({"Up", "Up"});
  s->keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right"});
  SHOWS(*s, "[y]xyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyz\n");
  EXPECT_EQ(s->rows()[12].substr(8, 3), "[y]");
  s->keys({"Enter"});
  SHOWS(*s, "Marked Block color");
  s->keys({"s"});
  SHOWS(*s, "Pick color of  standout text");
  s->keys({"Down", "Left", "Escape"});
  SHOWS(*s, "Marked Block color");
  s->keys({"x"});
  SHOWS(*s, "Frame characters");
  s->keys({"x"});
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "text-color"), "text-color = black/grey");
  EXPECT_EQ(setting(local_rc(), "standout-color"), "standout-color = light-yellow/blue");
}

TEST_F(Vedoconf, LoadColorSetThroughTheFileBox) {
  std::string sets = d.file("sets");
  fs::create_directories(sets + "/old");
  fs::create_directories(sets + "/new");
  write_file(sets + "/b.cs",
             "# VEDO color set\n\nmenu-color = light-yellow/blue\nframe-characters = \"++++-|\"\n");
  write_file(sets + "/a.cs", "# bad\n\ntext-color = pink/blue\n");
  write_file(sets + "/a_rather_long_colour_set_name.cs", "");
  write_file(sets + "/notes.txt", "");
  write_file(work + "/vedo.rc", "vedo-path = \"" + sets + "\"\n");
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"o"});
  SHOWS(*s, "Load color set");
  s->keys({"l"});
  SHOWS(*s, "[Select Color Set]");
  auto rows = s->rows();
  EXPECT_EQ(rows[2].substr(10), "+----------[Select Color Set]----------+");
  EXPECT_EQ(rows[4].substr(10), "| ..                 a.cs              |");
  EXPECT_EQ(rows[5].substr(10), "| new                a_rather_long_co+ |");
  EXPECT_EQ(rows[6].substr(10), "| old                b.cs              |");
  EXPECT_EQ(rows[7].substr(10), "|                                      |");
  EXPECT_EQ(rows[14].substr(10), "+--------------------------------------+");
  std::string shown = sets.size() > 36 ? "..." + sets.substr(sets.size() - 33) : sets;
  EXPECT_EQ(rows[13].substr(12, shown.size()), shown);
  s->keys({"Escape"});
  SHOWS(*s, "Save color set");

  // A bad colour set names its line; a good one changes the preview.
  s->keys({"l"});
  SHOWS(*s, "[Select Color Set]");
  s->keys({"Enter"});
  SHOWS(*s, "invalid color setfile (line 3)");
  s->keys({"Enter"});
  SHOWS(*s, "Save color set");
  s->keys({"l"});
  SHOWS(*s, "[Select Color Set]");
  s->keys({"End", "Enter"});
  SHOWS(*s, "+-----------+");  // the menu sample in the loaded frame set
  s->keys({"x"});
  SHOWS(*s, "Global setup...");
  SAVE_LOCAL(*s);
  EXPECT_EQ(setting(local_rc(), "menu-color"), "menu-color = light-yellow/blue");
  EXPECT_EQ(setting(local_rc(), "frame-characters"), "frame-characters = \"++++-|\"");
}

TEST_F(Vedoconf, SaveColorSetAndFrameSets) {
  auto s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"o"});
  SHOWS(*s, "Frame characters");
  s->keys({"r"});
  SHOWS(*s, "IBM frame set");
  s->keys({"a"});
  SHOWS(*s, "+-----------+");
  s->keys({"x"});
  SHOWS(*s, "Save color set");
  s->keys({"s"});
  SHOWS(*s, "Color set name:");
  s->type("mine");
  s->keys({"Enter"});
  SHOWS(*s, "VEDO Configuration");  // the prompt has gone: the set is written
  std::string set = read_file(work + "/mine.cs").value_or("");
  EXPECT_EQ(set.substr(0, 18), "# VEDO color set\n\n");
  EXPECT_EQ(setting(set, "frame-characters"), "frame-characters = \"++++-|\"");
  EXPECT_EQ(setting(set, "vek-target"), "");

  // An existing name: a different one, or overwrite.
  write_file(work + "/mine.cs", "old");
  s->keys({"s"});
  SHOWS(*s, "Color set name:");
  s->type("mine.cs");
  s->keys({"Enter"});
  SHOWS(*s, "Overwrite existing color set");
  s->keys({"c"});
  SHOWS(*s, "Color set name: mine.cs");
  s->keys({"Enter"});
  SHOWS(*s, "Overwrite existing color set");
  // The main menu shows only once the set has been written.
  s->keys({"o", "x"});
  SHOWS(*s, "Global setup...");
  EXPECT_EQ(setting(read_file(work + "/mine.cs").value_or(""), "screen-rows"), "screen-rows = 0");
  s->keys({"o"});
  SHOWS(*s, "Save color set");

  // Escape at the prompt, or leaving the overwrite menu, writes nothing.
  write_file(work + "/mine.cs", "old");
  s->keys({"s"});
  SHOWS(*s, "Color set name:");
  s->type("other");
  s->keys({"Escape"});
  SHOWS(*s, "Save color set");
  s->keys({"s"});
  SHOWS(*s, "Color set name:");
  s->type("mine");
  s->keys({"Enter"});
  SHOWS(*s, "Overwrite existing color set");
  s->keys({"Escape"});
  SHOWS(*s, "Save color set");

  // A set that cannot be written names the file.
  s->keys({"s"});
  SHOWS(*s, "Color set name:");
  s->type("no/such/dir");
  s->keys({"Enter"});
  SHOWS(*s, "could not save file: no/such/dir.cs");
  s->keys({"Enter"});
  SHOWS(*s, "Save color set");
  s->keys({"x", "x"});
  SHOWS(*s, "[Y] Quit (lose changes)");
  s->keys({"y"});
  EXPECT_EQ(s->wait_exit(), 0);
  EXPECT_FALSE(fs::exists(work + "/other.cs"));
  EXPECT_EQ(read_file(work + "/mine.cs"), "old");
}

// With COMSPEC set: the work files under the base directory, the rc file
// under VEKDIR, colour sets ending in ".CS".
TEST_F(Vedoconf, DosMode) {
  std::string sets = d.file("sets");
  fs::create_directory(sets);
  write_file(sets + "/DARK.CS", "");
  write_file(sets + "/light.cs", "");
  write_file(vekdir + "/vedo.rc", "vedo-path = \"" + sets + "\"\n");
  auto s = start({{"COMSPEC", "C:\\COMMAND.COM"}});
  SHOWS(*s, "Global setup...");
  s->keys({"o", "l"});
  SHOWS(*s, "[Select Color Set]");
  EXPECT_EQ(s->rows()[4].substr(10), "| ..                 DARK.CS           |");
  EXPECT_EQ(s->rows()[5].substr(10), "|                                      |");
  s->keys({"Escape"});
  SHOWS(*s, "Save color set");
  s->keys({"x", "s"});
  SHOWS(*s, "Replace default configuration");
  s->keys({"r"});
  ASSERT_EQ(s->wait_exit(), 0);
  std::string rc = read_file(vekdir + "/vedo.rc").value_or("");
  EXPECT_EQ(setting(rc, "dos-flag"), "dos-flag = -1");
  EXPECT_EQ(setting(rc, "vedo-input"), "vedo-input = \"$VEDO/input\"");
  EXPECT_EQ(setting(rc, "vedo-path"), "vedo-path = \"" + sets + "\"");
}

TEST_F(Vedoconf, MessagesThatEndTheRun) {
  write_file(work + "/vedo.rc", "# rc\n\nvek-bindir = x\nvek-libdri = y\n");
  auto s = start();
  SHOWS(*s, "error in config file, line 4");
  s->keys({"Enter"});
  EXPECT_EQ(s->wait_exit(), 1);
  EXPECT_EQ(read_file(err), "VEDOCONF: error in config file, line 4\r\n");
  EXPECT_EQ(read_file(work + "/vedo.rc"), "# rc\n\nvek-bindir = x\nvek-libdri = y\n");

  write_file(work + "/vedo.rc", "screen-columns = 129\n");
  s = start();
  SHOWS(*s, "screen too wide");
  s->keys({"Enter"});
  EXPECT_EQ(s->wait_exit(), 1);
  EXPECT_EQ(read_file(err), "VEDOCONF: screen too wide\r\n");

  write_file(work + "/vedo.rc", "screen-columns = 128\n");
  s = start();
  SHOWS(*s, "Global setup...");
  s->keys({"x", "y"});
  EXPECT_EQ(s->wait_exit(), 0);
  EXPECT_EQ(read_file(err), "");
}

// In a session of its own the program has no terminal to take.
TEST(VedoconfWithoutTerminal, SaysSo) {
  vek::test::RunOptions o;
  o.timeout_seconds = 10;
  auto r = vek::test::run({"/usr/bin/setsid", "-w", vek::test::tool("vedoconf")}, "", o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "VEDOCONF: no terminal\r\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
