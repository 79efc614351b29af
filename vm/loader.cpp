// One pass over a Vcode file: instructions go to the text space, data
// directives build the data space, labels used before their definition are
// chained through their reference words, and IPROC binds interface IDs to
// extension procedures by name.
#include "vm/loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "vcode/reader.h"
#include "vcode/vcode.h"
#include "vm/machine.h"

namespace vek::vm {

namespace {

enum class Space { Text, Data };

class Loader {
 public:
  // Bytes missing at the end of the file read as 0xFF, as the dumper reads
  // them.
  Loader(Machine& m, int fd) : m_(m), in_(fd, vcode::Past::Fill) {}
  void load();

 private:
  void start();
  void place(vcode::Head h);
  void put_text(uint8_t v);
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
  vcode::Reader in_;
  // 32 bits wide so that the limit checks cannot wrap: VEC alone can ask for 131070 bytes. Both
  // stay at or below kSpace (63488), so the casts to 16 bits lose nothing and no label value
  // equals kUndefined.
  uint32_t text_ = 0, data_ = 0;  // positions
  // Shared by all names: a view from read_name() holds only until the next call.
  char name_[kNameMax + 1];
};

void Loader::start() {
  if (in_.header(vcode::kVmHeaderLimit) == vcode::Header::TooLong) m_.fault("#! header too long");
  int c = in_.get();
  if (c != vcode::kMagic) m_.fault("bad input program (magic match failed)");
  in_.unget();  // read again as the INIT instruction
}

void Loader::load() {
  start();
  // Every byte is decoded by the length rule, an invalid one too: its
  // words go to the text space with it.
  for (vcode::Head h; in_.opcode(h) != vcode::Status::End;) {
    in_.operands(h);
    const uint16_t a = h.a, b = h.b;
    switch (h.op) {
      case vcode::code(vcode::HINT): break;
      case vcode::code(vcode::CLAB): define(a, static_cast<uint16_t>(text_)); break;
      case vcode::code(vcode::DLAB): define(a, static_cast<uint16_t>(data_)); break;
      case vcode::code(vcode::DATA): put_data_word(a); break;
      case vcode::code(vcode::CREF):
      case vcode::code(vcode::DREF):
        need_data(2);
        put_data_word(reference(a, static_cast<uint16_t>(data_), Space::Data));
        break;
      case vcode::code(vcode::VEC): {
        uint32_t bytes = vcode::vec_bytes(a);
        need_data(bytes);
        data_ += bytes;  // the words are zero already
        break;
      }
      case vcode::code(vcode::STR): put_string(a); break;
      case vcode::code(vcode::INIT):
        if (a != vcode::kVersion) m_.fault("unsupported vcode version");
        break;
      case vcode::code(vcode::LIB): in_.skip(a); break;
      case vcode::code(vcode::PUB):
      case vcode::code(vcode::GSYM):
      case vcode::code(vcode::LSYM):
      case vcode::code(vcode::ISYM): in_.skip(b); break;
      case vcode::code(vcode::EXT): m_.fault("unresolved external reference", read_name(b));
      case vcode::code(vcode::IREF): m_.fault("unresolved interface reference", read_name(b));
      case vcode::code(vcode::IPROC): bind(a, read_name(b)); break;
      case vcode::code(vcode::CMAP): {
        if (m_.last_iproc < 0) m_.fault("CMAP without IPROC");
        Interface& e = m_.interfaces[m_.last_iproc];
        e.argc = a;
        e.mask = b;
        break;
      }
      default: place(h); break;
    }
  }
  check_undefined();
  m_.etext = static_cast<uint16_t>(text_);
  m_.edata = static_cast<uint16_t>(data_);
}

// The instruction as the writer encodes it, its label resolved once its
// opcode byte has found room.
void Loader::place(vcode::Head h) {
  put_text(h.op);
  const vcode::OpInfo* info = vcode::info(h.op);
  if (info && info->code == h.op && info->label && !info->directive)
    h.a = reference(h.a, static_cast<uint16_t>(text_), Space::Text);
  uint8_t bytes[vcode::kHeadBytes];
  size_t n = vcode::encode(h, bytes);
  for (size_t i = 1; i < n; ++i) put_text(bytes[i]);
}

void Loader::put_text(uint8_t v) {
  if (text_ >= kSpace) m_.fault("text segment overflow");
  m_.text[text_++] = v;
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
  uint32_t bytes = vcode::str_bytes(n);
  need_data(bytes);
  in_.bytes(m_.data + data_, n);
  std::memset(m_.data + data_ + n, 0, bytes - n);
  data_ += bytes;
}

void Loader::define(uint16_t label, uint16_t value) {
  if (label >= kLabels) m_.fault("label too big");
  if (m_.labels[label] != kUndefined) m_.fault("duplicate label");
  m_.labels[label] = value;
  for (int i = 0; i < m_.marks_used; ++i) {
    Mark& k = m_.marks[i];
    // A freed mark keeps its old label, so the label alone does not identify a mark in use.
    // Clearing both heads below makes the mark available again; kMarks therefore limits the labels
    // pending at one time, not all forward labels.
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
      // The link must be read before the value overwrites it, as both use the same word.
      link = text_word(pos);
      set_text_word(pos, value);
    } else {
      link = data_word(pos);
      set_data_word(pos, value);
    }
  }
}

// Returns the word to store at pos. For an undefined label used at text positions 10 and 20, the
// first call returns 0 and sets the head to 11, the second returns 11 and sets it to 21. define()
// then patches 20, finds 11 there, patches 10 and stops at 0.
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
      // The search goes on past a free mark, because the label's own mark may come later. A second
      // mark for one label would stay unpatched, since define() stops at the first.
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
  in_.bytes(name_, keep);
  in_.skip(n - keep);
  return {name_, keep};
}

void Loader::bind(uint16_t id, std::string_view name) {
  if (id >= kInterfaces) m_.fault("interface ID out of range", name);
  Interface& e = m_.interfaces[id];
  // A repeated IPROC with the same name only makes the interface current again; its procedure,
  // argc and mask stay until a CMAP changes the last two.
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
