/*
 * Runs one copy from prologue to epilogue, sending tokens straight to the output or through the
 * layout in adjust mode. The rules must be complete before print is called, since the html and
 * adjust settings are read at its start.
 */
#include "prettyprint/printer.h"

#include "prettyprint/layout.h"
#include "prettyprint/output.h"
#include "prettyprint/tokenizer.h"

namespace vek::prettyprint {

Printer::Printer(Report& report) : report_(report), rules_(report) {
  out_.attach(1, out_buffer_, sizeof out_buffer_, io::kWrite);
  report_.attach(&out_);
}

int Printer::print(const char* input) {
  // The source's own line ends pass through, CRs included.
  if (!input)
    in_.attach(0, in_buffer_, sizeof in_buffer_, io::kRead);
  else if (in_.open(input, in_buffer_, sizeof in_buffer_, io::kRead) < 0)
    report_.fail(Message::CannotOpenFile, input);

  rules_.write_prologue(out_);
  Output output(out_, rules_, report_);
  Tokenizer tokens(in_, report_, rules_.adjust() ? nullptr : &output);
  Token t;
  if (rules_.adjust()) {
    Layout layout(output);
    while (tokens.next(t)) layout.token(t);
    layout.finish();
  } else {
    while (tokens.next(t)) output.token(t);
  }
  rules_.write_epilogue(out_);
  in_.close();
  // A short output may still sit whole in the buffer, so its write error shows up only here.
  if (out_.flush() < 0) report_.fail(Message::WriteError);
  return 0;
}

}  // namespace vek::prettyprint
