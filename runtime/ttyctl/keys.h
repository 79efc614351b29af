// The PC key code of a key that the terminal reports.
#pragma once

namespace vek::ttyctl {

// A curses key (a byte, or a KEY_ code) as the code a DOS program reads:
// the character code, or 256 plus the scan code for cursor, editing and
// function keys; −1 for a key that yields nothing.
int pc_key(int key);

}  // namespace vek::ttyctl
