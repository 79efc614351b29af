// The start of every executable: the 32-byte MZ header and the 16-byte
// start-up stub that sets SS = DS = ES to the paragraph after the text and
// hands the PSP segment to the core in DX.
#pragma once

#include <cstdint>

namespace vek::codegen {

inline constexpr int kHeaderSize = 32;
inline constexpr int kStubSize = 16;

// The text size T with its fill to a multiple of 16.
constexpr uint32_t padded(uint32_t text) { return (text + 15) & ~15u; }

// Header and stub for a text of T bytes (a multiple of 16) and D bytes of data.
void start(uint8_t (&out)[kHeaderSize + kStubSize], uint32_t text, uint32_t data);

}  // namespace vek::codegen
