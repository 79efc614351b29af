// The System services vkmake uses: file status, directory change, handle
// duplication and running a program.
#pragma once

#include <cstdint>

namespace vek::make::sys {

inline constexpr int kStatusWords = 13;

int init();
int fini();
// The file status as 13 words; words 9 to 12 hold the date bytes (century,
// year, month, day, hour, minute, seconds field, 0), two per word, low
// byte first. 0, or −1 when the file does not exist.
int stat(const char* path, uint16_t status[kStatusWords]);
int chdir(const char* path);
int dup(int handle);
int dup2(int handle, int handle2);
// Runs program with args (the arguments after the program's name, ended by
// a null pointer) and waits for it: the exit code in the low byte and the
// termination type in the high byte, or −1 when it cannot be started.
int spawn(const char* program, const char* const* args);

}  // namespace vek::make::sys
