// Declarations: constants, variables, structures, forward and interface
// declarations, objects, procedures, classes and modules.
#include <cstring>

#include "compiler/parser.h"

namespace vek::compiler {

using namespace vcode;

namespace {

// Wraps to the signed 16 bits of a target word: 60000 becomes -5536.
int word(int v) { return static_cast<int16_t>(v); }

// A token's name kept across the scans that follow it.
struct Name {
  char text[Lexer::kTextMax + 1];
  explicit Name(const Lexer& lex) { std::memcpy(text, lex.text, sizeof text); }
};

}  // namespace

// Returns at the first token that cannot begin a declaration and leaves it unread for the caller.
// class_declaration runs its body through here too, and relies on this to find END. A bare name
// counts as a start because procedures have no keyword.
void Parser::global_declarations() {
  for (;;) {
    switch (lex_.kind) {
      case kVar:
      case kConst:
      case kSymbol:
      case kDecl:
      case kStruct:
      case kPublic:
      case kClass:
      case kIclass:
      case kIdecl:
      case kObject:
      case kModule:
      case kHash: declaration(false); break;
      default: return;
    }
  }
}

// Reads an optional PUBLIC, then hands over with the declaration's first token still current. A
// misplaced PUBLIC is reported, but the declaration is parsed all the same.
void Parser::declaration(bool local) {
  bool is_public = false;
  if (lex_.is(kPublic)) {
    is_public = true;
    lex_.scan();
    bool in_class = sym_.current_class >= 0;
    // Classes may be public anywhere at this level; procedures, structures and constants only
    // inside a class, and variables not at all.
    bool allowed = lex_.is(kClass) || lex_.is(kIclass) ||
                   (in_class && (lex_.is(kSymbol) || lex_.is(kStruct) || lex_.is(kConst)));
    if (!allowed) diag_.error("PUBLIC in wrong context");
  }
  switch (lex_.kind) {
    case kVar: return variables(false, local, is_public);
    case kConst: return variables(true, local, is_public);
    case kStruct: return structure(is_public);
    case kObject: return objects(local);
    case kHash: return directive();
    default: break;
  }
  // Inside a procedure only VAR, CONST, STRUCT, OBJECT and directives are accepted; the rest falls
  // through to the error.
  if (!local) {
    switch (lex_.kind) {
      case kDecl: return forward_declarations();
      case kIdecl:
        if (sym_.current_iclass < 0) diag_.error("IDECL in wrong context");
        return interface_declarations();
      case kSymbol: return procedure(is_public);
      case kClass: return class_declaration(false, is_public);
      case kIclass: return class_declaration(true, is_public);
      case kModule:
        if (sym_.current_class >= 0) diag_.error("MODULE in wrong context");
        return module_declaration();
      default: break;
    }
  }
  diag_.error(local ? "bad local declaration" : "bad declaration");
  lex_.skip_one();
}

// Constant expressions: factors joined by + - * | strictly from the left.
int Parser::constant_expression() {
  int v = constant_factor();
  while (lex_.is(kBinary)) {
    int o = lex_.op;
    // Any other operator ends the expression and stays unread.
    if (o != lex_.op_plus && o != lex_.op_minus && o != lex_.op_times && o != lex_.op_or) break;
    lex_.scan();
    int r = constant_factor();
    if (o == lex_.op_plus)
      v += r;
    else if (o == lex_.op_minus)
      v -= r;
    else if (o == lex_.op_times)
      v *= r;
    else
      v |= r;
    // Wrapped after each operator, so both operands of the next one are 16-bit values and even
    // their product fits a 32-bit int. There is no precedence: 2 + 3 * 4 gives 20.
    v = word(v);
  }
  return v;
}

// Takes at most one prefix operator; a second one is reported as a missing constant value.
int Parser::constant_factor() {
  bool negate = false, complement = false;
  if (lex_.is_op(lex_.op_minus)) {
    negate = true;
    lex_.scan();
  } else if (lex_.is_op(lex_.op_tilde)) {
    complement = true;
    lex_.scan();
  }
  int v;
  if (lex_.is(kNumber)) {
    v = lex_.value;
    lex_.scan();
  } else if (lex_.is(kSymbol)) {
    int s = sym_.lookup(lex_.text, false);
    if (s < 0) {
      // Reads its own tokens, unlike the branch for own symbols, which scans past the name itself.
      v = class_constant();
    } else {
      if (entry(s).flags & CNST)
        v = entry(s).value;
      else if (entry(s).flags & CLSS)
        v = entry(s).size;
      else {
        diag_.error("not a constant");
        // 1 rather than 0, so that a vector size written this way does not draw "bad vector size"
        // as well.
        v = 1;
      }
      lex_.scan();
    }
  } else {
    diag_.error("constant value expected");
    v = 1;
  }
  if (negate) v = -v;
  if (complement) v = ~v;
  return word(v);
}

// A name that is no own symbol: a visible class (its instance size) or a
// public constant of one, written class.constant.
int Parser::class_constant() {
  int c = sym_.visible_class(lex_.text, false);
  if (c < 0) {
    diag_.error("undefined symbol", lex_.text);
    lex_.scan();
    return -1;
  }
  lex_.scan();
  if (!lex_.is(kDot)) return entry(c).size;
  lex_.scan();
  // A token that is no name leaves m at -1 and is not consumed; a name is consumed even when the
  // class has no such member.
  int m = lex_.is(kSymbol) ? sym_.find_member(c, sym_.cache_top, lex_.text) : -1;
  if (lex_.is(kSymbol)) lex_.scan();
  if (m < 0) {
    diag_.error("no such class constant");
    return 0;
  }
  if (!(entry(m).flags & CNST)) {
    diag_.error("not a class constant");
    return 0;
  }
  return entry(m).value;
}

// Storage for a variable or object: a frame slot, an instance offset, or a
// labelled block of static data. size is 0 for a scalar.
int Parser::allocate(int size, bool local) {
  int words = size ? size : 1;
  if (local) {
    // A local block is known by its highest slot, which is its lowest address, since slots run
    // down from BP. With local_slots at 4, a vector of 3 words takes slots 4 to 6, returns 6 and
    // leaves local_slots at 7.
    int v = sym_.local_slots + words - 1;
    sym_.local_slots += words;
    return v;
  }
  // Instance variables emit nothing here; they only get the next word offset in the object.
  if (sym_.current_class >= 0) {
    int v = instances_;
    instances_ += words;
    return v;
  }
  int label = out_.new_label();
  out_.op(DLAB, label);
  // VEC gets the declared size, so a scalar passes 0, not 1.
  out_.op(VEC, size);
  return label;
}

void Parser::symbol_info(int s) {
  const Entry& e = entry(s);
  // Tested before plain GLOBL, because an instance variable carries both flags.
  if ((e.flags & GLOBL) && (e.flags & IVAR))
    out_.named(ISYM, e.value, name(s));
  else if (e.flags & GLOBL)
    out_.named(GSYM, e.value, name(s));
  else
    out_.named(LSYM, slot(s), name(s));
}

void Parser::variables(bool constant, bool local, bool is_public) {
  do {
    lex_.scan();
    if (!lex_.want_symbol()) return;
    int flags = constant ? CNST : (local ? 0 : GLOBL);
    if (is_public) flags |= PUBLC;
    int s = sym_.add(lex_.text, 0, 0, flags);
    lex_.scan();
    if (constant) {
      lex_.expect_equals();
      entry(s).value = static_cast<int16_t>(constant_expression());
      // In a do-while, continue goes to the test below, so a comma still leads to the next
      // constant.
      continue;
    }
    int size = 0;
    bool bytes = lex_.is(kByteSub);
    if (bytes || lex_.is(kLBracket)) {
      lex_.scan();
      int n = constant_expression();
      if (bytes)
        size = word(n + 1) / 2;
      else {
        size = n;
        lex_.expect_rbracket();
      }
      if (size < 1) diag_.error("bad vector size", name(s));
      entry(s).size = static_cast<int16_t>(size);
    }
    entry(s).value = static_cast<int16_t>(allocate(size, local));
    if (bytes && !local) out_.op(HINT, 2);
    if (out_.debug) symbol_info(s);
  } while (lex_.is(kComma));
  lex_.expect_semicolon();
}

// Members become constants counting from 0 and the structure's own name becomes their number:
// STRUCT P = X, Y, Z gives X = 0, Y = 1, Z = 2 and P = 3, so a vector of P words has room for all
// members.
void Parser::structure(bool is_public) {
  lex_.scan();
  if (!lex_.want_symbol("struct name expected")) return;
  int flags = CNST | (is_public ? PUBLC : 0);
  int s = sym_.add(lex_.text, 0, 0, flags);
  lex_.scan();
  lex_.expect_equals();
  int count = 0;
  for (;;) {
    if (!lex_.want_symbol("member name expected")) return;
    sym_.add(lex_.text, 0, count++, flags);
    lex_.scan();
    if (!lex_.is(kComma)) break;
    lex_.scan();
  }
  entry(s).value = static_cast<int16_t>(count);
  lex_.expect_semicolon();
}

// The label is handed out now, so that calls compiled before the body have a target. The procedure
// defined later takes over this label, and its argument count must equal the one given here.
void Parser::forward_declarations() {
  do {
    lex_.scan();
    if (!lex_.want_symbol()) return;
    int s = sym_.add(lex_.text, 0, out_.new_label(), PROC | PROTO);
    lex_.scan();
    lex_.expect_lparen();
    entry(s).size = static_cast<int16_t>(constant_expression());
    lex_.expect_rparen();
  } while (lex_.is(kComma));
  lex_.expect_semicolon();
}

void Parser::interface_declarations() {
  if (sym_.current_class < 0) {
    diag_.error("IDECL in non-class context");
    lex_.skip_to(kSemicolon);
    lex_.scan();
    return;
  }
  do {
    lex_.scan();
    if (!lex_.want_symbol()) return;
    int s = sym_.add(lex_.text, 0, 0, PROC | IPROC | PUBLC);
    lex_.scan();
    lex_.expect_lparen();
    int count = constant_expression();
    lex_.expect_comma(true);
    int mask = constant_expression();
    lex_.expect_rparen();
    int id = out_.new_interface_id();
    entry(s).size = static_cast<int16_t>(count);
    entry(s).value = static_cast<int16_t>(id);
    // The qualified name is the instruction; the bare IPROC above is the symbol flag. CMAP follows
    // directly with the argument count and mask of this method.
    out_.named(vcode::IPROC, id, name(sym_.current_class), name(s));
    out_.op(CMAP, count, mask);
  } while (lex_.is(kComma));
  lex_.expect_semicolon();
}

void Parser::objects(bool local) {
  do {
    lex_.scan();
    if (!lex_.want_symbol()) return;
    int top = sym_.symbol_top;
    int s = sym_.add(lex_.text, 0, 0, OBJCT | (local ? 0 : GLOBL));
    // An unchanged table top means that add() gave no new entry. Error paths may then not remove
    // the newest one, which belongs to something else.
    bool fresh = sym_.symbol_top != top;
    lex_.scan();
    lex_.expect(kLBracket, "missing '['");
    if (!lex_.want_symbol()) {
      if (fresh) sym_.remove_newest();
      return;
    }
    int cls = sym_.visible_class(lex_.text, true);
    lex_.scan();
    if (cls >= 0) {
      entry(s).size = entry(cls).size;
      entry(s).value = static_cast<int16_t>(allocate(entry(cls).size, local));
      // From here on the size field holds the index of the class entry, not a number of words. The
      // entry of self follows the same convention in class_declaration.
      entry(s).size = static_cast<int16_t>(cls);
    } else if (fresh) {
      sym_.remove_newest();
    }
    lex_.expect_rbracket();
  } while (lex_.is(kComma));
  lex_.expect_semicolon();
}

// Enters the name and arguments, emits the label and frame header, compiles the body and closes
// the frame. A method is a public procedure inside a class; others in a class get the plain HDR
// and END.
void Parser::procedure(bool is_public) {
  bool method = is_public && sym_.current_class >= 0;
  int next_slot = method ? 1 : 2;
  local_shift_ = method ? 1 : 0;
  // Looked up before the new entry is added, or it would find that one instead of the forward
  // declaration.
  int earlier = sym_.lookup(lex_.text, false);
  return_label_ = out_.new_label();
  int p = sym_.add(lex_.text, 0, 0, PROC | LINKD | (method ? PUBLC : 0));
  sym_.open_scope(1);
  int first_argument = sym_.symbol_top;  // arguments are entered below the marker
  lex_.scan();
  lex_.expect_lparen();
  int count = 0;
  if (!lex_.is(kRParen)) {
    for (;;) {
      if (lex_.is(kSymbol))
        sym_.add(lex_.text, 0, next_slot, 0);
      else
        diag_.error("argument name expected");
      ++next_slot;
      ++count;
      lex_.scan();
      if (!lex_.is(kComma)) break;
      lex_.scan();
    }
  }
  entry(p).size = static_cast<int16_t>(count);
  if (earlier >= 0 && (entry(earlier).flags & PROTO)) {
    if (entry(earlier).size != count) diag_.error("redeclaration type mismatch", name(p));
    entry(p).value = entry(earlier).value;
    // Clearing PROTO keeps a later definition from claiming the same label again.
    entry(earlier).flags &= IVAR;
    sym_.hide(earlier);
  } else {
    entry(p).value = static_cast<int16_t>(out_.new_label());
  }
  // Entry values are signed 16-bit; the cast restores labels above 32767, so a stored -25536 is
  // label 40000 again.
  int label = static_cast<uint16_t>(entry(p).value);
  if (method && (entry(sym_.current_class).flags & PUBLC))
    out_.named(PUB, label, name(sym_.current_class), name(p));
  out_.op(CLAB, label);
  out_.op(method ? MHDR : HDR);
  out_.op(HINT, count + (method ? 1 : 0));
  // Argument slots depend on the total count, so they are settled here, before the body can use
  // them. With two arguments a procedure's slots 2 and 3 become -3 and -2, that is BP + 6 and BP +
  // 4. A method starts from 1 and gets -4 and -3, which leaves BP + 4 to the object.
  for (int a = first_argument - 1; a >= sym_.symbol_top; --a) {
    entry(a).value = static_cast<int16_t>(entry(a).value - (count + 3));
    if (out_.debug) symbol_info(a);
  }
  lex_.expect_rparen();
  bool returned = statement();
  int words = sym_.close_scope();
  // END pops BP at once, so the locals must be released before the return label; code that jumps
  // to the label has to have released its own.
  if (words) out_.op(STACK, -words);
  if (!returned) {
    // A body that runs off its end returns 0: POP leaves the pending number in AX.
    out_.op(NUM, 0);
    out_.op(POP);
  }
  out_.op(CLAB, return_label_);
  out_.op(method ? ENDM : END);
  return_label_ = 0;
  local_shift_ = 0;
}

// Each listed class gets an entry named "+" whose value is the index of that class. An empty list
// is valid.
void Parser::link_classes() {
  while (lex_.is(kSymbol)) {
    int c = sym_.load_class(lex_.text);
    sym_.add("+", 0, c, REDIR);
    lex_.scan();
    if (!lex_.is(kComma)) break;
    lex_.scan();
  }
}

void Parser::class_declaration(bool interface, bool is_public) {
  if (is_public && !diag_.module()[0]) diag_.error("public class in anonymous module");
  if (sym_.current_class >= 0) diag_.error("nested class declaration");
  lex_.scan();
  if (!lex_.want_symbol()) return;
  // Kept aside because reading the class list overwrites the lexer's text, and the class entry is
  // only made after that list.
  Name cls_name(lex_);
  // Taken before the class list, so the "+" entries lie within the range handed to enter_class, as
  // the members do.
  int saved_top = sym_.symbol_top;
  lex_.scan();
  lex_.expect_lparen();
  if (!interface) {
    link_classes();
  } else if (lex_.is(kString)) {
    out_.counted(LIB, lex_.text, lex_.length);
    lex_.scan();
  } else {
    diag_.error("library name expected in ICLASS");
    lex_.skip_to(kRParen);
  }
  lex_.expect_rparen();
  int copy_position = sym_.name_end;
  int flags = CLSS | (is_public ? PUBLC : 0);
  int top = sym_.symbol_top;
  int c = sym_.add(cls_name.text, 0, -1, flags);
  // A duplicate still gets an entry of its own, so that the class body has
  // its usual place in the table.
  if (sym_.symbol_top == top) c = sym_.insert(cls_name.text, 0, -1, flags);
  // From here to the reset below, variables become instance offsets and public procedures become
  // methods.
  sym_.current_class = c;
  if (interface) sym_.current_iclass = c;
  instances_ = 0;
  entry(sym_.self).size = static_cast<int16_t>(c);
  global_declarations();
  sym_.current_class = -1;
  sym_.current_iclass = -1;
  // Known only after the body. A class without instance variables still occupies one word.
  entry(c).size = static_cast<int16_t>(instances_ ? instances_ : 1);
  lex_.expect(kEnd, "missing END in CLASS");
  // The class closes with an entry that carries the module name, or "**" outside a module.
  sym_.add(diag_.module()[0] ? diag_.module() : "**", 0, 0, PUBLC);
  sym_.check_declarations(sym_.symbol_top, c);
  sym_.enter_class(c, copy_position, saved_top);
}

void Parser::module_declaration() {
  lex_.scan();
  if (!lex_.want_symbol("module name expected")) return;
  if (diag_.module()[0]) diag_.error("nested module declaration", lex_.text);
  // Room for the longest name, two asterisks and the NUL: module foo is recorded as *foo*.
  char starred[Lexer::kTextMax + 3];
  starred[0] = '*';
  std::memcpy(starred + 1, lex_.text, static_cast<size_t>(lex_.length));
  starred[lex_.length + 1] = '*';
  starred[lex_.length + 2] = '\0';
  diag_.set_module(starred);
  lex_.scan();
  lex_.expect_lparen();
  link_classes();
  // Set behind the class list, so the "+" entries of the module lie at or above the anchor in a
  // table that grows downwards.
  sym_.module_anchor = sym_.symbol_top - 1;
  lex_.expect_rparen();
  lex_.expect_semicolon();
  sym_.retire(diag_.module());
}

}  // namespace vek::compiler
