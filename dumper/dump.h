// One run of the dumper: the files in order, each started, then listed,
// measured or shown by its header line, and closed.
#pragma once

#include "dumper/options.h"
#include "dumper/report.h"
#include "dumper/source.h"
#include "runtime/classlib/viostream.h"

namespace vek::dumper {

class Dumper {
 public:
  explicit Dumper(const Options& options);
  // 0, or 1 after the error that ended the run.
  int run();
  // Reports an error that escaped the run.
  void internal_error();

 private:
  // Processes one file (nullptr: standard input); false after an error.
  bool file(const char* path);
  void header_line(const char* name);

  const Options& options_;
  char buffer_[1024];
  io::Stream out_;
  Report report_{out_};
  Source in_;
};

}  // namespace vek::dumper
