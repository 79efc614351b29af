// -i and -u against a base directory of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "classmgr/test/support.h"

using namespace vek::classmgr::test;
namespace t = vek::test;

namespace {

const std::string kWarning =
    "*** No index file has been found for the class\r\n"
    "*** 'io'\r\n"
    "*** If this class depends on other classes, it\r\n"
    "*** will not link correctly.\r\n";

t::RunOptions vekdir(const std::string& value) {
  t::RunOptions o;
  o.env["VEKDIR"] = value;
  return o;
}

// Takes VEKDIR out of the tool's environment, so that a value set where the tests run cannot stand
// in for the missing one.
t::RunOptions no_vekdir() {
  t::RunOptions o;
  o.unset = {"VEKDIR"};
  return o;
}

// A base directory with an index, and a working directory with the files
// of class io.
struct Installation {
  // root must stay the first member: base, work and index are built from it, and members are
  // initialised in the order of their declaration.
  t::TempDir root;
  std::string base = root.file("vek"), work = root.file("work");
  std::string index = base + "/classes/CLASSNDX";

  // The line of io sits in the middle of the default index, so that replacing it in place,
  // appending a new one and deleting it give three different results.
  explicit Installation(const std::string& ndx = "vek:\nio:old\nstring:vek\n") {
    for (const char* d : {"/classes", "/lib"}) std::filesystem::create_directories(base + d);
    std::filesystem::create_directories(work);
    t::write_file(index, ndx);
  }
  void make(const std::string& name, const std::string& bytes) const {
    t::write_file(work + "/" + name, bytes);
  }
  std::string installed(const std::string& path) const { return base + "/" + path; }
  t::RunResult vkcm(const std::vector<std::string>& args, t::RunOptions o = {}) const {
    // Without the :: the name would find this member and not the helper. The tool runs in work,
    // where it looks for the files of the class.
    return ::vkcm(args, {}, work, o);
  }
};

TEST(Install, CopiesTheFilesAndReplacesTheIndexLineInPlace) {
  Installation s;
  s.make("io.cls", "source");
  s.make("io.dir", cdir(compiled_class("io", "io")));
  s.make("io.o", std::string(1300, 'o'));  // more than one block
  s.make("io.x", "lib");
  // io.ndx is not copied like the others: its line takes the place of io:old in CLASSNDX, and
  // CLASSND- keeps the index as it was before.
  s.make("io.ndx", "io:vek,string\n");
  auto r = s.vkcm({"-i", "io", "-b", s.base});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(t::read_file(s.installed("classes/io.cls")), "source");
  EXPECT_EQ(t::read_file(s.installed("classes/io.dir")), cdir(compiled_class("io", "io")));
  EXPECT_EQ(t::read_file(s.installed("lib/io.o")), std::string(1300, 'o'));
  EXPECT_EQ(t::read_file(s.installed("lib/io.x")), "lib");
  EXPECT_EQ(t::read_file(s.index), "vek:\nio:vek,string\nstring:vek\n");
  EXPECT_EQ(t::read_file(s.installed("classes/CLASSND-")), "vek:\nio:old\nstring:vek\n");
}

TEST(Install, TheIndexLineIsAppendedWhenTheClassHasNone) {
  // The class name counts only at the start of a line and up to its colon, so neither iox:vek nor
  // the io:x behind 300 letters is taken for io. A line end missing in the index or in io.ndx is
  // supplied; without it, vek: and the appended io:vek would run together.
  const struct {
    const char* what;
    std::string index, ndx, result;
  } cases[] = {
      {"a new line at the end", "vek:\nstring:vek\n", "io:vek\n", "vek:\nstring:vek\nio:vek\n"},
      {"an empty index", "", "io:vek\n", "io:vek\n"},
      {"a class whose name begins the same", "iox:vek\n", "io:vek\n", "iox:vek\nio:vek\n"},
      {"an index without its last line end", "vek:", "io:vek\n", "vek:\nio:vek\n"},
      {"an entry without its line end", "io:old\nvek:\n", "io:vek", "io:vek\nvek:\n"},
      {"a line longer than 255 bytes", std::string(300, 'a') + "io:x\n", "io:vek\n",
       std::string(300, 'a') + "io:x\nio:vek\n"},
  };
  for (const auto& c : cases) {
    Installation s(c.index);
    s.make("io.cls", "");
    s.make("io.dir", "");
    s.make("io.ndx", c.ndx);
    auto r = s.vkcm({"-qiio", "-b", s.base});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(t::read_file(s.index), c.result) << c.what;
  }
}

TEST(Install, WithoutAnIndexFileOnlyAWarning) {
  Installation s;
  s.make("io.cls", "source");
  s.make("io.dir", "dir");
  // Without io.ndx the index stays as it is, even the old line of io, and no CLASSND- is written.
  // The missing io.o goes unmentioned, as only .cls and .dir are required.
  auto r = s.vkcm({"-i", "io"}, vekdir(s.base));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kWarning);
  EXPECT_EQ(t::read_file(s.installed("classes/io.dir")), "dir");
  EXPECT_FALSE(t::exists(s.installed("lib/io.o")));
  EXPECT_EQ(t::read_file(s.index), "vek:\nio:old\nstring:vek\n");
  EXPECT_FALSE(t::exists(s.installed("classes/CLASSND-")));

