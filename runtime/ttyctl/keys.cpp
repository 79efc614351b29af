#include "runtime/ttyctl/keys.h"

#include <curses.h>

#include "runtime/ttyctl/screen.h"

namespace vek::ttyctl {

namespace {

struct Key {
  int key, code;
};

// Keys that give an extended code: the scan codes of the PC keyboard.
constexpr Key kExtendedKeys[] = {
    {KEY_UP, 0x48},    {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B},  {KEY_RIGHT, 0x4D}, {KEY_HOME, 0x47},
    {KEY_END, 0x4F},   {KEY_PPAGE, 0x49}, {KEY_NPAGE, 0x51}, {KEY_IC, 0x52},    {KEY_DC, 0x53},
    {KEY_BTAB, 0x0F},  {KEY_F(1), 0x3B},  {KEY_F(2), 0x3C},  {KEY_F(3), 0x3D},  {KEY_F(4), 0x3E},
    {KEY_F(5), 0x3F},  {KEY_F(6), 0x40},  {KEY_F(7), 0x41},  {KEY_F(8), 0x42},  {KEY_F(9), 0x43},
    {KEY_F(10), 0x44}, {KEY_F(11), 0x85}, {KEY_F(12), 0x86},
};

// Keys that give a character: the terminal's Backspace (DEL or its key
// code) is the PC's BS, its keypad Enter a CR.
constexpr Key kCharacterKeys[] = {
    {KEY_BACKSPACE, 8},
    {0x7F, 8},
    {KEY_ENTER, 13},
};

}  // namespace

int pc_key(int key) {
  for (const Key& k : kCharacterKeys)
    if (k.key == key) return k.code;
  if (key >= 0 && key <= 0xFF) return key;
  for (const Key& k : kExtendedKeys)
    if (k.key == key) return kExtended + k.code;
  return -1;
}

}  // namespace vek::ttyctl
