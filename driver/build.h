// Making a program in the current directory: the objects in .vk/, the
// Vcode program PROGRAM.vx and the DOS program PROGRAM.exe. Each step
// writes to a temporary file in .vk/ and renames it into place only when
// it succeeded; .vk/state records what each file was made from, so that a
// later run remakes exactly what changed.
#pragma once

#include <string>
#include <vector>

#include "driver/context.h"
#include "driver/plan.h"
#include "driver/process.h"
#include "driver/state.h"

namespace vek::driver {

class Builder {
 public:
  // Holds the lock of .vk/ for its lifetime.
  Builder(Context& context, Plan plan);
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // The objects that are out of date, in order, then PROGRAM.vx.
  void build();
  // build(), then PROGRAM.exe: vkopt on every module, vkld, vkdpf, vkopt,
  // vkcgexe (with VKCGEXE_IMPROVE=1 when `improve`). A program compiled
  // with #debug is refused.
  void exe(bool improve = false);

  std::string vx() const { return plan_.place + plan_.program + ".vx"; }
  std::string exe_file() const { return plan_.program + ".exe"; }
  const Plan& plan() const { return plan_; }

 private:
  void compile(const Unit& unit);
  void link();
  void translate(bool improve);
  bool fresh(const Unit& unit);
  // Runs a tool with standard output into `to` (whole or not at all) and
  // standard input from `from`, when given; a failure removes the targets
  // and ends the command.
  void make(const std::string& what, Command command, const std::string& to, const std::string& from = {});
  [[noreturn]] void fail(const std::string& message);
  std::string classes_fingerprint(const std::string& name);
  void save();

  Context& context_;
  Plan plan_;
  State state_;
  std::vector<std::string> targets_;  // what a failure leaves out of date
  int lock_ = -1;
};

// Removes .vk/, and PROGRAM.vx, PROGRAM.exe and CLASSDIR where they are as
// vk left them.
void clean();

}  // namespace vek::driver
