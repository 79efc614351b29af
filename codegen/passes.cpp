#include "codegen/passes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/core.h"
#include "runtime/core/options.h"
#include "runtime/core/tool_main.h"
#include "codegen/data.h"
#include "codegen/executable.h"
#include "codegen/generator.h"
#include "codegen/improved.h"
#include "codegen/jumps.h"
#include "codegen/labels.h"
#include "codegen/libraries.h"
#include "codegen/messages.h"
#include "runtime/core/private_file.h"
#include "codegen/reader.h"
#include "codegen/text.h"
#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"

namespace vek::codegen {

namespace {

constexpr size_t kBuffer = 1024;

// The copy of the input that pass 2 reads again, and the data segment
// written in pass 1.
std::string copy_path(const std::string& directory) { return directory + "/vkcgexe.tmp"; }
std::string data_path(const std::string& directory) { return directory + "/vkcgdata.tmp"; }

struct Options {
  bool verbose = false;   // -v: report the sizes
  std::string directory;  // of the temporary files
  bool improve = false;   // VKCGEXE_IMPROVE=1: the improved code
};

// Only the first word counts: -v, or -Tdir / -T dir.
Options parse(std::span<const char* const> args) {
  const char* improve = std::getenv("VKCGEXE_IMPROVE");
  return {!args.empty() && std::string_view(args[0]) == "-v", core::temp_directory(args),
          improve && std::strcmp(improve, "1") == 0};
}

// Passes over the copy between pass 1 and pass 2 while the improved code's
// short jumps settle; each shrinks the text, a few of them are enough.
constexpr int kSettlingPasses = 4;

// Everything one run keeps, in fixed tables.
struct State {
  explicit State(core::Diagnostics& d) : diag(d) {}
  core::Diagnostics& diag;
  Labels labels;
  Libraries libraries;
  DataSegment data{labels};
  Text text;
  Reader reader;
  Instruction insn;
  Generator generator{text, labels, data, libraries, reader};
  Jumps jumps;
  Improver improver{text, labels, data, libraries, reader, jumps};
  bool improve = false;
  core::PrivateFile copy, data_file;
  io::Stream out;  // standard output, from pass 2 on
  int pass = 1;
};

void translate(State& s) {
  int c = s.reader.opcode();
  if (c != vcode::kMagic) fail(Message::MagicMatchFailed);
  do {
    s.reader.operands(static_cast<uint8_t>(c), s.insn);
    if (s.improve)
      s.improver.generate(s.insn);
    else
      s.generator.generate(s.insn);
  } while ((c = s.reader.opcode()) >= 0);
}

void flush(io::Stream& stream) {
  if (stream.flush() < 0) fail(Message::FileWriteError);
}

// The improved code: measuring passes over the copy, each with the short
// jumps that the layout of the pass before allows, until none is added.
void settle(State& s, uint32_t program) {
  // The first always runs: it knows the labels ahead, where pass 1 did not.
  for (int round = 0; round < kSettlingPasses && (s.jumps.settle(s.labels) || round == 0); ++round) {
    if (!s.copy.rewind()) fail(Message::CannotReopenTemporary);
    s.reader.begin(s.copy.fd());
    s.text.begin(nullptr, program);
    s.data.begin(nullptr);
    s.improver.begin(1, true);
    translate(s);
  }
}

int passes(State& s, const Options& options) {
  s.improve = options.improve;
  if (s.improve) s.data.late_code_labels();
  // Pass 1.
  if (!s.copy.create(copy_path(options.directory))) fail(Message::CannotCreateTemporary);
  if (!s.data_file.create(data_path(options.directory))) fail(Message::CannotCreateData);
  io::Stream data;
  data.attach(s.data_file.fd(), kBuffer, io::kWrite);
  s.text.begin(nullptr);
  s.data.begin(&data);
  s.reader.begin(0, s.copy.fd());
  s.generator.begin(1);
  s.improver.begin(1, false);
  s.libraries.load(false, s.text);
  const uint32_t program = s.text.position();
  translate(s);
  s.reader.flush_copy();
  flush(data);
  if (s.improve) settle(s, program);

  // Pass 2.
  const uint32_t measured = s.text.position();
  const uint32_t text_size = padded(measured);
  const uint16_t data_size = s.data.size();
  s.labels.finish_pass1(data_size);
  io::Stream& out = s.out;
  out.attach(1, kBuffer, io::kWrite);
  uint8_t start_bytes[kHeaderSize + kStubSize];
  start(start_bytes, text_size, data_size);
  if (out.write(start_bytes, sizeof start_bytes) < 0) fail(Message::FileWriteError);
  if (!s.copy.rewind()) fail(Message::CannotReopenTemporary);
  s.pass = 2;  // from the reopened copy on
  s.reader.begin(s.copy.fd());
  s.text.begin(&out);
  s.data.begin(nullptr);
  s.generator.begin(2);
  s.improver.begin(2, false);
  s.libraries.load(true, s.text);
  translate(s);
  // The header already holds the size that the passes before measured.
  if (s.improve && s.text.position() != measured) fail(Message::Internal);
  s.copy.remove();
  for (uint32_t at = s.text.position(); at < text_size; ++at)
    if (out.writec('Z') < 0) fail(Message::FileWriteError);

  if (!s.data_file.rewind()) fail(Message::CannotReopenData);
  io::Stream back;
  back.attach(s.data_file.fd(), kBuffer, io::kRead);
  s.data.copy(back, out);
  s.data_file.remove();
  flush(out);
  if (options.verbose)
    s.diag.line(str::format("text=%UD data=%UD bss=%UD", {text_size, data_size, s.data.bss_size()}));
  return 0;
}

// Reports f at the pass and position reached; what pass 2 has written so
// far stays written, the header first.
void fail_run(State& s, const Failure& f) {
  report(s.diag, s.pass, s.reader.position(), f);
  s.out.flush();
}

}  // namespace

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKCGEXE(1): ");
  // The state outlives the run, so that a failure the frame catches is
  // reported at its pass and position; the temporary files go with it.
  std::unique_ptr<State> state;
  auto fatal = [&state](Message m) {
    return [&state, m](core::Diagnostics& d) {
      const Failure f{m, {}, false};
      if (state)
        fail_run(*state, f);
      else
        report(d, 1, 0, f);
    };
  };
  return core::tool_main(diag,
                         [&] {
                           const Options options = parse(args);
                           state = std::make_unique<State>(diag);
                           try {
                             return passes(*state, options);
                           } catch (const Failure& f) {
                             fail_run(*state, f);
                             return 1;
                           }
                         },
                         {fatal(Message::OutOfMemory), fatal(Message::Internal)});
}

}  // namespace vek::codegen
