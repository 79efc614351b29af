#include "debugger/symbols.h"

#include <algorithm>

namespace vek::debugger {

namespace {

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string_view last_part(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// src/Fact.t gives fact. A name whose only dot comes first, such as .t, stays whole.
std::string stem(std::string_view path) {
  std::string_view base = last_part(path);
  size_t dot = base.rfind('.');
  return folded(dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot));
}

// The VAR items among declarations: objects get no symbol information.
std::vector<const Variable*> variables_only(const std::vector<Variable>& all) {
  std::vector<const Variable*> out;
  for (const Variable& v : all)
    if (v.shape != Shape::Object) out.push_back(&v);
  return out;
}

void take_shape(Symbol& s, const Variable& v) {
  s.shape = v.shape;
  s.words = v.words;
  s.bytes = v.bytes;
}

}  // namespace

Symbols::Symbols(Program program, std::vector<const SourceInfo*> sources)
    : program_(std::move(program)), sources_(std::move(sources)) {
  // Missing sources become null and surplus ones are dropped, so a valid module number is also a
  // valid index into sources_.
  sources_.resize(program_.modules.size());
  for (size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i]) match(static_cast<int>(i), *sources_[i]);
}

void Symbols::match(int module, const SourceInfo& src) {
  const Module& m = program_.modules[static_cast<size_t>(module)];
  if (m.body >= 0) {
    // Done before the procedures are compared, so the body keeps its name even when they do not
    // match. Without a MODULE name, src/Sieve.t gives *sieve*.
    Naming body{
        "*" + (src.module.empty() ? stem(src.path) : src.module) + "*", src.body ? &*src.body : nullptr, {}};
    names_[&m.procedures[static_cast<size_t>(m.body)]] = std::move(body);
  }
  std::vector<const Code*> codes;
  for (size_t k = 0; k < m.procedures.size(); ++k)
    if (static_cast<int>(k) != m.body) codes.push_back(&m.procedures[k]);
  bool fits = codes.size() == src.procedures.size();
  for (size_t k = 0; fits && k < codes.size(); ++k) {
    const Code& c = *codes[k];
    const Procedure& p = src.procedures[k];
    std::vector<std::string> named;
    for (const FrameSymbol& s : c.symbols)
      if (s.slot < 0) named.push_back(s.name);
    // Code without argument symbols, or with a negative argument count, is judged by the remaining
    // tests alone.
    fits = c.method == p.method && (c.arguments() < 0 || c.arguments() == static_cast<int>(p.args.size())) &&
           (named.empty() || named == p.args);
  }
  // One difference rejects all the procedures of the module: they are paired by position, so a
  // single extra one would give wrong names to those after it.
  if (!fits) {
    warnings_.push_back(src.path + " does not match module " + std::to_string(module + 1) +
                        " of the program (" + std::to_string(src.procedures.size()) + " procedures against " +
                        std::to_string(codes.size()) + "): its procedures stay unnamed");
  } else {
    for (size_t k = 0; k < codes.size(); ++k) {
      const Procedure& p = src.procedures[k];
      names_[codes[k]] = {p.klass.empty() ? p.name : p.klass + "." + p.name, &p, p.klass};
    }
  }
  // ISYM follows the VAR items of the classes in source order.
  std::vector<std::pair<std::string, const Variable*>> ivars;
  for (const ClassInfo& c : src.classes)
    for (const Variable* v : variables_only(c.ivars)) ivars.emplace_back(c.name, v);
  // Entries are written only when the number and all names agree. Otherwise lookup() finds no
  // owner for these variables and accepts one by its name alone.
  if (ivars.size() != m.ivars.size()) return;
  for (size_t i = 0; i < ivars.size(); ++i)
    if (ivars[i].second->name != m.ivars[i].name) return;
  for (size_t i = 0; i < ivars.size(); ++i) ivar_class_[{module, i}] = ivars[i].first;
}

const SourceInfo* Symbols::source(int module) const {
  if (module < 0 || static_cast<size_t>(module) >= sources_.size()) return nullptr;
  return sources_[static_cast<size_t>(module)];
}

std::string Symbols::file(int module) const {
  const SourceInfo* s = source(module);
  return s ? std::string(last_part(s->path)) : std::string();
}

