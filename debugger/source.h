// What the debugger reads from a VEK source: its lines, and the
// declarations in the order the compiler emits their code (procedures and
// methods with their arguments and locals, globals, instance variables,
// constants). Vcode names no procedure, so this is where procedure names
// come from; the Vcode of a module is matched against it by order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::debugger {

// How a variable's name evaluates: a scalar is its value, every other kind
// its address.
enum class Shape { Scalar, Words, Bytes, Object };

struct Variable {
  std::string name;  // folded to lower case, as the compiler folds it
  Shape shape = Shape::Scalar;
  int words = 1;      // storage in words; 0 when the size is not known here
  int bytes = 0;      // a byte vector's declared byte count (0: unknown)
  std::string klass;  // an object's class
  int line = 0;
};

struct Procedure {
  std::string name;
  std::string klass;    // the class it is declared in, or empty
  bool method = false;  // PUBLIC inside a class: a message reaches it
  std::vector<std::string> args;
  std::vector<Variable> locals;  // in declaration order, every block
  int line = 0;                  // of its name
};

struct ClassInfo {
  std::string name;
  std::vector<Variable> ivars;  // instance variables, in declaration order
};

struct SourceInfo {
  std::string path;
  std::string module;                 // the MODULE name, or empty
  std::vector<std::string> lines;     // without their line ends; line n is lines[n - 1]
  std::vector<Procedure> procedures;  // in definition order
  std::optional<Procedure> body;      // the module's own statements, named ""
  std::vector<Variable> globals;      // module variables and objects, in order
  std::vector<ClassInfo> classes;
  std::map<std::string, int> constants;  // CONST and STRUCT names with their values

  // The text of line n, or nullopt beyond the file.
  std::optional<std::string_view> line(int n) const;
  const ClassInfo* find_class(std::string_view name) const;
};

// Reads the declarations with the compiler's rules for names, numbers,
// comments, strings and character literals. A source with errors gives
// what could be read; it never fails.
SourceInfo scan_source(std::string path, std::string_view text);

}  // namespace vek::debugger
