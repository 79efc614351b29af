#include "vm/translate.h"

#include "vcode/vcode.h"
#include "vm/machine.h"

namespace vek::vm {

namespace {

constexpr int32_t kUnreached = -2;

bool is_branch(uint8_t op) {
  switch (op) {
    case vcode::BRF:
    case vcode::BRT:
    case vcode::NBRF:
    case vcode::NBRT:
    case vcode::JUMP:
    case vcode::UNEXT:
    case vcode::DNEXT:
    case vcode::CALL: return true;
    default: return false;
  }
}

// Whether control goes on to the next instruction.
bool falls_through(uint8_t op) {
  switch (op) {
    case vcode::JUMP:
    case vcode::END:
    case vcode::ENDM:
    case vcode::HALT:
    case vcode::CALL:
    case vcode::CALR:
    case vcode::CALX:
    case vcode::ICALX: return false;
    default: return true;
  }
}

int32_t join(int32_t a, int32_t b) {
  if (a == kUnreached) return b;
  if (b == kUnreached || a == b) return a;
  return kHeld;
}

}  // namespace

bool ends_run(uint8_t op) { return is_branch(op) || !falls_through(op); }

bool jumps_anywhere(uint8_t op) { return op == vcode::END || op == vcode::ENDM || op == vcode::CALR; }

Translation translate(const Machine& m, bool keep_at_leaders) {
  Translation t;
  t.index.assign(kAddresses, -1);
  // Decode by the interpreter's rule from address 0 to Etext.
  for (uint32_t p = 0; p < m.etext;) {
    uint8_t byte = m.text[p];
    const vcode::OpInfo* info = vcode::info(byte);
    if (!info || info->code != byte || info->directive) return t;
    uint32_t len = 1 + 2u * vcode::layout(byte).words;
    if (p + len > m.etext) return t;
    Decoded d;
    d.addr = static_cast<uint16_t>(p);
    d.next = static_cast<uint16_t>(p + len);
    d.op = vcode::number(byte);
    if (len >= 3) d.a = static_cast<uint16_t>(m.text[p + 1] | m.text[p + 2] << 8);
    if (len >= 5) d.b = static_cast<uint16_t>(m.text[p + 3] | m.text[p + 4] << 8);
    t.index[p] = static_cast<int32_t>(t.code.size());
    t.code.push_back(d);
    p += len;
  }
  t.clean = true;
  const int n = static_cast<int>(t.code.size());
  t.flags.assign(n, 0);
  t.kept.assign(n, kUnreached);
  auto target = [&](int i) { return t.at(t.code[i].a); };

  // Entries: address 0, every label that names an instruction (a CREF in
  // the data may hand any code label to CALR), and every return point.
  if (n > 0) t.flags[0] |= kEntry;
  for (uint16_t v : m.labels)
    if (v != kUndefined && t.at(v) >= 0) t.flags[t.at(v)] |= kEntry;
  for (int i = 0; i < n; ++i) {
    const Decoded& d = t.code[i];
    if ((d.op == vcode::CALL || d.op == vcode::CALR) && i + 1 < n) t.flags[i + 1] |= kEntry;
    if (d.op == vcode::LDLAB && t.at(d.a) >= 0) t.flags[t.at(d.a)] |= kEntry;
    if (is_branch(d.op) && target(i) >= 0) t.flags[target(i)] |= kLeader;
    if (ends_run(d.op) && i + 1 < n) t.flags[i + 1] |= kLeader;
  }
  for (int i = 0; i < n; ++i)
    if (t.flags[i] & kEntry) t.flags[i] |= kLeader;

  // Static predecessors: the instruction before, where it falls through,
  // and the branches that target an instruction.
  std::vector<std::vector<int>> preds(n);
  for (int i = 0; i < n; ++i) {
    uint8_t op = t.code[i].op;
    if (falls_through(op) && i + 1 < n) preds[i + 1].push_back(i);
    if (is_branch(op) && target(i) >= 0) preds[target(i)].push_back(i);
  }

  // The kept operand forward: an instruction with operands sets it, a
  // dynamic arrival makes it a run-time value; where ways meet with two
  // numbers it is held at run time.
  std::vector<int> work;
  auto arrive = [&](int i, int32_t v) {
    int32_t j = join(t.kept[i], v);
    if (j != t.kept[i] || !(t.flags[i] & kReached)) {
      t.kept[i] = j;
      t.flags[i] |= kReached;
      work.push_back(i);
    }
  };
  // Address 0 is an entry too: the run starts there with the held value 0.
  for (int i = 0; i < n; ++i)
    if (t.flags[i] & kEntry) arrive(i, kHeld);
  while (!work.empty()) {
    int i = work.back();
    work.pop_back();
    const Decoded& d = t.code[i];
    int32_t out = d.next - d.addr > 1 ? d.a : t.kept[i];
    if (falls_through(d.op) && i + 1 < n) arrive(i + 1, out);
    if (is_branch(d.op) && target(i) >= 0) arrive(target(i), out);
  }

  // Where a held value is needed (a return or CALR, which may end up in the
  // interpreter, and with keep_at_leaders every leader), the last
  // instructions with operands on every static way there keep theirs at
  // run time. Dynamic arrivals bring theirs: every return and CALR keeps
  // its number before it jumps.
  std::vector<bool> visited(n, false);
  for (int p = 0; p < n; ++p) {
    bool needed = jumps_anywhere(t.code[p].op) || (keep_at_leaders && t.flags[p] & kLeader);
    if (!needed || t.kept[p] != kHeld || visited[p]) continue;
    work.assign(1, p);
    visited[p] = true;
    while (!work.empty()) {
      int x = work.back();
      work.pop_back();
      for (int q : preds[x]) {
        const Decoded& d = t.code[q];
        if (d.next - d.addr > 1) {
          t.flags[q] |= kKeepOperand;
        } else if (!visited[q]) {
          visited[q] = true;
          work.push_back(q);
        }
      }
    }
  }
  return t;
}

}  // namespace vek::vm