Place Symbols::place(uint16_t address) const {
  Place p;
  p.module = program_.module_index(program_.module_at(address));
  p.code = program_.code_at(address);
  p.source = declaration(p.code);
  if (const LineMark* l = program_.line_at(address)) p.line = l->line;
  return p;
}

// names_ holds no null key, so a null code gives the answer for unknown code, here as in
// declaration() and klass().
std::string Symbols::name(const Code* code) const {
  auto at = names_.find(code);
  return at == names_.end() ? "??" : at->second.name;
}

const Procedure* Symbols::declaration(const Code* code) const {
  auto at = names_.find(code);
  return at == names_.end() ? nullptr : at->second.source;
}

std::string Symbols::klass(const Code* code) const {
  auto at = names_.find(code);
  return at == names_.end() ? std::string() : at->second.klass;
}

// An exact path in any module beats a matching last part in an earlier one: with a/x.t and b/x.t,
// the name b/x.t finds the second and x.t the first.
int Symbols::module_of_file(std::string_view file) const {
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < sources_.size(); ++i)
      if (sources_[i] &&
          (pass == 0 ? sources_[i]->path == file : last_part(sources_[i]->path) == last_part(file)))
        return static_cast<int>(i);
  return -1;
}

int Symbols::default_module() const {
  for (size_t i = sources_.size(); i-- > 0;)
    if (sources_[i]) return static_cast<int>(i);
  for (size_t i = program_.modules.size(); i-- > 0;)
    if (program_.modules[i].has_lines) return static_cast<int>(i);
  return -1;
}

std::vector<uint16_t> Symbols::line_addresses(int module, int* line) const {
  std::vector<uint16_t> out;
  if (module < 0 || static_cast<size_t>(module) >= program_.modules.size()) return out;
  const Module& m = program_.modules[static_cast<size_t>(module)];
  int best = 0;
  for (const Code& c : m.procedures)
    for (const LineMark& l : c.lines)
      if (l.line >= *line && (best == 0 || l.line < best)) best = l.line;
  if (best == 0) return out;
  for (const Code& c : m.procedures)
    for (const LineMark& l : c.lines)
      if (l.line == best) {
        out.push_back(l.address);
        break;
      }
  *line = best;
  return out;
}

std::vector<const Code*> Symbols::find_procedures(std::string_view wanted) const {
  std::string n = folded(wanted);
  // Members named without their class count only if no full name fits, so push finds stack.push
  // unless a plain push exists.
  std::vector<const Code*> exact, members;
  for (const auto& [code, naming] : names_) {
    if (naming.name == n)
      exact.push_back(code);
    else if (naming.source && !naming.klass.empty() && naming.source->name == n)
      members.push_back(code);
  }
  std::vector<const Code*>& found = exact.empty() ? members : exact;
  // names_ is ordered by pointer, so the sort is what puts the results in order of address.
  std::sort(found.begin(), found.end(), [](const Code* a, const Code* b) { return a->entry < b->entry; });
  return found;
}

uint16_t Symbols::stop_address(const Code* code) const {
  return code->lines.empty() ? code->entry : code->lines.front().address;
}

Symbol Symbols::local_symbol(const Code* code, size_t index) const {
  const FrameSymbol& f = code->symbols[index];
  Symbol s{f.slot < 0 ? Symbol::Kind::Argument : Symbol::Kind::Local, f.name};
  s.slot = f.slot;
  const Procedure* p = declaration(code);
  if (f.slot < 0 || !p) return s;
  // The locals' LSYM follow their VAR items in order.
  size_t k = 0;
  // With a at slot -2, x at 0 and y at 1, index 2 gives k = 1, which pairs y with the second VAR
  // item.
  for (size_t i = 0; i < index; ++i) k += code->symbols[i].slot >= 0;
  auto vars = variables_only(p->locals);
  // The name must agree as well; otherwise the symbol keeps its default shape, a scalar of one
  // word.
  if (k < vars.size() && vars[k]->name == f.name) take_shape(s, *vars[k]);
  return s;
}

