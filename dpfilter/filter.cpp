#include "dpfilter/filter.h"

#include <memory>
#include <optional>

#include "dpfilter/copier.h"
#include "dpfilter/failure.h"
#include "dpfilter/references.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"
#include "runtime/core/private_file.h"
#include "runtime/core/tool_main.h"
#include "vcode/vcode.h"

namespace vek::dpfilter {

namespace {

using vcode::code;
using vcode::Op;

constexpr size_t kMaxDirectory = 244;  // so that directory and "/vkdpf.tmp" fit in 256 bytes
constexpr int kNone = -1;

// Messages are "VKDPF(pass): position: message"; before pass 1 both are 0.
constexpr const char* kPrefixes[] = {"VKDPF(0): ", "VKDPF(1): ", "VKDPF(2): ", "VKDPF(3): "};

bool opens_procedure(int op) { return op == code(Op::HDR) || op == code(Op::MHDR); }

// The state of one run.
class Filter {
 public:
  explicit Filter(core::Diagnostics& diag) : diag_(diag) {}
  int run(const std::string& directory);
  // Writes m at the pass and the input position reached.
  void report(Message m) { diag_.report_fatal({copier_ ? copier_->position() : 0}, text(m)); }

 private:
  void enter(int pass) { diag_.set_prefix(kPrefixes[pass]); }
  void copy_in();
  void copy_out();

  core::Diagnostics& diag_;
  std::string path_;
  core::PrivateFile temp_;
  std::optional<Copier> copier_;
  References refs_;
  int entry_ = kNone;
};

uint16_t label(const Head& h) {
  if (h.a >= kLabels) throw Failure{Message::LabelTooBig};
  return h.a;
}

// Pass 1: the input to the temporary file; procedures are recognised and
// their references, the roots and the used interface IDs recorded.
void Filter::copy_in() {
  enter(1);
  if (!temp_.create(path_)) throw Failure{Message::CannotCreate};
  Copier& c = copier_.emplace(0, temp_.fd());
  int proc = kNone, candidate = kNone;
  for (int op; (op = c.opcode()) >= 0;) {
    if (candidate != kNone && opens_procedure(op)) {
      proc = candidate;
      refs_.open(static_cast<uint16_t>(proc));
    }
    candidate = kNone;
    Head h = c.operands(static_cast<uint8_t>(op));
    if (op == code(Op::CLAB)) {
      uint16_t l = label(h);
      if (l == entry_)
        proc = l;
      else
        candidate = l;
    } else if (op == code(Op::CREF) && proc == kNone) {
      if (!refs_.root(label(h))) throw Failure{Message::OutOfSpace};
    } else if (op == code(Op::CALL) || op == code(Op::LDLAB) || op == code(Op::CREF)) {
      uint16_t l = label(h);
      if (proc == kNone) throw Failure{Message::IllegalReference};
      if (!refs_.reference(static_cast<uint16_t>(proc), l)) throw Failure{Message::OutOfSpace};
    } else if (op == code(Op::ICALL)) {
      if (h.a >= kInterfaceIds) throw Failure{Message::InterfaceTooBig};
      refs_.use(h.a);
    } else if (op == code(Op::INIT)) {
      if (h.a != vcode::kVersion) throw Failure{Message::UnsupportedVersion};
      if (entry_ != kNone) throw Failure{Message::MultipleEntrypoints};
      entry_ = h.b;
    } else if (op == code(Op::END) || op == code(Op::ENDM)) {
      proc = kNone;
    }
    c.copy(h);
  }
  c.flush();
}

// Pass 3: the temporary file to standard output. Writing stops at the CLAB
// of an unmarked procedure and resumes after its END or ENDM; an IPROC that
// no ICALL uses is dropped with its CMAP.
void Filter::copy_out() {
  enter(3);
  copier_.reset();
  if (!temp_.rewind()) throw Failure{Message::CannotReopen};
  Copier& c = copier_.emplace(temp_.fd(), 1);
  for (int op; (op = c.opcode()) >= 0;) {
    Head h = c.operands(static_cast<uint8_t>(op));
    if (op == code(Op::CLAB)) {
      // A procedure begins where pass 1 saw one begin: at a CLAB before
      // HDR or MHDR, or at the entry label. The next instruction is left
      // to the loop, so that it is handled like any other.
      if (opens_procedure(c.peek()) || h.a == entry_) c.writing = refs_.marked(h.a);
      c.copy(h);
    } else if (op == code(Op::IPROC)) {
      bool writing = c.writing;
      if (!refs_.used(h.a)) c.writing = false;
      c.copy(h);
      if (c.peek() == code(Op::CMAP)) c.copy(c.operands(static_cast<uint8_t>(c.opcode())));
      c.writing = writing;
    } else if (op == code(Op::END) || op == code(Op::ENDM)) {
      c.copy(h);
      c.writing = true;
    } else {
      c.copy(h);
    }
  }
  c.flush();
  temp_.remove();
}

int Filter::run(const std::string& directory) {
  try {
    if (directory.size() > kMaxDirectory) throw Failure{Message::TmpPathTooLong};
    path_ = directory + "/vkdpf.tmp";
    copy_in();
    enter(2);
    refs_.mark(entry_);
    copy_out();
    return 0;
  } catch (const Failure& f) {
    report(f.message);
  }
  temp_.remove();
  return 1;
}

}  // namespace

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag(kPrefixes[0]);
  // The filter outlives the run, so that a failure the frame catches is
  // reported at its pass and position; its temporary file goes with it.
  std::unique_ptr<Filter> filter;
  auto fatal = [&filter](Message m) {
    return [&filter, m](core::Diagnostics& d) {
      if (filter)
        filter->report(m);
      else
        d.report_fatal({0}, text(m));
    };
  };
  return core::tool_main(diag,
                         [&] {
                           filter = std::make_unique<Filter>(diag);
                           return filter->run(core::temp_directory(args));
                         },
                         {fatal(Message::OutOfSpace), fatal(Message::Internal)});
}

}  // namespace vek::dpfilter
