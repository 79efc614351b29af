// The fault report: every error of the loader and the interpreter ends the
// run here, with the registers and the current instruction on standard
// error and exit status 2.
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/core/core.h"
#include "vm/machine.h"
#include "vcode/vcode.h"

namespace vek::vm {

namespace {

constexpr int kFaultStatus = 2;

// detail: nullptr when the fault has none.
void report(const char* message, const std::string_view* detail, const Registers& r, const Current& c,
            uint16_t etext, uint16_t edata) {
  // Built in place: the report must work when memory is short.
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "VKX core fault: %s", message);
  auto put = [&](std::string_view s) { core::write(2, s.data(), s.size()); };
  put({buf, static_cast<size_t>(n)});
  if (detail) {
    put(": ");
    put(*detail);
  }
  n = std::snprintf(buf, sizeof buf, "\nIP=%u, SP=%u, FP=%u, RR=%d, SELF=%u\nEtext=%u, Edata=%u\n", r.ip,
                    r.sp, r.fp, static_cast<int16_t>(r.rr), r.self, etext, edata);
  put({buf, static_cast<size_t>(n)});
  if (c.op == 0) return;
  uint8_t number = vcode::number(c.op);
  const char* name = vcode::kTable[number].name;
  if (!(c.op & vcode::kHasOperands))
    n = std::snprintf(buf, sizeof buf, "Code: %s\n", name);
  else if (number == vcode::INCG || number == vcode::INCI || number == vcode::INCL)
    n = std::snprintf(buf, sizeof buf, "Code: %s %d (%u) %d\n", name, static_cast<int16_t>(c.a), c.a,
                      static_cast<int16_t>(c.b));
  else
    n = std::snprintf(buf, sizeof buf, "Code: %s %d (%u)\n", name, static_cast<int16_t>(c.a), c.a);
  put({buf, static_cast<size_t>(n)});
}

[[noreturn]] void end_with_report(Machine& m, const char* message, const std::string_view* detail) {
  m.run_hooks();
  if (m.give_back)
    throw Returned{kFaultStatus, true, detail ? std::string(message) + ": " + std::string(*detail) : message};
  report(message, detail, m.regs, m.code, m.etext, m.edata);
  end_process(kFaultStatus);
}

}  // namespace

void Machine::fault(const char* message) { end_with_report(*this, message, nullptr); }

void Machine::fault(const char* message, std::string_view detail) {
  end_with_report(*this, message, &detail);
}

void fault_before_start(const char* message) {
  report(message, nullptr, Registers{}, Current{}, 0, 0);
  end_process(kFaultStatus);
}

}  // namespace vek::vm
