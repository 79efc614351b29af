// The settings of the VEDO environment: one fixed table of keys with their
// types, sizes and defaults, and the values of one run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vek::setup {

using Word = uint16_t;

enum class Type : uint8_t { Text, Number, Color };

struct KeyInfo {
  const char* name;
  Type type;
  uint16_t size;     // text: buffer size with the NUL
  const char* text;  // text default
  Word number;       // number and colour default
};

// The keys in table order; the rc file is written in this order.
enum Key : uint8_t {
  kVedoPath,
  kVedoInput,
  kVedoOutput,
  kVedoErrlog,
  kVedoBuffer,
  kVedoVkrc,
  kVedoHelp,
  kDosFlag,
  kExpertMode,
  kScreenColumns,
  kScreenRows,
  kTextColor,
  kStandoutColor,
  kBackgroundColor,
  kHotkeyColor,
  kStatusColor,
  kMessageColor,
  kMarkColor,
  kMenuColor,
  kMenuBarColor,
  kMenuFrameColor,
  kPromptColor,
  kPromptDflColor,
  kFboxBgColor,
  kFboxFrameColor,
  kFboxTextColor,
  kFboxHighColor,
  kFboxBarColor,
  kFormColor,
  kFormFieldColor,
  kFormBarColor,
  kFrameCharacters,
  kEditTabsize,
  kEditAsyncmode,
  kEditShowctl,
  kEditVisualblocks,
  kEditAutoindent,
  kEditAutosave,
  kEditAutocompile,
  kVekNative,
  kVekBindir,
  kVekClassdir,
  kVekLibdir,
  kVekTmpdir,
  kVekTarget,
  kVekDpfilter,
  kVekOptimize,
  kVekFlags,
  kKeyCount
};

inline constexpr size_t kTextSize = 256;  // the largest text value, with its NUL

extern const std::array<KeyInfo, kKeyCount> kKeys;

// The key with exactly this name, or -1.
int find_key(std::string_view name);

// The three frame sets the program offers.
inline constexpr const char* kBlankFrame = "      ";
inline constexpr const char* kAsciiFrame = "++++-|";
inline constexpr const char* kIbmFrame = "\xDA\xBF\xC0\xD9\xC4\xB3";

class Settings {
 public:
  Settings() { reset(); }
  // Every key to its default; in DOS mode the work files default to the
  // environment's base directory instead of the home directory.
  void reset(bool dos = false);

  Word number(Key k) const { return values_[k].number; }
  void set_number(Key k, Word v) { values_[k].number = v; }
  const char* text(Key k) const { return values_[k].text; }
  // The buffer of a text key: kKeys[k].size bytes may be used.
  char* buffer(Key k) { return values_[k].text; }
  Word* word(Key k) { return &values_[k].number; }
  // Copies v, cut to the key's size.
  void set_text(Key k, const char* v);

 private:
  struct Value {
    Word number;
    char text[kTextSize];
  };
  std::array<Value, kKeyCount> values_;
};

// Colour texts: "light-yellow/blue" for 0x1E. The blink bit is not written.
// buf needs 24 bytes.
void color_text(char* buf, size_t size, Word attr);
// The attribute named by text, or false when it is no colour text.
bool parse_color(std::string_view text, Word& attr);

}  // namespace vek::setup
