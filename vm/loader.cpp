// One pass over a Vcode file: instructions go to the text space, data
// directives build the data space, labels used before their definition are
// chained through their reference words, and IPROC binds interface IDs to
// extension procedures by name.
#include "vm/loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "vcode/header.h"
#include "vm/machine.h"
#include "vcode/stream.h"
#include "vcode/vcode.h"

namespace vek::vm {

namespace {

using vcode::Op;

constexpr size_t kBuffer = 1024;
constexpr size_t kHeaderLimit = 1023;  // the header's LF lies within the first 1023 bytes

constexpr uint8_t with_operands(Op o) { return static_cast<uint8_t>(o | vcode::kHasOperands); }

// The file's bytes; bytes missing at the end of the file read as 0xFF, as
// every Vcode reader of the toolchain reads them.
class Reader {
 public:
  explicit Reader(int fd) : in_(fd, kBuffer) {}
  int get() {
    if (ended_) return -1;
    int c = in_.get();
    ended_ = c < 0;
    return c;
  }
  void unget() { in_.unget(); }
  uint8_t byte() {
    int c = get();
    return c < 0 ? 0xFF : static_cast<uint8_t>(c);
  }
  uint16_t word() {
    uint8_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }
  void skip(uint16_t n) {
    for (uint16_t i = 0; i < n && !ended_; ++i) get();
  }

 private:
  vcode::Input in_;
  bool ended_ = false;
};

enum class Space { Text, Data };

class Loader {
 public:
  Loader(Machine& m, int fd) : m_(m), in_(fd) {}
  void load();

 private:
  void start();
  void place(uint8_t op, uint16_t a, uint16_t b);
  void put_text(uint8_t v);
  void put_text_word(uint16_t w);
  void need_data(uint32_t bytes);
  void put_data_word(uint16_t w);
  void put_string(uint16_t n);
  void define(uint16_t label, uint16_t value);
  uint16_t reference(uint16_t label, uint16_t pos, Space space);
  Mark& mark_for(uint16_t label);
  void patch(uint16_t link, uint16_t value, Space space);
  std::string_view read_name(uint16_t n);
  void bind(uint16_t id, std::string_view name);
  void check_undefined();

  uint16_t text_word(uint16_t pos) const { return m_.text[pos] | m_.text[pos + 1] << 8; }
  uint16_t data_word(uint16_t pos) const { return m_.data[pos] | m_.data[pos + 1] << 8; }
  void set_text_word(uint16_t pos, uint16_t w) {
    m_.text[pos] = static_cast<uint8_t>(w);
    m_.text[pos + 1] = static_cast<uint8_t>(w >> 8);
  }
  void set_data_word(uint16_t pos, uint16_t w) {
    m_.data[pos] = static_cast<uint8_t>(w);
    m_.data[pos + 1] = static_cast<uint8_t>(w >> 8);
  }

