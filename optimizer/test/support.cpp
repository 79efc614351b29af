/*
 * Turns text into Vcode bytes, runs them through vkopt and turns the result back into text that
 * tests can compare. optimized_body wraps a body with procedure, runs it and cuts the frame off
 * the listing, so its result matches listing() of the expected body directly. kHead and kTail must
 * therefore spell the same instructions as procedure, one per line.
 */
#include "optimizer/test/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "vcode/listing.h"
#include "vcode/vcode.h"

namespace vek::optimizer::test {

using namespace vcode;

std::string assemble(std::string_view text) {
  Builder b;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(';', i);
    if (end == std::string_view::npos) end = text.size();
    std::string insn(text.substr(i, end - i));
    i = end + 1;
    char* p = insn.data();
    while (*p == ' ') ++p;
    // A blank piece, as between two semicolons, adds no instruction.
    if (!*p) continue;
    char* name = p;
    while (*p && *p != ' ') ++p;
    std::string op(name, p);
    int n = lookup(op);
    if (n < 0) throw std::invalid_argument("unknown instruction " + op);
    long w[2] = {0, 0};
    int words = 0;
    while (*p) {
      char* after;
      long v = std::strtol(p, &after, 10);
      if (after == p) break;
      if (words < 2) w[words] = v;
      // Surplus operands are counted but not stored, so w is never overrun and the word count
      // below rejects the instruction.
      ++words;
      p = after;
    }
    Layout l = layout(kTable[n].code);
    if (words != l.words || l.count_word >= 0) throw std::invalid_argument("bad operands: " + insn);
    b.op(static_cast<Op>(n), static_cast<uint16_t>(w[0]), static_cast<uint16_t>(w[1]));
  }
  return b.bytes();
}

namespace {
const std::string kHead = "INIT 7 1\nCLAB 1\nHDR\nHINT 0\n";
const std::string kTail = "END\n";
}  // namespace

std::string procedure(std::string_view body) {
  return assemble("INIT 7 1; CLAB 1; HDR; HINT 0") + assemble(body) + assemble("END");
}

vek::test::RunResult vkopt(std::string_view input) {
  return vek::test::run({vek::test::tool("vkopt")}, input);
}

std::string optimized_body(std::string_view body) {
  auto r = vkopt(procedure(body));
  EXPECT_EQ(r.status, 0) << body;
  EXPECT_EQ(r.err, "") << body;
  std::string l = list(r.out);
  // The length is tested first because l.size() - kTail.size() is unsigned and would wrap on a
  // listing shorter than the frame.
  if (l.size() < kHead.size() + kTail.size() || l.compare(0, kHead.size(), kHead) != 0 ||
      l.compare(l.size() - kTail.size(), kTail.size(), kTail) != 0) {
    ADD_FAILURE() << "procedure frame changed for " << body << ":\n" << l;
    return l;
  }
  return l.substr(kHead.size(), l.size() - kHead.size() - kTail.size());
}

std::string listing(std::string_view text) { return list(assemble(text)); }

std::string message(int position, std::string_view text) {
  return "VKOPT: " + std::to_string(position) + ": " + std::string(text) + "\r\nterminating.\r\n";
}

}  // namespace vek::optimizer::test
