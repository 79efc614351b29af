// The document written back as a structured document: headings
// renumbered, and with -rr the paragraphs filled to the line length, with
// -rrr also justified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdfmt/anchors.h"
#include "sdfmt/options.h"
#include "sdfmt/output.h"
#include "sdfmt/structure.h"

namespace vek::sdfmt {

// Writes line padded with blanks to `length` columns: one blank at a time,
// alternately into a word gap from the right end (moving leftwards) and
// one from the left end (moving rightwards), each side starting over when
// it runs out of gaps. A line without a gap is written as it is.
void justify(Sink& out, std::string_view line, int length);

class Reformatter : public Handler {
 public:
  Reformatter(const Settings& s, Sink& out);

  void title(std::string_view text) override { out_.line(text); }
  void heading(const Heading& h) override;
  void open(Block) override {}
  void close(Block b) override;
  void line(LineKind kind, std::string_view text) override;
  void empty_line() override { out_.end(); }
  void end() override {}

 private:
  void fill(std::string_view text);

  const Settings& s_;
  Sink& out_;
  Word section_ = 0, sub_ = 0;
  std::string filled_;  // the paragraph line being filled
};

}  // namespace vek::sdfmt
