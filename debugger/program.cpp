/*
 * Reads the bytes of a Vcode program once, front to back, and works out which text and data
 * address everything will get, without running it. Reading::step handles the directives and passes
 * instructions to place; between them they advance text_ and data_ and collect labels, procedures
 * and symbols in file order. Which module owns what is settled in finish, since the calls that
 * name the module bodies come last in a linked program. The lookups of Program then use binary
 * search, which relies on procedures and line marks being stored by rising address.
 */
#include "debugger/program.h"

#include <algorithm>
#include <map>

#include "vcode/reader.h"
#include "vcode/vcode.h"

namespace vek::debugger {

namespace {

using vcode::Op;

// One past the last 16-bit text address; it is also used as the open upper limit for the labels of
// the last module.
constexpr uint32_t kTop = 0x10000;

// What a label-defining directive or a symbol directive was, and where:
// the module it belongs to is known only once the start-up sequence at the
// end has been read.
struct Event {
  enum Kind { Label, Global, Instance } kind;
  size_t index;  // its place in the file
  uint16_t label_or_value;
  uint32_t text;  // the text position then
  std::string name;
};

struct DataLabel {
  uint16_t address = 0;
  int vec = -1;  // the VEC directly after its DLAB
  bool bytes = false;
};

bool is(const vcode::Head& h, Op op) { return h.op == vcode::code(op); }

// Used for one read: the counters and lists start empty and are not reset, and finish moves the
// procedures out.
class Reading {
 public:
  explicit Reading(std::string_view bytes) : in_(bytes, vcode::Past::Fill) {}

  std::optional<Program> read(std::string* error) {
    if (in_.header(vcode::kVmHeaderLimit) == vcode::Header::TooLong) {
      *error = "#! header too long";
      return std::nullopt;
    }
    int c = in_.get();
    if (c != vcode::kMagic) {
      *error = "not a Vcode program (magic match failed)";
      return std::nullopt;
    }
    in_.unget();
    // index_ counts opcodes and serves as a position in the file; prev_ is set after step, so that
    // step can ask what stood directly before the current opcode.
    for (vcode::Head h; in_.opcode(h) != vcode::Status::End; ++index_) {
      in_.operands(h);
      step(h);
      prev_ = h.op;
    }
    return finish();
  }

 private:
  std::string name(uint16_t n) {
    std::string s;
    in_.bytes(s, n);
    return s;
  }

  void step(const vcode::Head& h) {
    const vcode::OpInfo* info = vcode::info(h.op);
    // The table entry must carry the very same opcode; otherwise the opcode is treated as an
    // instruction and takes up text space.
    bool directive = info && info->code == h.op && info->directive;
    if (!directive) return place(h);
    switch (h.number()) {
      case Op::CLAB:
        events_.push_back({Event::Label, index_, h.a, text_, {}});
        // From label 0 on, the CALL instructions are those of the start-up sequence, and place
        // collects their targets as module bodies.
        if (h.a == 0) after_zero_ = true;
        if (h.a < vcode::kLabels) text_labels_[h.a] = text_;
        break;
      case Op::DLAB:
        events_.push_back({Event::Label, index_, h.a, text_, {}});
        // The label gets the current data position; a VEC directly after it, and a HINT 2 after
        // that, fill in the other two fields later.
        data_labels_[h.a] = {static_cast<uint16_t>(data_), -1, false};
        last_dlab_ = h.a;
        break;
      case Op::VEC:
        if (prev_ == vcode::code(Op::DLAB)) data_labels_[last_dlab_].vec = h.a;
        data_ += vcode::vec_bytes(h.a);
        break;
      case Op::HINT:
        // HINT has two meanings, told apart by the opcode before it: after a header it gives the
        // words a call pushes, and with value 2 after a VEC it marks a byte vector.
        if (prev_ == vcode::code(Op::HDR) || prev_ == vcode::code(Op::MHDR)) {
          if (!codes_.empty()) codes_.back().hint = h.a;
        } else if (h.a == 2 && prev_ == vcode::code(Op::VEC)) {
          data_labels_[last_dlab_].bytes = true;
        }
        break;
      case Op::DATA:
        if (h.a == 0) zeros_.push_back(index_);
        data_ += 2;
        break;
      case Op::CREF:
      case Op::DREF: data_ += 2; break;
      case Op::STR:
        // The characters are skipped in the input, while the data position moves by str_bytes,
        // which is computed separately.
        in_.skip(h.a);
        data_ += vcode::str_bytes(h.a);
        break;
      case Op::INIT:
        // Counts as the very first opcode only; the label stays 0 otherwise, and finish takes 0 to
        // mean a linked program.
        if (index_ == 0) init_label_ = h.b;
        break;
      case Op::LIB: in_.skip(h.a); break;
      case Op::LSYM: {
        // The name is read even when no procedure is open, because its bytes must be consumed
        // before the next opcode.
        std::string n = name(h.b);
        if (!codes_.empty())
          codes_.back().symbols.push_back(
              {std::move(n), static_cast<int16_t>(h.a), static_cast<uint16_t>(text_)});
        break;
      }
      case Op::GSYM: events_.push_back({Event::Global, index_, h.a, text_, name(h.b)}); break;
      case Op::ISYM: events_.push_back({Event::Instance, index_, h.a, text_, name(h.b)}); break;
      default: {
        int n = vcode::byte_count(h);
        if (n > 0) in_.skip(static_cast<size_t>(n));
        break;
      }
    }
  }

