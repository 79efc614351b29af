/*
 * Finds the classes a source declares and uses without parsing it in full. Lexer cuts the text
 * into tokens, folds names to lower case and reduces numbers and literals to Other, so that
 * keywords inside them go unseen. scan() walks the tokens once, holding one at a time, collects
 * the declared and the listed names, and at the end takes the first from the second.
 */
#include "driver/scan.h"

#include <algorithm>

namespace vek::driver {

namespace {

struct Token {
  enum Kind { End, Name, Punct, Other } kind = End;
  std::string text;  // a name folded to lower case, or the punctuation character
};

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  Token next() {
    for (;;) {
      while (i_ < s_.size() &&
             (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\f'))
        ++i_;
      if (i_ < s_.size() && s_[i_] == '!') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      }
      break;
    }
    if (i_ >= s_.size()) return {};
    char c = s_[i_];
    if (letter(c)) {
      Token t{Token::Name, {}};
      while (i_ < s_.size() && (letter(s_[i_]) || digit(s_[i_]))) {
        char l = s_[i_++];
        t.text += l >= 'A' && l <= 'Z' ? static_cast<char>(l - 'A' + 'a') : l;
      }
      return t;
    }
    // Letters after the digits belong to the number, so 10class yields no name.
    if (digit(c) || c == '%') {
      ++i_;
      while (i_ < s_.size() && (letter(s_[i_]) || digit(s_[i_]))) ++i_;
      return {Token::Other, {}};
    }
    if (c == '\'') {
      // One character or escape, then one more character, which should be
      // the closing quote but is taken whatever it is.
      ++i_;
      // For '\'' the escape takes 2 characters and the closing quote 1. At the end of the text i_
      // may run past it, which next() answers with End.
      i_ += i_ < s_.size() && s_[i_] == '\\' ? 2 : 1;
      ++i_;
      return {Token::Other, {}};
    }
    if (c == '"') {
      for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_)
        if (s_[i_] == '\\') ++i_;
      ++i_;
      return {Token::Other, {}};
    }
    ++i_;
    return {Token::Punct, std::string(1, c)};
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

void add_once(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace

Source scan(std::string_view text) {
  Source src;
  std::vector<std::string> named;
  Lexer lex(text);
  Token t = lex.next();
  auto is = [&](Token::Kind k, std::string_view s) { return t.kind == k && t.text == s; };
  // A parenthesised list of class names, as MODULE and CLASS have it.
  auto class_list = [&] {
    if (!is(Token::Punct, "(")) return;
    // Stops at the first token that is neither a name nor a comma and leaves it in t for the main
    // loop.
    for (t = lex.next(); t.kind == Token::Name || is(Token::Punct, ","); t = lex.next())
      if (t.kind == Token::Name) add_once(named, t.text);
  };
  while (t.kind != Token::End) {
    if (is(Token::Name, "module") || is(Token::Name, "class") || is(Token::Name, "iclass")) {
      std::string keyword = t.text;
      t = lex.next();
      if (t.kind != Token::Name) continue;
      if (keyword == "module") {
        if (src.module.empty()) src.module = t.text;
      } else {
        add_once(src.defines, t.text);
      }
      t = lex.next();
      // What follows an ICLASS name, such as ("system"), is not read as a list of classes.
      if (keyword != "iclass") class_list();
      continue;
    }
    if (is(Token::Punct, "#")) {
      t = lex.next();
      if (is(Token::Name, "debug")) src.debug = true;
      continue;
    }
    t = lex.next();
  }
  // Sorted out only now, because a class may be listed before its declaration: for MODULE m(a, c);
  // CLASS c(b) named holds a, c, b and uses becomes a, b.
  for (const auto& n : named)
    if (std::find(src.defines.begin(), src.defines.end(), n) == src.defines.end()) src.uses.push_back(n);
  return src;
}

}  // namespace vek::driver
