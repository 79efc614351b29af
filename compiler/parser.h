// The single-pass parser: declarations, expressions and statements, each
// emitting its Vcode as soon as it is recognised.
#pragma once

#include <cstdint>

#include "compiler/diagnostics.h"
#include "compiler/emitter.h"
#include "compiler/lexer.h"
#include "compiler/symbols.h"

namespace vek::compiler {

class Parser {
 public:
  Parser(Diagnostics& diag, Lexer& lex, Emitter& out, Symbols& sym)
      : diag_(diag), lex_(lex), out_(out), sym_(sym) {}

  // Declarations while the current token starts one (module level and
  // class bodies).
  void global_declarations();
  // DO … END; true when its last statement was a RETURN.
  bool compound();

 private:
  // Declarations.
  void declaration(bool local);
  int constant_expression();
  int constant_factor();
  int class_constant();
  void variables(bool constant, bool local, bool is_public);
  void structure(bool is_public);
  void forward_declarations();
  void interface_declarations();
  void objects(bool local);
  void procedure(bool is_public);
  void class_declaration(bool interface, bool is_public);
  void module_declaration();
  void link_classes();
  int allocate(int size, bool local);
  void symbol_info(int s);

  // Expressions.
  void expression();
  void disjunction();
  void conjunction();
  void logical(int joiner, vcode::Op branch, void (Parser::*operand)());
  void arithmetic();
  void factor();
  void symbol_factor();
  void indirect_call();
  int address_parse();
  void address_of();
  int slot(int s) const;
  void load(int s);
  void store(int s);
  void call(int s, bool indirect);
  int arguments();
  bool message(int object, int cls);
  void send();
  int string_data();
  int packed_vector();
  int table(int depth);

  // Statements.
  bool statement();
  void symbol_statement();
  void assignment(int s);
  void guarded(int skip);
  void if_statement();
  void ie_statement();
  void while_statement();
  void for_statement();
  void leave_or_loop(bool leave);
  void return_statement();
  void halt_statement();
  void directive();

  // Counts the nesting of expressions and statements, which the parser
  // follows by recursion: a source nested deeper than any program needs
  // is refused before it can exhaust the stack.
  static constexpr int kMaxNesting = 1000;
  struct Nested {
    explicit Nested(Parser& p) : p(p) {
      if (++p.nesting_ > kMaxNesting) p.diag_.fatal("nesting too deep");
    }
    ~Nested() { --p.nesting_; }
    Parser& p;
  };

  Entry& entry(int s) { return sym_.entry[s]; }
  const char* name(int s) const { return sym_.name(s); }

  Diagnostics& diag_;
  Lexer& lex_;
  Emitter& out_;
  Symbols& sym_;

  int instances_ = 0;     // next free word in the instances of the class being declared
  int return_label_ = 0;  // 0 outside a procedure
  int local_shift_ = 0;   // 1 inside a method
  int nesting_ = 0;

  struct Loop {
    int next = 0;    // where LOOP jumps
    int exit = 0;    // where LEAVE jumps
    int locals = 0;  // the slot counter when the loop began
  } loop_;

  // Members of the tables being read, one row per nesting depth.
  static constexpr int kTableDepth = 3;
  static constexpr int kTableMax = 128;
  struct Member {
    vcode::Op kind;  // DATA, CREF, DREF, or DLAB for a slot filled at run time
    int operand;
  };
  Member members_[kTableDepth][kTableMax];
  char packed_[kTableMax];
};

}  // namespace vek::compiler
