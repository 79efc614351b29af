// The XMem extension: up to 16 byte blocks outside the data space,
// addressed by handle and offset.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vm/extension.h"

namespace vek::vm {

struct XMemBlocks {
  static constexpr int kCount = 16;
  std::unique_ptr<uint8_t[]> block[kCount];  // a block's memory, or empty
  uint32_t size[kCount] = {};
  bool used[kCount] = {};
};

std::span<const Entry> xmem_procedures();

}  // namespace vek::vm
