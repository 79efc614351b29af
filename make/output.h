// Standard output: messages, echoes, traces and dumps, one unbuffered core
// write per line, with CR LF.
#pragma once

#include <initializer_list>

#include "runtime/classlib/vstring.h"

namespace vek::make {

struct State;

void say(const char* fmt, std::initializer_list<str::Arg> args = {});
// At trace level `level` or above: one '+' per depth, a blank, the message.
void trace(const State& s, int level, const char* fmt, std::initializer_list<str::Arg> args = {});

}  // namespace vek::make
