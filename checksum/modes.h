// One run of the tool in one of its modes, with every buffer it uses.
#pragma once

#include <cstddef>

#include "checksum/digest.h"
#include "checksum/lines.h"
#include "checksum/list.h"
#include "checksum/options.h"
#include "runtime/classlib/viostream.h"

namespace vek::checksum {

class Run {
 public:
  Run();
  // The exit code: 0, also when files were reported; 1 when standard input
  // could not be read or standard output refused the list.
  int run(Mode mode);

 private:
  void digest_input();
  void make();
  void check(bool update);
  // The sum of the named file; false (reported) when it is skipped.
  bool sum_file(const char* name, Sum& sum);
  // False once standard output has failed.
  bool emit(const char* text, size_t n);
  // Reports a failed read of standard input, which ended the lines early.
  void input_failed(const Lines& lines);

  io::Stream out_;
  bool write_failed_ = false;
  bool read_failed_ = false;
  Entry entry_;
  char line_[kListLineMax + 1];
  char out_buffer_[8192];
  alignas(64) unsigned char data_[1 << 17];
};

}  // namespace vek::checksum
