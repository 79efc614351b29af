/*
 * Reads source text in a single pass and fills a SourceInfo with its declarations. The Scanner
 * pulls tokens from the Lexer on demand, holds one of them ahead, and appends what it recognises
 * to the SourceInfo it was given by reference. Declarations are parsed in detail, while statements
 * are only skimmed to find where they end and which locals their blocks declare. Sizes and
 * constants are evaluated during the same pass, so an expression can use only names defined
 * earlier in the text. Input that makes no sense is skipped rather than reported.
 */
#include "debugger/source.h"

#include <cstdint>
#include <utility>

namespace vek::debugger {

namespace {

struct Token {
  enum Kind { End, Name, Number, String, Op } kind = End;
  std::string text;  // a name folded to lower case, or an operator
  int value = 0;     // a number or a character literal
  int line = 1;
};

bool letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool digit(int c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no digit in this base, which is what ends a number: 0b12 reads
// as 1 and leaves 2 for the next token.
int digit_value(int c, int base) {
  int d = digit(c)                 ? c - '0'
          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                   : 99;
  return d < base ? d : -1;
}

// The operators, longest first where one begins another.
constexpr std::string_view kOperators[] = {
    ".<=", ".>=", "::", ":=", "\\/", "\\=", "<<", "<=", ">>", ">=", "->", "/\\", "./", ".*", ".<", ".>"};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  Token next() {
    skip_space();
    Token t;
    t.line = line_;
    if (i_ >= s_.size()) return t;
    int c = peek();
    if (letter(c)) {
      t.kind = Token::Name;
      while (letter(peek()) || digit(peek())) {
        char l = s_[i_++];
        t.text += l >= 'A' && l <= 'Z' ? static_cast<char>(l + 32) : l;
      }
    } else if (digit(c) || c == '%') {
      t.kind = Token::Number;
      t.value = number();
    } else if (c == '\'') {
      ++i_;
      t.kind = Token::Number;
      t.value = character() & 0xFF;
      if (i_ < s_.size()) advance();  // the closing quote, whatever it is
    } else if (c == '"') {
      ++i_;
      t.kind = Token::String;
      // An escaped quote ends the string too, as the compiler reads it.
      for (int ch; i_ < s_.size() && (ch = character()) != '"';) t.text += static_cast<char>(ch);
    } else {
      t.kind = Token::Op;
      for (std::string_view op : kOperators)
        if (s_.substr(i_, op.size()) == op) t.text = op;
      if (t.text.empty()) t.text = std::string(1, static_cast<char>(c));
      i_ += t.text.size();
    }
    return t;
  }

 private:
  // The cast keeps bytes from 0x80 up positive, so none of them can be mistaken for the -1 that
  // marks the end.
  int peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
  // Needs text left to read. Lines are counted only here, so a character that may be a newline
  // must be passed with this and not with a bare ++i_.
  void advance() {
    if (s_[i_++] == '\n') ++line_;
  }

  // A comment is skipped up to its newline, not past it; the next round takes the newline through
  // advance(), which keeps the line count right.
  void skip_space() {
    for (int c; (c = peek()) >= 0;) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
        advance();
      else if (c == '!')
        while (peek() >= 0 && peek() != '\n') ++i_;
      else
        return;
    }
  }

  // Works modulo 65536 and then reads the result as signed 16 bits: 0xFFFF and 65535 both give -1,
  // and %5 gives -5.
  int number() {
    bool negative = peek() == '%';
    if (negative) ++i_;
    int base = 10;
    if (peek() == '0' && i_ + 1 < s_.size()) {
      char b = s_[i_ + 1];
      base = b == 'x' || b == 'X' ? 16 : b == 'b' || b == 'B' ? 2 : 10;
      // Skips a prefix of two characters, or just the leading zero of a decimal number, so 010 is
      // ten.
      i_ += base == 10 ? 1 : 2;
    }
    uint16_t v = 0;
    for (int d; (d = digit_value(peek(), base)) >= 0; ++i_) v = static_cast<uint16_t>(v * base + d);
    if (negative) v = static_cast<uint16_t>(-v);
    return static_cast<int16_t>(v);
  }