  r = s.vkcm({"-q", "-i", "io"}, vekdir(s.base));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Install, Failures) {
  const struct {
    const char* what;
    std::vector<const char*> files;  // in the working directory
    bool index;
    std::string err;
  } cases[] = {
      {"no .cls", {"io.dir"}, true, error("cannot open required file: io.cls")},
      {"no .dir", {"io.cls", "io.o"}, true, error("cannot open required file: io.dir")},
      {"no class index", {"io.cls", "io.dir", "io.ndx"}, false, error("cannot open class index")},
  };
  for (const auto& c : cases) {
    Installation s;
    if (!c.index) std::filesystem::remove(s.index);
    for (const char* f : c.files) s.make(f, "x");
    auto r = s.vkcm({"-i", "io", "-b", s.base});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    // One required file alone must not be installed: in the second case io.cls is there, but
    // io.dir is not.
    if (c.index) {
      EXPECT_FALSE(t::exists(s.installed("classes/io.cls"))) << c.what;
    }
  }

  Installation s;
  s.make("io.cls", "");
  s.make("io.dir", "");
  // 255 characters before the line end are already too many.
  s.make("io.ndx", std::string(255, 'i') + "\n");
  auto r = s.vkcm({"-i", "io", "-b", s.base});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("index entry too long"));
  EXPECT_EQ(t::read_file(s.index), "vek:\nio:old\nstring:vek\n");

  // This removes CLASSNDX as well, and io.ndx is still too long, yet the error names io.cls:
  // creating the new files comes before the index entry and the index are dealt with.
  std::filesystem::remove_all(s.base + "/classes");
  r = s.vkcm({"-i", "io", "-b", s.base});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("cannot create file: " + s.base + "/classes/io.cls"));
}

TEST(BaseDirectory, FromTheOptionElseTheEnvironment) {
  Installation s;
  s.make("io.cls", "");
  s.make("io.dir", "");
  const std::string missing = "cannot find VEK base dir. Use -b or set $VEKDIR";
  for (auto args :
       std::vector<std::vector<std::string>>{{"-i", "io"}, {"-u", "io"}, {"-qi", "io", "-b", ""}}) {
    // An empty -b and an empty VEKDIR count as none given, and -q does not hide the error.
    auto r = s.vkcm(args, no_vekdir());
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, error(missing)) << args[0];
    r = s.vkcm(args, vekdir(""));
    EXPECT_EQ(r.err, error(missing)) << args[0];
  }
  // -b wins over VEKDIR, which here names a directory that does not exist and would make the
  // install fail.
  auto r = s.vkcm({"-qi", "io", "-b", s.base}, vekdir(s.root.file("elsewhere")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(t::exists(s.installed("classes/io.cls")));
}

TEST(Uninstall, RemovesTheFilesAndTheIndexLine) {
  // io has two lines here and both must go. Its .o and .x are not installed, which is no error,
  // and other.dir belongs to another class and stays.
  Installation s("vek:\nio:vek\nstring:vek\nio:again\n");
  for (const char* f : {"classes/io.cls", "classes/io.dir", "classes/other.dir"})
    t::write_file(s.installed(f), "x");
  auto r = s.vkcm({"-u", "io", "-b", s.base});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(t::exists(s.installed("classes/io.cls")));
  EXPECT_FALSE(t::exists(s.installed("classes/io.dir")));
  EXPECT_TRUE(t::exists(s.installed("classes/other.dir")));
  EXPECT_EQ(t::read_file(s.index), "vek:\nstring:vek\n");
  EXPECT_EQ(t::read_file(s.installed("classes/CLASSND-")), "vek:\nio:vek\nstring:vek\nio:again\n");

  // With every kind installed.
  Installation all;
  for (const char* f : {"classes/io.cls", "classes/io.dir", "lib/io.o", "lib/io.x"})
    t::write_file(all.installed(f), "x");
  r = all.vkcm({"-uio", "-b", all.base});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* f : {"classes/io.cls", "classes/io.dir", "lib/io.o", "lib/io.x"})
    EXPECT_FALSE(t::exists(all.installed(f))) << f;
  EXPECT_EQ(t::read_file(all.index), "vek:\nstring:vek\n");
}

