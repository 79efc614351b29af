/*
 * Allocates the makefile's records and texts from the fixed pool and chains targets in order of
 * creation. Links are 16-bit pool offsets with 0 as the end, so find_target walks from the head
 * and the earliest of two equal names wins, while `last_target` lets add_target append without a
 * walk.
 */
#include "make/model.h"

#include <cstring>

#include "make/dates.h"
#include "make/messages.h"

namespace vek::make {

void* allocate(State& s, uint16_t bytes) {
  void* p = s.pool.alloc(bytes);
  if (!p) fail(s.line, Message::OutOfMemory);
  return p;
}

uint16_t save(State& s, std::string_view t) {
  char* p = static_cast<char*>(allocate(s, static_cast<uint16_t>(t.size() + 1)));
  std::memcpy(p, t.data(), t.size());
  p[t.size()] = '\0';
  return s.pool.offset(p);
}

uint16_t find_target(const State& s, std::string_view name) {
  for (uint16_t t = s.targets; t; t = at<Target>(s, t)->next)
    if (name == text(s, at<Target>(s, t)->name)) return t;
  return 0;
}

uint16_t add_target(State& s, std::string_view name, int line) {
  uint16_t name_offset = save(s, name);
  uint16_t offset;
  Target* t = make<Target>(s, offset);
  t->name = name_offset;
  t->line = static_cast<uint16_t>(line);
  // Read through the pooled copy, which ends in NUL; the string_view passed in need not.
  read_date(text(s, name_offset), t->date);
  if (s.last_target) {
    at<Target>(s, s.last_target)->next = offset;
  } else {
    s.targets = offset;
  }
  s.last_target = offset;
  return offset;
}

}  // namespace vek::make
