#pragma once
// Sizes that only the oracle's engines use: its decoder's ring window and
// its compressor's pool of chain nodes. The fast engines need neither.
#include <cstdint>

#include "compression/format_constants.h"

namespace oracle {

constexpr uint32_t WINDOW_MASK = WINDOW_SIZE - 1;
constexpr uint32_t NODE_POOL_SIZE = 65535;

}  // namespace oracle
