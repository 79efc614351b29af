// The makefile model in the pool: records, texts and the target list.
#pragma once

#include <new>
#include <string_view>

#include "make/state.h"

namespace vek::make {

// Space from the pool, or the error "out of memory".
void* allocate(State& s, uint16_t bytes);
template <class T>
T* make(State& s, uint16_t& offset) {
  T* p = ::new (allocate(s, sizeof(T))) T{};
  offset = s.pool.offset(p);
  return p;
}
// A copy of text in the pool, with its NUL; returns its offset.
uint16_t save(State& s, std::string_view text);

template <class T>
T* at(const State& s, uint16_t offset) {
  return static_cast<T*>(s.pool.at(offset));
}
inline const char* text(const State& s, uint16_t offset) {
  return static_cast<const char*>(s.pool.at(offset));
}

// The first target of that name, or 0.
uint16_t find_target(const State& s, std::string_view name);
// A new target at the end of the list, its date read from its file.
uint16_t add_target(State& s, std::string_view name, int line);

}  // namespace vek::make
