// Standard output: messages, echoes, traces and dumps, one unbuffered core
// write per line, with CR LF. Output that standard output refuses ends the
// run with "file write error".
#pragma once

#include <initializer_list>

#include "runtime/classlib/vstring.h"

namespace vek::make {

struct State;

void say(const State& s, const char* fmt, std::initializer_list<str::Arg> args = {});
// At trace level `level` or above: one '+' per depth, a blank, the message.
void trace(const State& s, int level, const char* fmt, std::initializer_list<str::Arg> args = {});

// The dumps of -dm and -dt.
void dump_macros(const State& s);
void dump_targets(const State& s);

}  // namespace vek::make
