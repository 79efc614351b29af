/*
 * Reads and writes files of "key = value" lines, going through the kKeys table in both directions.
 * Reading splits a file into lines and hands each to apply_line, which finds the key and converts
 * the value by its type; write_line produces the matching form. Keys that a file does not name
 * keep the value they had. The rest decides which rc file is read and where it is saved by
 * default.
 */
#include "setup/rc_file.h"

#include <cstring>
#include <string_view>

#include "runtime/core/core.h"
#include "runtime/core/replace.h"
#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"

namespace vek::setup {

namespace {

// Both headers consist of lines that read_settings skips: comments and an empty line.
constexpr const char* kConfigHeader =
    "# This is a configuration file for VEDO,\n"
    "# the VEK Integrated Development Environment\n"
    "\n";
constexpr const char* kColorSetHeader = "# VEDO color set\n\n";

// A setting line is at most this long; the rest of a longer line is passed
// over, so that it cannot be taken for a line of its own.
constexpr size_t kLineSize = 512;

char* skip_blanks(char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Applies one setting line (without its line feed); false when it is bad.
bool apply_line(char* line, Settings& s) {
  char* end = line;
  while (*end && *end != ' ' && *end != '=') ++end;
  // The name ends at the first blank or "=", so a line that begins with a blank has an empty name
  // and is bad.
  int key = find_key(std::string_view(line, end - line));
  char* p = skip_blanks(end);
  if (key < 0 || *p != '=') return false;
  char* value = skip_blanks(p + 1);
  // A quoted value ends at the next quote and whatever follows is ignored; without a closing quote
  // it runs to the end of the line. An unquoted value keeps its trailing blanks.
  if (*value == '"') {
    ++value;
    if (char* close = std::strchr(value, '"')) *close = '\0';
  }
  const auto& info = kKeys[key];
  switch (info.type) {
    case Type::Text: s.set_text(static_cast<Key>(key), value); break;
    case Type::Number: {
      // The "0x" is stripped here and only selects the base: 0x1E and 30 store the same number.
      bool hex = value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
      s.set_number(static_cast<Key>(key), hex ? str::strtonum(value + 2, 16) : str::strtonum(value, 10));
      break;
    }
    case Type::Color: {
      Word attr;
      if (!parse_color(value, attr)) return false;
      s.set_number(static_cast<Key>(key), attr);
      break;
    }
  }
  return true;
}

bool write_line(io::Stream& out, const Settings& s, Key k) {
  const auto& info = kKeys[k];
  switch (info.type) {
    case Type::Text: return out.writef("%S = \"%S\"\n", {info.name, s.text(k)}) >= 0;
    case Type::Number: return out.writef("%S = %D\n", {info.name, s.number(k)}) >= 0;
    case Type::Color: {
      // The longest colour text, "light-magenta/magenta", takes 21 characters and the NUL.
      char color[24];
      color_text(color, sizeof color, s.number(k));
      return out.writef("%S = %S\n", {info.name, color}) >= 0;
    }
  }
  return false;
}

}  // namespace

bool file_exists(const std::string& path) {
  int fd = core::open(path.c_str(), 0);
  if (fd < 0) return false;
  core::close(fd);
  return true;
}

// Membership goes by the name alone: "screen-rows", "menu-barcolor" and "frame-characters" belong,
// "edit-tabsize" does not. A new key with one of these words in its name joins the colour sets by
// itself.
bool in_color_set(Key k) {
  const char* name = kKeys[k].name;
  return str::find(name, "screen") >= 0 || str::find(name, "color") >= 0 || str::find(name, "frame") >= 0;
}

ReadResult read_settings(const char* path, Settings& s) {
  io::Stream in;
  char buffer[1024];
  if (in.open(path, buffer, sizeof buffer, io::kRead | io::kCrLfIn) < 0) return {ReadResult::CannotOpen, 0};
  char line[kLineSize + 1];
  int number = 0;
  while (long n = in.reads(line, kLineSize)) {
    ++number;
    if (line[n - 1] == '\n') {
      line[--n] = '\0';
    } else if (static_cast<size_t>(n) == kLineSize) {
      // The line filled the buffer before its line feed came: the first 512 characters are still
      // applied, the rest is read away.
      int c;
      while ((c = in.readc()) >= 0 && c != '\n') {
      }
    }
    if (n == 0 || line[0] == '#') continue;
    if (!apply_line(line, s)) return {ReadResult::BadLine, number};
  }
  return {ReadResult::Ok, 0};
}

bool write_settings(const std::string& path, const Settings& s, FileKind kind) {
  core::Replacement file(path);
  if (file.fd() < 0) return false;
  io::Stream out;
  char buffer[1024];
  out.attach(file.fd(), buffer, sizeof buffer, io::kWrite);
  bool ok = out.writes(kind == FileKind::Config ? kConfigHeader : kColorSetHeader) >= 0;
  for (size_t k = 0; ok && k < kKeyCount; ++k)
    if (kind == FileKind::Config || in_color_set(static_cast<Key>(k)))
      ok = write_line(out, s, static_cast<Key>(k));
  // The flush must come before the commit, since the last lines may still be in the stream's
  // buffer. After any failed write the commit is not reached.
  return ok && out.flush() == 0 && file.commit();
}

std::string rc_file_to_read(const Environment& env) {
  if (file_exists(kLocalRcFile)) return kLocalRcFile;
  if (!env.dos) {
    std::string home = str::format("%S/.vedo/rc", {env.home});
    if (file_exists(home)) return home;
  }
  // This last choice is not tested for existence, so a missing file shows up only when it is read.
  return str::format("%S/vedo.rc", {env.vekdir});
}

std::string default_rc_file(const Environment& env) {
  return env.dos ? str::format("%S/vedo.rc", {env.vekdir}) : str::format("%S/.vedo/rc", {env.home});
}

}  // namespace vek::setup