std::vector<Symbol> Symbols::arguments(const Code* code) const {
  std::vector<Symbol> out;
  if (!code) return out;
  for (size_t i = 0; i < code->symbols.size(); ++i)
    if (code->symbols[i].slot < 0) out.push_back(local_symbol(code, i));
  const Procedure* p = declaration(code);
  if (!out.empty() || !p) return out;
  // Without LSYM the slots follow from the frame: the first of n
  // arguments at -(n + 1), a method's at -(n + 2), the receiver in between.
  int n = static_cast<int>(p->args.size());
  for (int i = 0; i < n; ++i) {
    Symbol s{Symbol::Kind::Argument, p->args[static_cast<size_t>(i)]};
    // Two arguments get slots -3 and -2 in a procedure, but -4 and -3 in a method.
    s.slot = -(n + (code->method ? 2 : 1)) + i;
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Symbol> Symbols::locals(const Code* code, uint16_t pc) const {
  std::vector<Symbol> out;
  if (!code) return out;
  for (size_t i = 0; i < code->symbols.size(); ++i) {
    const FrameSymbol& f = code->symbols[i];
    if (f.slot < 0 || f.at > pc) continue;
    out.erase(std::remove_if(out.begin(), out.end(), [&](const Symbol& s) { return s.name == f.name; }),
              out.end());
    // Takes the index among all symbols, not among the visible ones, because local_symbol() counts
    // the earlier locals to find the declaration.
    out.push_back(local_symbol(code, i));
  }
  return out;
}

// The first hit wins, so a local hides an argument, and a global of any module hides a constant. A
// null code has no procedure scopes, and the search starts with the globals of the default module.
std::optional<Symbol> Symbols::lookup(const Code* code, uint16_t pc, std::string_view wanted) const {
  std::string n = folded(wanted);
  for (const Symbol& s : locals(code, pc))
    if (s.name == n) return s;
  for (const Symbol& s : arguments(code))
    if (s.name == n) return s;
  int module = code ? program_.module_index(program_.module_at(code->entry)) : default_module();
  const SourceInfo* src = source(module);
  std::string k = klass(code);
  if (module >= 0 && (code && (code->method || !k.empty()))) {
    const Module& m = program_.modules[static_cast<size_t>(module)];
    for (size_t i = 0; i < m.ivars.size(); ++i) {
      if (m.ivars[i].name != n) continue;
      auto owner = ivar_class_.find({module, i});
      // Rejects a variable only when both classes are known and differ; if either is unknown, the
      // first one with the name is taken.
      if (owner != ivar_class_.end() && !k.empty() && owner->second != k) continue;
      Symbol s{Symbol::Kind::Instance, n};
      s.slot = m.ivars[i].slot;
      if (owner != ivar_class_.end())
        if (const ClassInfo* c = src ? src->find_class(owner->second) : nullptr)
          for (const Variable& v : c->ivars)
            if (v.name == n) take_shape(s, v);
      return s;
    }
  }
  // The module's own globals first, then those of the others.
  std::vector<int> order;
  if (module >= 0) order.push_back(module);
  for (int i = 0; i < static_cast<int>(program_.modules.size()); ++i)
    if (i != module) order.push_back(i);
  for (int i : order)
    for (const GlobalSymbol& g : program_.modules[static_cast<size_t>(i)].globals) {
      if (g.name != n) continue;
      Symbol s{Symbol::Kind::Global, n};
      s.address = g.address;
      s.shape = !g.vector ? Shape::Scalar : g.bytes ? Shape::Bytes : Shape::Words;
      s.words = g.words;
      // Derived from whole words, so a vector of 5 bytes in 3 words counts as 6 until its
      // declaration in the source supplies the 5.
      s.bytes = g.bytes ? 2 * g.words : 0;
      if (const SourceInfo* gs = source(i))
        for (const Variable& v : gs->globals)
          if (v.name == n && v.shape == s.shape) take_shape(s, v);
      return s;
    }
  if (src) {
    auto at = k.empty() ? src->constants.end() : src->constants.find(k + "." + n);
    // The constant of the class was tried first; the bare name is the fallback. Only the source of
    // this one module is searched.
    if (at == src->constants.end()) at = src->constants.find(n);
    if (at != src->constants.end()) {
      Symbol s{Symbol::Kind::Constant, n};
      s.value = at->second;
      return s;
    }
  }
  return std::nullopt;
}

}  // namespace vek::debugger