TEST(Uninstall, Failures) {
  Installation s;
  t::write_file(s.installed("classes/io.cls"), "x");
  auto r = s.vkcm({"-u", "io", "-b", s.base});
  EXPECT_EQ(r.status, 1);
  // Both .cls and .dir must be found before anything is removed: the missing io.dir leaves io.cls
  // and the index line in place.
  EXPECT_EQ(r.err, error("file not found: " + s.base + "/classes/io.dir"));
  EXPECT_TRUE(t::exists(s.installed("classes/io.cls")));
  EXPECT_EQ(t::read_file(s.index), "vek:\nio:old\nstring:vek\n");

  t::write_file(s.installed("classes/io.dir"), "x");
  std::filesystem::remove(s.index);
  r = s.vkcm({"-u", "io", "-b", s.base});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("cannot open class index"));
}

TEST(InstallThenUninstall, LeavesTheOtherClassesAsTheyWere) {
  Installation s("vek:\nstring:vek\n");
  s.make("io.cls", "source");
  s.make("io.dir", "dir");
  s.make("io.ndx", "io:vek,string\n");
  ASSERT_EQ(s.vkcm({"-i", "io", "-b", s.base}).status, 0);
  EXPECT_EQ(t::read_file(s.index), "vek:\nstring:vek\nio:vek,string\n");
  ASSERT_EQ(s.vkcm({"-u", "io", "-b", s.base}).status, 0);
  EXPECT_EQ(t::read_file(s.index), "vek:\nstring:vek\n");
  // No .o or .x was installed, so anything found in lib would be a leftover of the two runs.
  EXPECT_TRUE(std::filesystem::is_empty(s.base + "/lib"));
}

}  // namespace