  Machine& m_;
  Reader in_;
  uint32_t text_ = 0, data_ = 0;  // positions
  char name_[kNameMax + 1];
};

void Loader::start() {
  vcode::Header h = vcode::read_header(in_, kHeaderLimit);
  if (h == vcode::Header::TooLong) m_.fault("#! header too long");
  int c = in_.get();
  if (c != vcode::kMagic) m_.fault("bad input program (magic match failed)");
  in_.unget();  // read again as the INIT instruction
}

void Loader::load() {
  start();
  for (int c; (c = in_.get()) >= 0;) {
    uint8_t op = static_cast<uint8_t>(c);
    uint16_t a = 0, b = 0;
    if (op & vcode::kHasOperands) a = in_.word();
    if (op >= with_operands(vcode::INIT) && op <= with_operands(vcode::INCL)) b = in_.word();
    switch (op) {
      case with_operands(vcode::HINT): break;
      case with_operands(vcode::CLAB): define(a, static_cast<uint16_t>(text_)); break;
      case with_operands(vcode::DLAB): define(a, static_cast<uint16_t>(data_)); break;
      case with_operands(vcode::DATA): put_data_word(a); break;
      case with_operands(vcode::CREF):
      case with_operands(vcode::DREF):
        need_data(2);
        put_data_word(reference(a, static_cast<uint16_t>(data_), Space::Data));
        break;
      case with_operands(vcode::VEC): {
        uint32_t bytes = a ? 2u * a : 2u;
        need_data(bytes);
        data_ += bytes;  // the words are zero already
        break;
      }
      case with_operands(vcode::STR): put_string(a); break;
      case with_operands(vcode::INIT):
        if (a != vcode::kVersion) m_.fault("unsupported vcode version");
        break;
      case with_operands(vcode::LIB): in_.skip(a); break;
      case with_operands(vcode::PUB):
      case with_operands(vcode::GSYM):
      case with_operands(vcode::LSYM):
      case with_operands(vcode::ISYM): in_.skip(in_.word()); break;
      case with_operands(vcode::EXT): m_.fault("unresolved external reference", read_name(in_.word()));
      case with_operands(vcode::IREF): m_.fault("unresolved interface reference", read_name(in_.word()));
      case with_operands(vcode::IPROC): {
        std::string_view name = read_name(in_.word());
        bind(a, name);
        break;
      }
      case with_operands(vcode::CMAP): {
        b = in_.word();
        if (m_.last_iproc < 0) m_.fault("CMAP without IPROC");
        Interface& e = m_.interfaces[m_.last_iproc];
        e.argc = a;
        e.mask = b;
        break;
      }
      default: place(op, a, b); break;
    }
  }
  check_undefined();
  m_.etext = static_cast<uint16_t>(text_);
  m_.edata = static_cast<uint16_t>(data_);
}

void Loader::place(uint8_t op, uint16_t a, uint16_t b) {
  put_text(op);
  if (!(op & vcode::kHasOperands)) return;
  const vcode::OpInfo* info = vcode::info(op);
  bool label = info && info->code == op && info->label && !info->directive;
  put_text_word(label ? reference(a, static_cast<uint16_t>(text_), Space::Text) : a);
  if (vcode::layout(op).words == 2) put_text_word(b);
}

void Loader::put_text(uint8_t v) {
  if (text_ >= kSpace) m_.fault("text segment overflow");
  m_.text[text_++] = v;
}

void Loader::put_text_word(uint16_t w) {
  put_text(static_cast<uint8_t>(w));
  put_text(static_cast<uint8_t>(w >> 8));
}

void Loader::need_data(uint32_t bytes) {
  if (data_ + bytes > kSpace) m_.fault("data segment overflow");
}

void Loader::put_data_word(uint16_t w) {
  need_data(2);
  set_data_word(static_cast<uint16_t>(data_), w);
  data_ += 2;
}

void Loader::put_string(uint16_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t v = in_.byte();
    need_data(1);
    m_.data[data_++] = v;
  }
  need_data(1);
  m_.data[data_++] = 0;
  if (data_ & 1) {
    need_data(1);
    m_.data[data_++] = 0;
  }
}

void Loader::define(uint16_t label, uint16_t value) {
  if (label >= kLabels) m_.fault("label too big");
  if (m_.labels[label] != kUndefined) m_.fault("duplicate label");
  m_.labels[label] = value;
  for (int i = 0; i < m_.marks_used; ++i) {
    Mark& k = m_.marks[i];
    if (k.label != label || k.free()) continue;
    patch(k.text, value, Space::Text);
    patch(k.data, value, Space::Data);
    k.text = k.data = 0;
    break;
  }
}

void Loader::patch(uint16_t link, uint16_t value, Space space) {
  while (link) {
    uint16_t pos = link - 1;
    if (space == Space::Text) {
      link = text_word(pos);
      set_text_word(pos, value);
    } else {
      link = data_word(pos);
      set_data_word(pos, value);
    }
  }
}

uint16_t Loader::reference(uint16_t label, uint16_t pos, Space space) {
  if (label >= kLabels) m_.fault("label too big");
  if (m_.labels[label] != kUndefined) return m_.labels[label];
  Mark& k = mark_for(label);
  uint16_t& head = space == Space::Text ? k.text : k.data;
  uint16_t link = head;
  head = static_cast<uint16_t>(pos + 1);
  return link;
}

Mark& Loader::mark_for(uint16_t label) {
  Mark* free_mark = nullptr;
  for (int i = 0; i < m_.marks_used; ++i) {
    Mark& k = m_.marks[i];
    if (k.free()) {
      if (!free_mark) free_mark = &k;
    } else if (k.label == label) {
      return k;
    }
  }
  if (!free_mark) {
    if (m_.marks_used == kMarks) m_.fault("too many marks");
    free_mark = &m_.marks[m_.marks_used++];
  }
  free_mark->label = label;
  return *free_mark;
}

// Keeps the first kNameMax bytes of a longer name.
std::string_view Loader::read_name(uint16_t n) {
  uint16_t keep = n < kNameMax ? n : kNameMax;
  for (uint16_t i = 0; i < keep; ++i) name_[i] = static_cast<char>(in_.byte());
  in_.skip(static_cast<uint16_t>(n - keep));
  return {name_, keep};
}

void Loader::bind(uint16_t id, std::string_view name) {
  if (id >= kInterfaces) m_.fault("interface ID out of range", name);
  Interface& e = m_.interfaces[id];
  if (e.named) {
    if (e.view() != name) m_.fault("internal error: interface collision", name);
    m_.last_iproc = id;
    return;
  }
  std::memcpy(e.name, name.data(), name.size());
  e.len = static_cast<uint16_t>(name.size());
  e.named = true;
  e.proc = find_procedure(name);
  if (!e.proc) m_.fault("unsupported interface", name);
  e.argc = e.mask = 0;
  m_.last_iproc = id;
}

// A label still marked at the end was referenced but never defined: its
// references would hold chain links, not addresses.
void Loader::check_undefined() {
  for (int i = 0; i < m_.marks_used; ++i) {
    const Mark& k = m_.marks[i];
    if (!k.free()) m_.fault("undefined label", std::to_string(k.label));
  }
}

}  // namespace

void load(Machine& m, const char* path) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) m.fault("cannot open program", path);
  // Closed however the load ends: in the fuzz build a fault comes back to
  // the caller, which goes on in the same process.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Loader(m, fd).load();
}

}  // namespace vek::vm
