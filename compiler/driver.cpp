/*
 * Carries one compilation from start to finish: it sets the class path, emits the start-up code,
 * reads the class directory, parses the declarations and the main DO block, and updates the class
 * directory last. The working tables live in one State whose parts share a Diagnostics, and run()
 * uses them in a fixed order. run_tool() builds that State inside the frame that reports failures.
 */
#include "compiler/driver.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "compiler/classdir.h"
#include "runtime/core/core.h"
#include "runtime/core/tool_main.h"
#include "compiler/parser.h"

namespace vek::compiler {

namespace {

constexpr int kVekdirMax = 120;

// Everything one run keeps, in fixed-size tables.
struct State {
  explicit State(Diagnostics& d) : diag(d) {}
  Diagnostics& diag;
  Emitter out{diag, 1};
  Symbols sym{diag, out};
  Lexer lex{diag, 0};
  Parser parser{diag, lex, out, sym};
  std::optional<std::string> classdir;  // CLASSDIR as the run found it
};

void search_path(Symbols& sym) {
  sym.set_path(1, ".");
  char dir[kVekdirMax + 1 + 8];
  long n = core::getenv("VEKDIR", dir, kVekdirMax + 1);
  // The buffer has room for 120 characters, the 8 of "/classes" and a NUL; the 9 bytes copied
  // include that NUL.
  if (n > 0) {
    std::memcpy(dir + n, "/classes", 9);
    sym.set_path(2, dir);
  }
}

int run(State& s) {
  using namespace vcode;
  search_path(s.sym);
  s.sym.self = s.sym.add("self", -1, 0, OBJCT | GLOBL);

  s.out.op(INIT, kVersion, 1);
  // Label 1 is the main block, placed further down by CLAB; HALT follows the call, so it is
  // reached when the block returns.
  s.out.op(CALL, 1);
  s.out.op(HALT, 0);
  s.out.op(DATA, 0);

  read_class_directory(s.sym, s.diag, "CLASSDIR", &s.classdir);
  s.sym.read_top = s.sym.cache_top;

  s.lex.scan();
  s.parser.global_declarations();
  if (!s.lex.is(kDo)) s.diag.fatal("DO or declaration expected");
  s.out.op(CLAB, 1);
  s.out.op(HDR);
  s.out.op(HINT, 0);
  s.parser.compound();
  if (!s.lex.is(kEof)) s.diag.error("end of file expected");
  s.sym.check_declarations(s.sym.symbol_top, Symbols::kEntries);
  s.out.op(END);
  s.out.finish();

  // This comes after finish(), which throws when the output cannot be written, so a failed
  // compilation does not update CLASSDIR.
  if (s.diag.errors() == 0) write_class_directory(s.sym, s.diag, s.classdir);
  return s.diag.errors() ? 1 : 0;
}

}  // namespace

int run_tool() {
  // A failure the frame catches is reported at the place reached, so the
  // state outlives the run.
  Diagnostics diag;
  std::unique_ptr<State> state;
  auto fatal = [&diag](const char* message) {
    return [&diag, message](core::Diagnostics&) { diag.report_fatal(message); };
  };
  return core::tool_main(diag.writer(),
                         [&] {
                           state = std::make_unique<State>(diag);
                           return run(*state);
                         },
                         {fatal("out of memory"), fatal("internal error")});
}

}  // namespace vek::compiler
