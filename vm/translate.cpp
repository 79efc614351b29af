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

// Stack words an instruction leaves minus those it takes, as seen by the
// instruction after it (a call returns with the stack as it found it).
int effect(uint8_t op, uint16_t a) {
  switch (op) {
    case vcode::DUP:
    case vcode::LDG:
    case vcode::LDGV:
    case vcode::LDL:
    case vcode::LDLV:
    case vcode::LDI:
    case vcode::LDIV:
    case vcode::LDLAB:
    case vcode::NUM:
    case vcode::SELF: return 1;
    case vcode::STORE:
    case vcode::STORB:
    case vcode::UNEXT:
    case vcode::DNEXT: return -2;
    case vcode::STACK: return static_cast<int16_t>(a);
    case vcode::CLEAN: return 1 - a;
    case vcode::GLUE:
    case vcode::LINE:
    case vcode::NEG:
    case vcode::LNOT:
    case vcode::BNOT:
    case vcode::SWAP:
    case vcode::NBRF:
    case vcode::NBRT:
    case vcode::JUMP:
    case vcode::CALL:
    case vcode::SYS:
    case vcode::ICALL:
    case vcode::INCG:
    case vcode::INCI:
    case vcode::INCL: return 0;
    default: return -1;  // the binary operators, stores, POP, BRF, BRT, CALR
  }
}

// Heights beyond this many words are left to the loose code.
constexpr int32_t kMaxHeight = 900;

int32_t join(int32_t a, int32_t b) {
  if (a == kUnreached) return b;
  if (b == kUnreached || a == b) return a;
  return kHeld;
}

}  // namespace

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

bool ends_run(uint8_t op) { return is_branch(op) || !falls_through(op); }

bool jumps_anywhere(uint8_t op) { return op == vcode::END || op == vcode::ENDM || op == vcode::CALR; }

Translation translate(const Machine& m, HandOver where) {
  Translation t;
  t.index.assign(m.etext, -1);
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

  // Entries: address 0, every return point, every label of a procedure
  // (HDR, MHDR) or taken by LDLAB, and every label whose address the loaded
  // data holds (a CREF hands it to CALR). A return or CALR to another label
  // finds no entry and goes on in the interpreter, as one into the middle
  // of an instruction does.
  if (n > 0) t.flags[0] |= kEntry;
  std::vector<bool> in_data(kAddresses, false);
  for (uint32_t p = 0; p + 1 < m.edata; ++p) in_data[m.data[p] | m.data[p + 1] << 8] = true;
  for (uint16_t v : m.labels) {
    if (v == kUndefined || t.at(v) < 0) continue;
    const uint8_t op = t.code[t.at(v)].op;
    if (op == vcode::HDR || op == vcode::MHDR || in_data[v]) t.flags[t.at(v)] |= kEntry;
  }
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

  // The height forward from address 0 and from every HDR and MHDR; where
  // ways meet with two heights, or with one out of range, it is loose from
  // there on.
  constexpr int32_t kNone = INT32_MAX;
  t.height.assign(n, kNone);
  auto reach = [&](int i, int32_t h) {
    if (i < 0 || i >= n) return;
    int32_t& at = t.height[i];
    int32_t j = at == kNone ? h : at == h ? h : kLoose;
    if (j != kLoose && (j > kMaxHeight || j < -kMaxHeight)) j = kLoose;
    if (j != at) {
      at = j;
      work.push_back(i);
    }
  };
  if (n > 0) reach(0, 0);
  for (int i = 0; i < n; ++i)
    if (t.code[i].op == vcode::HDR || t.code[i].op == vcode::MHDR) reach(i, kLoose);
  while (!work.empty()) {
    int i = work.back();
    work.pop_back();
    const Decoded& d = t.code[i];
    int32_t h = t.height[i];
    int32_t out = d.op == vcode::HDR    ? 0
                  : d.op == vcode::MHDR ? 1
                  : h == kLoose         ? kLoose
                                        : h + effect(d.op, d.a);
    if (falls_through(d.op)) reach(i + 1, out);
    if (d.op == vcode::CALL) {
      reach(i + 1, out);
      // A callee without HDR runs on the caller's stack, return address and all.
      const int c = target(i);
      if (c >= 0 && t.code[c].op != vcode::HDR && t.code[c].op != vcode::MHDR)
        reach(c, h == kLoose ? kLoose : h + 1);
    } else if (is_branch(d.op)) {
      reach(target(i), out);
    }
    if (d.op == vcode::CALR) reach(i + 1, out);
  }
  for (int32_t& h : t.height)
    if (h == kNone) h = kLoose;

  // Where a held value is needed (a return or CALR, which may end up in the
  // interpreter, an HDR, which the JIT may hand over after, and with
  // HandOver::AtLeaders every leader), the last
  // instructions with operands on every static way there keep theirs at
  // run time. Dynamic arrivals bring theirs: every return and CALR keeps
  // its number before it jumps.
  std::vector<bool> visited(n, false);
  for (int p = 0; p < n; ++p) {
    const uint8_t op = t.code[p].op;
    bool needed = jumps_anywhere(op) || op == vcode::HDR || op == vcode::MHDR ||
                  (where == HandOver::AtLeaders && t.flags[p] & kLeader);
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
  if (where == HandOver::Anywhere)
    for (int i = 0; i < n; ++i)
      if (t.code[i].next - t.code[i].addr > 1) t.flags[i] |= kKeepOperand;
  return t;
}

}  // namespace vek::vm