  // Reads one character or one escape and returns -1 at the end. An unknown escape stands for the
  // character after the backslash, and a backslash that ends the text stands for itself.
  int character() {
    int c = peek();
    if (c < 0) return c;
    advance();
    if (c != '\\' || i_ >= s_.size()) return c;
    c = peek();
    advance();
    switch (c) {
      case '0': return 0;
      case 'a': return 7;
      case 'b': return 8;
      case 'e': return 27;
      case 'f': return 12;
      case 'n': return 10;
      case 'r': return 13;
      case 's': return 32;
      case 't': return 9;
      case 'v': return 11;
      default: return c;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  int line_ = 1;
};

// A recursive descent parser. Its methods start with t_ on the first token they have to look at
// and leave it on the first one they did not use.
class Scanner {
 public:
  Scanner(std::string_view text, SourceInfo& out) : lex_(text), out_(out) { t_ = lex_.next(); }

  void module() {
    declarations(nullptr);
    if (is("do")) {
      Procedure body;
      body.line = t_.line;
      statement(body);
      out_.body = std::move(body);
    }
  }

 private:
  bool is(std::string_view name) const { return t_.kind == Token::Name && t_.text == name; }
  bool op(std::string_view text) const { return t_.kind == Token::Op && t_.text == text; }
  bool end() const { return t_.kind == Token::End; }
  void next() { t_ = lex_.next(); }
  // Stops quietly at the end of the text. A semicolon inside a string does not count, since it is
  // part of a String token.
  void skip_past(std::string_view text) {
    while (!end() && !op(text)) next();
    if (!end()) next();
  }

  // The global declaration loop, for the module (klass null) or a class
  // body, which ends at its END.
  void declarations(ClassInfo* klass) {
    bool is_public = false;
    while (!end()) {
      if (is("public")) {
        is_public = true;
        next();
        continue;
      }
      if (data(klass ? klass->ivars : out_.globals, klass)) {
      } else if (is("class") || is("iclass")) {
        next();
        class_declaration();
      } else if (is("module")) {
        next();
        if (t_.kind == Token::Name && out_.module.empty()) out_.module = t_.text;
        skip_past(";");
      } else if (is("decl") || is("idecl") || op("#")) {
        // Forward declarations are skipped whole: a name with parentheses in them would otherwise
        // be recorded as a procedure definition and upset the order that matching relies on.
        skip_past(";");
      } else if (klass && is("end")) {
        next();
        return;
      } else if (is("do")) {
        // DO is left unread, so a class body without its END returns as well, and module() still
        // finds the DO.
        return;  // the module body
      } else if (t_.kind == Token::Name && !keyword()) {
        procedure(klass, is_public);
      } else {
        next();
      }
      is_public = false;
    }
  }

  // VAR, OBJECT, CONST or STRUCT, wherever they stand; false for anything
  // else.
  bool data(std::vector<Variable>& into, ClassInfo* klass) {
    if (!is("var") && !is("object") && !is("const") && !is("struct")) return false;
    std::string what = t_.text;
    next();
    if (what == "var")
      variables(into);
    else if (what == "object")
      objects(into);
    else if (what == "const")
      constants(klass);
    else
      structure(klass);
    return true;
  }

  bool keyword() const {
    static constexpr std::string_view kKeywords[] = {
        "call",   "class",  "const",  "decl",   "do",   "else",   "end",  "for",
        "halt",   "iclass", "idecl",  "ie",     "if",   "leave",  "loop", "module",
        "object", "packed", "public", "return", "send", "struct", "var",  "while"};
    if (t_.kind != Token::Name) return false;
    for (std::string_view k : kKeywords)
      if (t_.text == k) return true;
    return false;
  }

  void class_declaration() {
    if (t_.kind != Token::Name) return;
    out_.classes.push_back({t_.text, {}});
    size_t index = out_.classes.size() - 1;
    next();
    if (op("(")) skip_past(")");
    // The class is taken out while its body is read: a class declared inside it would grow the
    // vector and could move the elements, leaving the pointer given to declarations() dangling.
    // Its place was pushed first, so classes stay in source order.
    ClassInfo klass = std::move(out_.classes[index]);
    klass_ = klass.name;
    declarations(&klass);
    klass_.clear();
    out_.classes[index] = std::move(klass);
  }

  // A constant expression as the compiler evaluates it: strictly from left
  // to right with + - * |; nullopt when a factor is not known here.
  std::optional<int> constant_expression() {
    std::optional<int> value = factor();
    // There is no precedence: 2+3*4 gives 20.
    while (op("+") || op("-") || op("*") || op("|")) {
      char o = t_.text[0];
      next();
      std::optional<int> f = factor();
      // Reading goes on after an unknown factor, so the whole expression is consumed; the value
      // stays empty from then on.
      if (!value || !f) {
        value.reset();
        continue;
      }
      int16_t a = static_cast<int16_t>(*value), b = static_cast<int16_t>(*f);
      value = static_cast<int16_t>(o == '+' ? a + b : o == '-' ? a - b : o == '*' ? a * b : a | b);
    }
    return value;
  }

  std::optional<int> factor() {
    char sign = 0;
    if (op("-") || op("~")) {
      sign = t_.text[0];
      next();
    }
    std::optional<int> v;
    if (t_.kind == Token::Number) {
      v = t_.value;
      next();
    } else if (t_.kind == Token::Name) {
      std::string name = t_.text;
      next();
      if (op(".")) {  // a class constant
        next();
        if (t_.kind == Token::Name) name += "." + t_.text;
        next();
      }
      v = constant(name);
    } else {
      next();
    }
    if (v && sign) v = static_cast<int16_t>(sign == '-' ? -*v : ~*v);
    return v;
  }

  std::optional<int> constant(const std::string& name) const {
    if (!klass_.empty())
      if (auto at = out_.constants.find(klass_ + "." + name); at != out_.constants.end()) return at->second;
    auto at = out_.constants.find(name);
    if (at == out_.constants.end()) return std::nullopt;
    return at->second;
  }

  // Procedure bodies pass a null klass, even those of methods, so their constants are stored under
  // bare names. A second definition of a name replaces the first.
  void define(ClassInfo* klass, const std::string& name, int value) {
    out_.constants[klass ? klass->name + "." + name : name] = value;
  }

  void constants(ClassInfo* klass) {
    while (t_.kind == Token::Name) {
      std::string name = t_.text;
      next();
      if (!op("=")) break;
      next();
      if (auto v = constant_expression()) define(klass, name, *v);
      if (!op(",")) break;
      next();
    }
    skip_past(";");
  }

  // STRUCT point = x, y defines x as 0, y as 1 and point as 2, the number of members.
  void structure(ClassInfo* klass) {
    if (t_.kind != Token::Name) return skip_past(";");
    std::string name = t_.text;
    next();
    int members = 0;
    if (op("=")) {
      do {
        next();
        if (t_.kind == Token::Name) define(klass, t_.text, members++);
        next();
      } while (op(","));
    }
    define(klass, name, members);
    skip_past(";");
  }

  void variables(std::vector<Variable>& into) {
    while (t_.kind == Token::Name) {
      Variable v{t_.text, Shape::Scalar, 1, 0, {}, t_.line};
      next();
      if (op("[") || op("::")) {
        bool bytes = op("::");
        next();
        std::optional<int> n = constant_expression();
        if (bytes) {
          v.shape = Shape::Bytes;
          // An unknown, zero or negative size becomes 0, the mark for not known, but the shape is
          // kept.
          v.bytes = n && *n > 0 ? *n : 0;
          // Rounds up to whole words: 5 bytes take 3 words.
          v.words = (v.bytes + 1) / 2;
        } else {
          v.shape = Shape::Words;
          v.words = n && *n > 0 ? *n : 0;
          if (op("]")) next();
        }
      }
      into.push_back(std::move(v));
      if (!op(",")) break;
      next();
    }
    skip_past(";");
  }

  void objects(std::vector<Variable>& into) {
    while (t_.kind == Token::Name) {
      Variable v{t_.text, Shape::Object, 0, 0, {}, t_.line};
      next();
      if (op("[")) {
        next();
        if (t_.kind == Token::Name) v.klass = t_.text;
        next();
        if (op("]")) next();
      }
      into.push_back(std::move(v));
      if (!op(",")) break;
      next();
    }
    skip_past(";");
  }

  void procedure(ClassInfo* klass, bool is_public) {
    Procedure p;
    p.name = t_.text;
    p.line = t_.line;
    if (klass) {
      p.klass = klass->name;
      p.method = is_public;
    }
    next();
    if (!op("(")) return;
    next();
    while (!end() && !op(")")) {
      if (t_.kind == Token::Name) p.args.push_back(t_.text);
      next();
      if (op(",")) next();
    }
    if (op(")")) next();
    statement(p);
    // Added after its body, when the locals are complete. Procedures of classes and of the module
    // share this one list, so its order is that of the text.
    out_.procedures.push_back(std::move(p));
  }

  // Reads past the parenthesised condition of IF, IE, WHILE and FOR.
  void condition() {
    if (!op("(")) return;
    // For ((a)+b) the depth goes 1, 2, 1, 0, so the inner parenthesis does not end the condition.
    int depth = 0;
    do {
      if (op("(")) ++depth;
      if (op(")")) --depth;
      next();
    } while (!end() && depth > 0);
  }

  // END and ELSE are included so that a statement without its semicolon does not swallow the end
  // of its block or the other branch of an IE.
  bool statement_keyword() const {
    return is("do") || is("end") || is("if") || is("ie") || is("while") || is("for") || is("else");
  }

  // Consumes one statement and records only data declarations. Nested blocks share p, so their
  // locals join one list in text order. END is left for the DO that owns it; everything else makes
  // progress, which the loop over a block relies on.
  void statement(Procedure& p) {
    if (is("do")) {
      next();
      for (;;) {
        if (op("#"))
          skip_past(";");
        else if (!data(p.locals, nullptr))
          break;
      }
      while (!end() && !is("end")) statement(p);
      if (is("end")) next();
    } else if (is("if") || is("while") || is("for")) {
      next();
      condition();
      statement(p);
    } else if (is("ie")) {
      next();
      condition();
      statement(p);
      if (is("else")) {
        next();
        statement(p);
      }
    } else if (is("else") || op(";")) {
      next();
    } else if (!is("end")) {
      // Any other statement ends with its semicolon; no expression holds
      // a keyword that begins a statement.
      do next();
      while (!end() && !op(";") && !statement_keyword());
      if (op(";")) next();
    }
  }

  Lexer lex_;
  SourceInfo& out_;
  Token t_;
  std::string klass_;  // the class being declared, for its constants
};

// Breaks at the same newlines that the lexer counts, so a token's line number finds its text here.
// A final newline adds no empty line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

std::optional<std::string_view> SourceInfo::line(int n) const {
  if (n < 1 || static_cast<size_t>(n) > lines.size()) return std::nullopt;
  return lines[static_cast<size_t>(n) - 1];
}

const ClassInfo* SourceInfo::find_class(std::string_view name) const {
  for (const ClassInfo& c : classes)
    if (c.name == name) return &c;
  return nullptr;
}

// The result owns copies of what it keeps, so text need only last for the call.
SourceInfo scan_source(std::string path, std::string_view text) {
  SourceInfo info;
  info.path = std::move(path);
  info.lines = split_lines(text);
  Scanner(text, info).module();
  return info;
}

}  // namespace vek::debugger
