// A little-endian 32-bit number read from bytes, as the archive's headers
// and the package check's resource store it. Pure code.
#pragma once

#include <cstdint>

// Always expanded: it comes down to one load, which GCC cannot tell from
// the four byte loads it is written as when it weighs a call.
__attribute__((always_inline)) inline uint32_t Read32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