  // An instruction the loader puts into the text space.
  void place(const vcode::Head& h) {
    // Positions are stored in 16 bits, so nothing is recorded once the text space is full.
    if (text_ >= kTop) return;
    if (is(h, Op::HDR) || is(h, Op::MHDR)) {
      Code c;
      c.entry = static_cast<uint16_t>(text_);
      c.method = is(h, Op::MHDR);
      codes_.push_back(std::move(c));
    } else if (is(h, Op::LINE) && !codes_.empty()) {
      codes_.back().lines.push_back({static_cast<uint16_t>(text_), h.a});
    } else if (is(h, Op::CALL) && after_zero_) {
      bodies_.push_back(h.a);
    }
    // One byte for the opcode and two for each operand word: an instruction with two words takes 5
    // bytes.
    text_ += 1 + 2u * vcode::layout(h.op).words;
  }

  Program finish() {
    Program p;
    p.etext = static_cast<uint16_t>(std::min<uint32_t>(text_, 0xFFFF));
    p.edata = static_cast<uint16_t>(std::min<uint32_t>(data_, 0xFFFF));
    // A module run as it is calls its own body; a linked program calls
    // the bodies after label 0.
    bool linked = init_label_ == 0;
    if (!linked) bodies_ = {init_label_};
    std::vector<size_t> first;     // the first event of each module
    std::vector<uint16_t> bodies;  // the label of each module's body
    size_t last_label = 0;         // of the module before
    for (size_t i = 0; i < bodies_.size(); ++i) {
      Module m;
      // The body is label 1 of its module before linking, so base is one less than the linked
      // label. With bodies 41 and 58 the first module has base 40 and takes labels 40 to 56, the
      // second takes those from 57 on.
      m.base = linked ? static_cast<uint16_t>(bodies_[i] - 1) : 0;
      uint32_t limit = i + 1 < bodies_.size() && linked ? bodies_[i + 1] - 1u : kTop;
      size_t at = SIZE_MAX, last = 0;
      for (const Event& e : events_)
        if (e.kind == Event::Label && e.label_or_value != 0 && e.label_or_value >= m.base &&
            e.label_or_value < limit) {
          if (at == SIZE_MAX) {
            at = e.index;
            m.begin = static_cast<uint16_t>(e.text);
          }
          last = e.index;
        }
      // A body whose range holds no label yields no module, so bodies and first are filled
      // together with p.modules to keep the three indexes equal.
      if (at == SIZE_MAX) continue;
      // A module begins with the DATA 0 before its first label (its symbol
      // directives may come before that label), after the labels of the
      // module before it.
      size_t from = first.empty() ? 0 : at;
      for (size_t z : zeros_)
        if (!first.empty() && z > last_label && z < at) from = z;
      last_label = last;
      first.push_back(from);
      bodies.push_back(bodies_[i]);
      p.modules.push_back(std::move(m));
    }
    // In a linked program the start-up code runs from label 0 to the end of the text; in a single
    // module it is whatever stands before the module's first label.
    p.startup_begin = linked ? text_labels_.count(0) ? static_cast<uint16_t>(text_labels_[0]) : p.etext : 0;
    p.startup_end = linked ? p.etext : p.modules.empty() ? p.etext : p.modules.front().begin;
    for (size_t i = 0; i < p.modules.size(); ++i)
      p.modules[i].end = i + 1 < p.modules.size() ? p.modules[i + 1].begin
                         : linked                 ? p.startup_begin
                                                  : p.etext;

    for (Code& c : codes_) {
      for (size_t i = 0; i < p.modules.size(); ++i) {
        Module& m = p.modules[i];
        if (c.entry < m.begin || c.entry >= m.end) continue;
        m.has_lines = m.has_lines || !c.lines.empty();
        // The procedure is moved out, so the loop must stop here; one that lies in no module is
        // dropped with codes_.
        m.procedures.push_back(std::move(c));
        break;
      }
    }
    for (size_t i = 0; i < p.modules.size(); ++i) {
      Module& m = p.modules[i];
      for (size_t k = 0; k < m.procedures.size(); ++k) {
        // A procedure ends where the next one begins, the last one at the end of its module.
        m.procedures[k].end = k + 1 < m.procedures.size() ? m.procedures[k + 1].entry : m.end;
        auto body = text_labels_.find(bodies[i]);
        if (body != text_labels_.end() && body->second == m.procedures[k].entry) m.body = static_cast<int>(k);
      }
    }
    for (const Event& e : events_) {
      if (e.kind == Event::Label) continue;
      // Finds the last module that starts at or before the symbol: with starts 0 and 95, index 97
      // belongs to the second. Since the first start is 0, the test below holds back only when
      // there are no modules.
      auto owner = std::upper_bound(first.begin(), first.end(), e.index);
      if (owner == first.begin()) continue;
      Module& m = p.modules[static_cast<size_t>(owner - first.begin() - 1)];
      if (e.kind == Event::Instance) {
        m.ivars.push_back({e.name, e.label_or_value});
        continue;
      }
      // The symbol holds the label as numbered within its module; adding base gives the linked
      // label under which the data address was stored.
      auto d = data_labels_.find(static_cast<uint16_t>(e.label_or_value + m.base));
      if (d == data_labels_.end()) continue;
      GlobalSymbol g{e.name, d->second.address, 1, false, false};
      if (d->second.vec > 0) {
        g.vector = true;
        g.words = d->second.vec;
        g.bytes = d->second.bytes;
      }
      m.globals.push_back(std::move(g));
    }
    return p;
  }

