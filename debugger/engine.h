// The program under the debugger: a machine of the vm library in this
// process, run by the reference interpreter with a watch that stops it
// before chosen instructions. The end of the run (HALT, a fault, an
// extension's exit) comes back here instead of ending the process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek::debugger {

struct Registers {
  uint16_t ip = 0, sp = 0, fp = 0, rr = 0, self = 0;
};

struct Outcome {
  enum Kind { Stopped, Exited, Faulted } kind = Stopped;
  int status = 0;       // Exited: the exit status
  std::string message;  // Faulted: the message of the fault report, with its detail
  uint16_t at = 0;      // Faulted: the address of the instruction that faulted
};

class Inferior {
 public:
  Inferior();
  ~Inferior();  // gives back what the program took: the terminal, its files
  Inferior(const Inferior&) = delete;
  Inferior& operator=(const Inferior&) = delete;

  // Loads the program with its arguments (argument 0 is the program as
  // given). A load fault is an outcome of kind Faulted.
  Outcome load(const std::string& program, const std::vector<std::string>& args);

  // Runs until `stop` answers true before the instruction at an address
  // whose flag in `stops` (65536 of them) is set, or until the run ends.
  // `counts`, when given, counts the instructions executed at each address.
  Outcome resume(const uint8_t* stops, const std::function<bool(const Registers&)>& stop,
                 uint64_t* counts = nullptr);

  bool running() const { return running_; }
  Registers registers() const;
  uint16_t word(uint16_t address) const;  // at an odd address: the word below, as the machine reads
  uint8_t byte(uint16_t address) const;
  uint16_t edata() const;

 private:
  struct Machine;
  std::unique_ptr<Machine> m_;
  bool running_ = false;
  std::vector<int> fds_;  // open before the program ran
};

// Runs the program to its end as vkx does (its exit status, the fault
// report), counting in `counts`; `at_end` runs once the run has ended,
// before the process exits.
[[noreturn]] void run_to_end(const std::string& program, const std::vector<std::string>& args,
                             uint64_t* counts, void (*at_end)());

}  // namespace vek::debugger
