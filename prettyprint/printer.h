// One run of the printer: its streams, its error routine and its rules,
// and the copy of the source from the prologue to the epilogue.
#pragma once

#include "prettyprint/report.h"
#include "prettyprint/rules.h"
#include "runtime/classlib/viostream.h"

namespace vek::prettyprint {

class Printer {
 public:
  explicit Printer(Report& report);
  ~Printer() { report_.attach(nullptr); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  Rules& rules() { return rules_; }

  // Prints the file named, or standard input; 0 (an error ends the run
  // through the report).
  int print(const char* input);

 private:
  char in_buffer_[1024];
  char out_buffer_[1024];
  io::Stream in_, out_;
  Report& report_;
  Rules rules_;
};

}  // namespace vek::prettyprint