namespace {

// Every file under the base directory with its contents, for comparing a
// whole installation before and after a run.
std::map<std::string, std::string> contents(const std::string& base) {
  // The map sorts by path, so two snapshots compare equal whatever order the iterator takes. Only
  // regular files count: a new empty directory goes unnoticed, and a FIFO is not opened, which
  // could block.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(base))
    if (e.is_regular_file())
      files[e.path().string().substr(base.size())] = t::read_file(e.path()).value_or("");
  return files;
}

// Runs vkcm under /bin/sh with a file size limit in 512-byte blocks, so that
// writing a bigger file fails as on a full disk.
t::RunResult vkcm_limited(const Installation& s, const std::string& blocks,
                          const std::vector<std::string>& args) {
  // An ignored signal stays ignored across exec. Without the trap, XFSZ would kill vkcm at the
  // limit; with it, the write fails with an error that the tool can report. The tool's path
  // arrives as $0 and its arguments as $@, so the shell does not split them again.
  std::vector<std::string> argv{"/bin/sh", "-c", "trap '' XFSZ; ulimit -f " + blocks + "; exec \"$0\" \"$@\"",
                                t::tool("vkcm")};
  argv.insert(argv.end(), args.begin(), args.end());
  t::RunOptions o;
  o.cwd = s.work;
  return t::run(argv, {}, o);
}

TEST(Install, AFailureAtAnyStepLeavesTheOldClassWhole) {
  struct Case {
    const char* what;
    bool installed_before;  // an older io in the base directory
    std::string blocks;     // the file size limit
    std::string ndx;        // empty: no io.ndx
    bool index;
    std::string err;  // %B stands for the base directory
  } cases[] = {
      {"a full disk, fresh", false, "2", "io:vek\n", true, "file write error: %B/lib/io.o"},
      {"a full disk, over an old class", true, "2", "io:vek\n", true, "file write error: %B/lib/io.o"},
      {"an entry too long", true, "unlimited", std::string(300, 'i'), true, "index entry too long"},
      {"no class index", false, "unlimited", "io:vek\n", false, "cannot open class index"},
  };
  for (const Case& c : cases) {
    Installation s;
    if (!c.index) std::filesystem::remove(s.index);
    if (c.installed_before) {
      for (const char* f : {"classes/io.cls", "classes/io.dir", "lib/io.o"})
        t::write_file(s.installed(f), "old");
    }
    s.make("io.cls", "new source");
    s.make("io.dir", "new dir");
    // The limit of 2 blocks is 1024 bytes: io.cls and io.dir fit and io.o does not, so it is the
    // write of io.o that fails. The cases with "unlimited" get past it and fail at the index.
    s.make("io.o", std::string(2000, 'o'));  // beyond a limit of 2 blocks
    if (!c.ndx.empty()) s.make("io.ndx", c.ndx);
    // Taken after the old class is laid down. It covers the index and its neighbours too, so a
    // stray CLASSND-, lock or temporary file would show in the comparison.
    const auto before = contents(s.base);
    auto r = vkcm_limited(s, c.blocks, {"-i", "io", "-b", s.base});
    std::string err = c.err;
    if (auto at = err.find("%B"); at != std::string::npos) err.replace(at, 2, s.base);
    EXPECT_EQ(r.err, error(err)) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(contents(s.base), before) << c.what << ": a file was installed, changed or left behind";
  }
}

TEST(Install, ARenameRefusedHalfwayPutsTheOldClassBack) {
  // lib/io.o is a directory with something in it: the new io.cls and io.dir
  // are in place when its rename is refused.
  Installation s;
  for (const char* f : {"classes/io.cls", "classes/io.dir", "lib/io.o/x"}) {
    // For lib/io.o/x the parent is lib/io.o, which makes the target of the rename a directory that
    // is not empty.
    std::filesystem::create_directories(std::filesystem::path(s.installed(f)).parent_path());
    t::write_file(s.installed(f), "old");
  }
  s.make("io.cls", "new source");
  s.make("io.dir", "new dir");
  s.make("io.o", "new object");
  s.make("io.ndx", "io:vek\n");
  const auto before = contents(s.base);
  auto r = s.vkcm({"-i", "io", "-b", s.base});
  EXPECT_EQ(r.err, error("cannot create file: " + s.base + "/lib/io.o"));
  EXPECT_EQ(r.status, 1);
  // io.cls and io.dir must read "old" again, and the index must still have io:old although a new
  // line was ready.
  EXPECT_EQ(contents(s.base), before) << "a file was installed, changed or left behind";
}

TEST(Uninstall, TheIndexLineGoesBeforeTheFiles) {
  // io.o cannot be removed (it is a directory with something in it): the
  // class is out of the index although some of its files stay.
  Installation s("vek:\nio:vek\nstring:vek\n");
  for (const char* f : {"classes/io.cls", "classes/io.dir", "lib/io.o/x"}) {
    std::filesystem::create_directories(std::filesystem::path(s.installed(f)).parent_path());
    t::write_file(s.installed(f), "x");
  }
  auto r = s.vkcm({"-u", "io", "-b", s.base});
  EXPECT_EQ(r.err, error("cannot remove file: " + s.base + "/lib/io.o"));
  EXPECT_EQ(r.status, 1);
  // Removing the files first could end with an index line for a class whose files are gone.
  EXPECT_EQ(t::read_file(s.index), "vek:\nstring:vek\n");
}

TEST(InstallAndUninstall, AClassNameMustNameAFileInItsDirectory) {
  namespace fs = std::filesystem;
  for (const std::string name : {"../evil", "../../victim/prog", "a/b", "a\\b", ".", "..", ""}) {
    Installation s;
    // The files the name would reach, where they lie inside the test's
    // directory: the sources of -i and the installed files of -u.
    for (const std::string& dir : {s.work, s.base + "/classes"}) {
      for (const char* ext : {".cls", ".dir"}) {
        // lexically_normal resolves .. by text alone, so the directories need not exist yet. From
        // work, ../evil gives evil.cls in root; from vek/classes it gives vek/evil.cls.
        const fs::path p = (fs::path(dir) / (name + ext)).lexically_normal();
        // rfind at position 0 tests for a prefix. From work, ../../victim/prog leads out of root
        // and is skipped, so the test plants nothing outside its own directory; from vek/classes
        // it ends in victim under root and is planted.
        if (p.string().rfind(s.root.path() + "/", 0) != 0) continue;
        fs::create_directories(p.parent_path());
        t::write_file(p.string(), "x");
      }
    }
    // With the files planted, a tool that followed the name would install or remove them and so
    // change this snapshot.
    const auto before = contents(s.root.path());
    for (const char* mode : {"-i", "-u"}) {
      auto r = s.vkcm({mode, name, "-b", s.base});
      EXPECT_EQ(r.err, error(name.empty() ? "illegal class name" : "illegal class name: " + name))
          << mode << " " << name;
      EXPECT_EQ(r.status, 1) << mode << " " << name;
      EXPECT_EQ(contents(s.root.path()), before) << mode << " " << name;
    }
  }
}

TEST(InstallAndUninstall, TheClassIndexIsLockedWhileItChanges) {
  // Two installs at the same time keep both lines, in either order.
  Installation s("vek:\n");
  for (const char* c : {"a", "b"}) {
    s.make(std::string(c) + ".cls", c);
    s.make(std::string(c) + ".dir", c);
    s.make(std::string(c) + ".ndx", std::string(c) + ":vek\n");
  }
  // Starts a in the background and b in the foreground, then waits for a. s keeps the status of b
  // and wait returns that of a, so the shell ends with 0 only when both installs did.
  const std::string both = "\"$0\" -i a -b \"$1\" & p=$!; \"$0\" -i b -b \"$1\"; s=$?; wait $p && exit $s";
  int lost = 0;
  for (int round = 0; round < 100; ++round) {
    // Each round starts without a and b; the lines of the round before would hide a loss.
    t::write_file(s.index, "vek:\n");
    t::RunOptions o;
    o.cwd = s.work;
    auto r = t::run({"/bin/sh", "-c", both, t::tool("vkcm"), s.base}, {}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto now = t::read_file(s.index).value_or("");
    // Either install may take the lock first, so both orders are right. Lost rounds are counted,
    // so that a failure tells how often it happened.
    if (now != "vek:\na:vek\nb:vek\n" && now != "vek:\nb:vek\na:vek\n") ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds of 100 that lost an index line";
  EXPECT_FALSE(t::exists(s.index + ".lck"));

  // A lock file that cannot be taken, and an index that is no regular
  // file, end the run before anything changes.
  for (const std::string what : {"lock", "index"}) {
    Installation x;
    x.make("io.cls", "");
    x.make("io.dir", "");
    x.make("io.ndx", "io:vek\n");
    if (what == "lock") {
      std::filesystem::create_directory(x.index + ".lck");
    } else {
      std::filesystem::remove(x.index);
      // Opening a FIFO for reading normally waits for a writer, and none comes here. A tool that
      // opened it that way would hang until the timeout below ends the run.
      ASSERT_EQ(mkfifo(x.index.c_str(), 0600), 0);
    }
    for (const char* mode : {"-i", "-u"}) {
      if (std::string(mode) == "-u") {
        // -u needs both files installed, or it could end with "file not found" instead. They are
        // written before the snapshot, so they do not count as a change.
        t::write_file(x.installed("classes/io.cls"), "");
        t::write_file(x.installed("classes/io.dir"), "");
      }
      const auto start = contents(x.base);
      t::RunOptions o;
      o.timeout_seconds = 10;
      auto r = x.vkcm({mode, "io", "-b", x.base}, o);
      EXPECT_EQ(r.err, error(what == "lock" ? "cannot lock class index" : "cannot open class index"))
          << what << " " << mode;
      EXPECT_EQ(r.status, 1) << what << " " << mode;
      EXPECT_EQ(contents(x.base), start) << what << " " << mode;
    }
  }
}

}  // namespace
