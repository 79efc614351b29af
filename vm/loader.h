#pragma once

namespace vek::vm {

class Machine;

// Loads the Vcode file at path into m: text and data spaces, labels and
// interface bindings. Every error ends the run with a fault report.
void load(Machine& m, const char* path);

}  // namespace vek::vm
