/*
 * Runs a program on the vm library's machine inside this process, in two ways. Inferior runs it in
 * stretches: the machine throws vm::Returned at its end, and load and resume turn that into an
 * Outcome. A successful load has to come before resume. run_to_end makes a single run that ends
 * the process, and reaches its callback through a file-level pointer.
 */
#include "debugger/engine.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"
#include "vm/startup.h"

namespace vek::debugger {

namespace {

constexpr size_t kAddresses = 0x10000;

// The file descriptors open now.
std::vector<int> open_fds() {
  std::vector<int> fds;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return fds;
  // The listing itself uses a descriptor, which is closed again below and must not be counted.
  int own = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    if (*e->d_name && !*end && fd != own) fds.push_back(static_cast<int>(fd));
  }
  ::closedir(d);
  // ~Inferior looks descriptors up with binary_search, which needs them sorted.
  std::sort(fds.begin(), fds.end());
  return fds;
}

Registers registers_of(const vm::Machine& m) {
  return {m.regs.ip, m.regs.sp, m.regs.fp, m.regs.rr, m.regs.self};
}

// What escapes the machine becomes a fault, as under vkx; with give_back
// set the fault comes back as Returned.
template <class Body>
void guarded(vm::Machine& m, Body body) {
  try {
    body();
  } catch (const vm::Returned&) {
    // Returned is the ordinary end of a run. Without this clause the last one would turn it into
    // an internal error.
    throw;
  } catch (const std::bad_alloc&) {
    m.fault("insufficient memory");
  } catch (...) {
    m.fault("internal error");
  }
}

struct Asking final : vm::Watch {
  const std::function<bool(const Registers&)>* ask = nullptr;
  bool stop(vm::Machine& m) override { return (*ask)(registers_of(m)); }
};

void (*finishing)() = nullptr;

}  // namespace

// argv holds pointers into the strings of args, so args must not change once argv is filled.
struct Inferior::Machine {
  vm::Machine vm;
  std::vector<std::string> args;
  std::vector<char*> argv;
};

Inferior::Inferior() = default;

Inferior::~Inferior() {
  if (!m_) return;
  // running_ is cleared when the run ends, so the hooks are run here only for a program left in
  // the middle.
  if (running_) m_->vm.run_hooks();
  m_.reset();  // the extensions give back what they hold
  // The files the program left open are closed with it.
  for (int fd : open_fds())
    if (!std::binary_search(fds_.begin(), fds_.end(), fd)) ::close(fd);
}

Outcome Inferior::load(const std::string& program, const std::vector<std::string>& args) {
  m_ = std::make_unique<Machine>();
  m_->vm.give_back = true;
  m_->args = args;
  for (std::string& a : m_->args) m_->argv.push_back(a.data());
  m_->argv.push_back(nullptr);
  m_->vm.argc = static_cast<int>(m_->args.size());
  m_->vm.argv = m_->argv.data();
  // Taken before loading, so that whatever the load or the program opens later counts as the
  // program's and is closed with it.
  fds_ = open_fds();
  try {
    guarded(m_->vm, [&] { vm::load(m_->vm, program.c_str()); });
  } catch (const vm::Returned& r) {
    return {Outcome::Faulted, r.status, r.message, 0};
  }
  running_ = true;
  return {};
}

Outcome Inferior::resume(const uint8_t* stops, const std::function<bool(const Registers&)>& stop,
                         uint64_t* counts) {
  Asking watch;
  watch.stops = stops;
  watch.counts = counts;
  watch.ask = &stop;
  // A fault reports this address, so it starts at the instruction about to run.
  watch.at = m_->vm.regs.ip;
  try {
    guarded(m_->vm, [&] { vm::interpret(m_->vm, watch); });
  } catch (const vm::Returned& r) {
    running_ = false;
    if (r.fault) return {Outcome::Faulted, r.status, r.message, watch.at};
    return {Outcome::Exited, r.status, {}, 0};
  }
  return {};
}

Registers Inferior::registers() const { return registers_of(m_->vm); }

uint16_t Inferior::word(uint16_t address) const {
  // Clearing the lowest bit makes address 0x0101 read the bytes at 0x0100 and 0x0101. The low byte
  // comes first: 0x34, 0x12 gives 0x1234.
  const uint8_t* p = m_->vm.data + (address & 0xFFFE);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint8_t Inferior::byte(uint16_t address) const { return m_->vm.data[address]; }

uint16_t Inferior::edata() const { return m_->vm.edata; }

void run_to_end(const std::string& program, const std::vector<std::string>& args, uint64_t* counts,
                void (*at_end)()) {
  auto* m = new (std::nothrow) vm::Machine;  // lives until the process ends
  if (!m) vm::fault_before_start("insufficient memory");
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  m->argc = static_cast<int>(words.size());
  m->argv = argv.data();
  finishing = at_end;
  // Registered first, so that it runs last, once the terminal is back.
  m->on_leave([](vm::Machine&) { finishing(); });
  // No flag is set, so no address asks for a stop and the run only counts.
  static std::vector<uint8_t> none(kAddresses, 0);
  struct Counting final : vm::Watch {
    bool stop(vm::Machine&) override { return false; }
  } watch;
  watch.stops = none.data();
  watch.counts = counts;
  vm::guard(*m, [&] {
    vm::load(*m, program.c_str());
    vm::interpret(*m, watch);
  });
  std::abort();  // the run ends the process
}

}  // namespace vek::debugger
