// Where the formatter's lines go: a buffered stream over a file handle,
// with the system's line end and, with -i, a tab in front of every line.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"

namespace vek::sdfmt {

class Sink {
 public:
  void attach(int handle, bool indent);

  // Adds text to the current line.
  void put(std::string_view text);
  void put(char c);
  void putf(const char* fmt, std::initializer_list<str::Arg> args);
  // Ends the current line (an empty one when nothing was put).
  void end();
  void line(std::string_view text) {
    put(text);
    end();
  }
  // Bytes that already are whole lines, such as a copy of the work file.
  void copy(const char* bytes, size_t n);

  // From here on the text waits in memory; release() passes it on. A
  // failure in between drops it: nothing of a part cut short goes out.
  void hold() { held_ = true; }
  void release();

  // Every failure to write throws Failure{WriteError}.
  void flush();
  // After a failure: what can still be written is, without complaint.
  void flush_quietly() { stream_.flush(); }

 private:
  void start_line();
  void write(std::string_view text);

  io::Stream stream_;
  bool held_ = false;
  std::string waiting_;
  bool indent_ = false;
  bool at_start_ = true;
};

}  // namespace vek::sdfmt
