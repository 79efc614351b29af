// XMem: blocks of memory outside the data space. An offset or count that
// reaches beyond a block, or a buffer beyond the data space, answers −1 and
// touches nothing.
#include "vm/xmem.h"

#include <cstring>
#include <new>

#include "vm/machine.h"

namespace vek::vm {

namespace {

constexpr int32_t kError = -1;

// The block of handle a, or nullptr when a is not an allocated handle.
uint8_t* block(Machine& m, const Arg& a, uint32_t* size) {
  XMemBlocks& x = m.xmem;
  if (a.n < 0 || a.n >= XMemBlocks::kCount || !x.used[a.n]) return nullptr;
  *size = x.size[a.n];
  return x.block[a.n].get();
}

uint32_t word(const Arg& a) { return static_cast<uint16_t>(a.n); }

bool within(uint32_t offset, uint32_t n, uint32_t size) { return offset + n <= size; }

int32_t alloc(Machine& m, const Arg* a) {
  XMemBlocks& x = m.xmem;
  for (int h = 0; h < XMemBlocks::kCount; ++h) {
    if (x.used[h]) continue;
    uint32_t size = word(a[0]);
    // One byte at least, so that a block of size 0 still has memory.
    x.block[h].reset(new (std::nothrow) uint8_t[size ? size : 1]());
    if (!x.block[h]) return kError;
    x.size[h] = size;
    x.used[h] = true;
    return h;
  }
  return kError;
}

int32_t fini(Machine&, const Arg*) { return 0; }

int32_t free(Machine& m, const Arg* a) {
  uint32_t size;
  if (!block(m, a[0], &size)) return kError;
  m.xmem.block[a[0].n].reset();
  m.xmem.used[a[0].n] = false;
  return 0;
}

int32_t get(Machine& m, const Arg* a) {
  uint32_t size, i = word(a[1]);
  uint8_t* b = block(m, a[0], &size);
  if (!b || !within(i, 1, size)) return kError;
  return b[i];
}

// The program no longer reaches the blocks of emptied entries, so their
// memory is given back.
int32_t init(Machine& m, const Arg*) {
  m.xmem = {};
  return 0;
}

int32_t put(Machine& m, const Arg* a) {
  uint32_t size, i = word(a[1]);
  uint8_t* b = block(m, a[0], &size);
  if (!b || !within(i, 1, size)) return kError;
  b[i] = static_cast<uint8_t>(a[2].n);
  return b[i];
}

// Moves n bytes between offset i of block h and buf in the data space,
// after checking both ranges.
int32_t transfer(Machine& m, const Arg* a, bool into_block) {
  uint32_t size, i = word(a[1]), n = word(a[3]);
  uint8_t* b = block(m, a[0], &size);
  uint8_t* buf = m.at(a[2]);
  if (!b || !within(i, n, size) || m.fit(n, buf) != n) return kError;
  if (into_block)
    std::memcpy(b + i, buf, n);
  else
    std::memcpy(buf, b + i, n);
  return 0;
}

int32_t read(Machine& m, const Arg* a) { return transfer(m, a, false); }

int32_t write(Machine& m, const Arg* a) { return transfer(m, a, true); }

int32_t copy(Machine& m, const Arg* a) {
  uint32_t size, to = word(a[1]), from = word(a[2]), n = word(a[3]);
  uint8_t* b = block(m, a[0], &size);
  if (!b || !within(to, n, size) || !within(from, n, size)) return kError;
  std::memmove(b + to, b + from, n);
  return 0;
}

const Entry kXMem[] = {
    {"xmem_alloc", alloc}, {"xmem_fini", fini},   {"xmem_free", free},
    {"xmem_get", get},     {"xmem_init", init},   {"xmem_put", put},
    {"xmem_read", read},   {"xmem_write", write}, {"xmem_copy", copy},
};

}  // namespace

std::span<const Entry> xmem_procedures() { return kXMem; }

}  // namespace vek::vm
