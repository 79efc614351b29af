/*
 * Holds the table of all keys with their defaults, the values' reset and text copying, and the
 * conversion between colour attributes and their names. The Key enum ties it together: the same
 * number indexes the table and the array of values. A reset copies the table's defaults into the
 * values, and find_key leads from a name in a file back to the index.
 */
#include "setup/settings.h"

#include "runtime/classlib/vstring.h"

namespace vek::setup {

namespace {

constexpr KeyInfo text(const char* name, uint16_t size, const char* dfl) {
  return {name, Type::Text, size, dfl, 0};
}
constexpr KeyInfo number(const char* name, Word dfl) { return {name, Type::Number, 0, "", dfl}; }
constexpr KeyInfo color(const char* name, Word dfl) { return {name, Type::Color, 0, "", dfl}; }

// The index is the three-bit colour number in an attribute, for foreground and background alike.
constexpr const char* kColorNames[] = {"black", "blue", "green", "cyan", "red", "magenta", "yellow", "grey"};
constexpr std::string_view kLight = "light-";

// The work files that default elsewhere in DOS mode, with those defaults.
struct DosDefault {
  Key key;
  const char* text;
};
constexpr DosDefault kDosDefaults[] = {
    {kVedoInput, "$VEDO/input"},   {kVedoOutput, "$VEDO/output"}, {kVedoErrlog, "$VEDO/errors"},
    {kVedoBuffer, "$VEDO/buffer"}, {kVedoVkrc, "$VEDO/vkrc"},
};

int color_number(std::string_view name) {
  for (int i = 0; i < 8; ++i)
    if (name == kColorNames[i]) return i;
  return -1;
}

}  // namespace

// The rows must stand in the order of the Key enum, as every lookup goes by index. A row too few
// would still compile and leave a last entry without a name, so add a key in both places.
const std::array<KeyInfo, kKeyCount> kKeys = {{
    text("vedo-path", 256, "$VEKDIR/vedo"),
    text("vedo-input", 256, "~/.vedo/input"),
    text("vedo-output", 256, "~/.vedo/output"),
    text("vedo-errlog", 256, "~/.vedo/errors"),
    text("vedo-buffer", 256, "~/.vedo/buffer"),
    text("vedo-vkrc", 256, "~/.vedo/vkrc"),
    text("vedo-help", 256, "$VEDO/helpfile"),
    number("dos-flag", 0),
    number("expert-mode", 0),
    number("screen-columns", 0),
    number("screen-rows", 0),
    color("text-color", 0x17),
    color("standout-color", 0x1E),
    color("background-color", 0x07),
    color("hotkey-color", 0x4B),
    color("status-color", 0x30),
    color("message-color", 0x4F),
    color("mark-color", 0x71),
    color("menu-color", 0x30),
    color("menu-barcolor", 0x4B),
    color("menu-framecolor", 0x30),
    color("prompt-color", 0x30),
    color("prompt-dflcolor", 0x39),
    color("fbox-bgcolor", 0x30),
    color("fbox-framecolor", 0x30),
    color("fbox-textcolor", 0x70),
    color("fbox-highcolor", 0x7C),
    color("fbox-barcolor", 0x4B),
    color("form-color", 0x70),
    color("form-fieldcolor", 0x79),
    color("form-barcolor", 0x4B),
    text("frame-characters", 7, kBlankFrame),
    number("edit-tabsize", 8),
    number("edit-asyncmode", 1),
    number("edit-showctl", 1),
    number("edit-visualblocks", 1),
    number("edit-autoindent", 1),
    number("edit-autosave", 1),
    number("edit-autocompile", 1),
    number("vek-native", 1),
    text("vek-bindir", 256, "$VEKDIR/bin"),
    text("vek-classdir", 256, "$VEKDIR/classes"),
    text("vek-libdir", 256, "$VEKDIR/lib"),
    text("vek-tmpdir", 256, "."),
    text("vek-target", 128, "Vcode"),
    number("vek-dpfilter", 1),
    number("vek-optimize", 1),
    text("vek-flags", 128, ""),
}};

int find_key(std::string_view name) {
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (name == kKeys[i].name) return static_cast<int>(i);
  return -1;
}

void Settings::reset(bool dos) {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    values_[i].number = kKeys[i].number;
    // Number and colour keys go through here as well; their default text is empty, so their unused
    // buffer is cleared.
    set_text(static_cast<Key>(i), kKeys[i].text);
  }
  // Runs after the general defaults, because it replaces some of them: the input file moves from
  // "~/.vedo/input" to "$VEDO/input".
  if (dos)
    for (const auto& d : kDosDefaults) set_text(d.key, d.text);
}

void Settings::set_text(Key k, const char* v) {
  // Keys that are not texts have size 0 in the table; they are given 1, room for the NUL alone.
  uint16_t size = kKeys[k].size ? kKeys[k].size : 1;
  str::ncopy(size, values_[k].text, v);
}

void color_text(char* buf, size_t size, Word attr) {
  // 0x4B gives "light-cyan/red": bit 3 is the light prefix, the low three bits are 3 and bits 4 to
  // 6 are 4. kLight.data() can serve as a C string only because it views a whole literal.
  str::nformat(buf, static_cast<Word>(size), "%S%S/%S",
               {attr & 8 ? kLight.data() : "", kColorNames[attr & 7], kColorNames[(attr >> 4) & 7]});
}

// The inverse of color_text: "light-cyan/red" gives 4 << 4 | 8 | 3, which is 0x4B. The prefix is
// taken only at the front, so "grey/light-blue" fails, as do a missing slash and an unknown name.
// attr is written only on success.
bool parse_color(std::string_view text, Word& attr) {
  Word light = 0;
  if (text.starts_with(kLight)) {
    text.remove_prefix(kLight.size());
    light = 8;
  }
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  int fg = color_number(text.substr(0, slash));
  int bg = color_number(text.substr(slash + 1));
  if (fg < 0 || bg < 0) return false;
  attr = static_cast<Word>(bg << 4 | light | fg);
  return true;
}

}  // namespace vek::setup