  vcode::Reader in_;
  size_t index_ = 0;
  uint8_t prev_ = 0;
  uint32_t text_ = 0, data_ = 0;
  uint16_t init_label_ = 0;
  bool after_zero_ = false;
  uint16_t last_dlab_ = 0;
  std::vector<Event> events_;
  std::vector<Code> codes_;
  std::vector<uint16_t> bodies_;
  std::vector<size_t> zeros_;  // where DATA 0 stands
  std::map<uint16_t, uint32_t> text_labels_;
  std::map<uint16_t, DataLabel> data_labels_;
};

}  // namespace

const Module* Program::module_at(uint16_t address) const {
  for (const Module& m : modules)
    if (address >= m.begin && address < m.end) return &m;
  return nullptr;
}

const Code* Program::code_at(uint16_t address) const {
  const Module* m = module_at(address);
  if (!m) return nullptr;
  // Finds the first procedure that starts after address; the one before it covers address. An
  // address ahead of the first entry has none.
  auto after = std::upper_bound(m->procedures.begin(), m->procedures.end(), address,
                                [](uint16_t a, const Code& c) { return a < c.entry; });
  if (after == m->procedures.begin()) return nullptr;
  return &*(after - 1);
}

const LineMark* Program::line_at(uint16_t address) const {
  const Code* c = code_at(address);
  if (!c || c->lines.empty()) return nullptr;
  auto after = std::upper_bound(c->lines.begin(), c->lines.end(), address,
                                [](uint16_t a, const LineMark& l) { return a < l.address; });
  // Before its first statement a procedure is at the line of that statement.
  return after == c->lines.begin() ? &c->lines.front() : &*(after - 1);
}

std::optional<Program> read_program(std::string_view bytes, std::string* error) {
  return Reading(bytes).read(error);
}

}  // namespace vek::debugger
