#include "codegen/executable.h"

namespace vek::codegen {

void start(uint8_t (&out)[kHeaderSize + kStubSize], uint32_t text, uint32_t data) {
  const uint32_t size = kHeaderSize + text + data;
  const uint16_t paragraphs = static_cast<uint16_t>(text / 16);
  const uint16_t header[kHeaderSize / 2] = {
      'M' | 'Z' << 8,
      static_cast<uint16_t>(size % 512),          // bytes in the last page
      static_cast<uint16_t>((size + 511) / 512),  // pages
      0,                                          // relocations
      2,                                          // header paragraphs
      0,                                          // minimum extra paragraphs
      0xFFFF,                                     // maximum extra paragraphs
      static_cast<uint16_t>(paragraphs + 2),      // SS
      0xFFFD,                                     // SP
      0,                                          // checksum
      0,                                          // IP
      0,                                          // CS
      28,                                         // relocation table
      0,                                          // overlay
      0xFFFF,
      0xFFFF,
  };
  for (int i = 0; i < kHeaderSize / 2; ++i) {
    out[2 * i] = static_cast<uint8_t>(header[i]);
    out[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  const uint8_t stub[kStubSize] = {
      0x8C,
      0xC8,  // mov ax, cs
      0x05,
      static_cast<uint8_t>(paragraphs),
      static_cast<uint8_t>(paragraphs >> 8),  // add ax, P
      0x8E,
      0xD0,  // mov ss, ax
      0xBC,
      0xFE,
      0xFF,  // mov sp, 0FFFEh
      0x8E,
      0xD8,  // mov ds, ax
      0x8C,
      0xC2,  // mov dx, es
      0x8E,
      0xC0,  // mov es, ax
  };
  for (int i = 0; i < kStubSize; ++i) out[kHeaderSize + i] = stub[i];
}

}  // namespace vek::codegen
