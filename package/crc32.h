// CRC-32 of the ZIP format (the reflected polynomial 0xEDB88320, with the
// register inverted before and after), as the archive's headers and the
// package check record hold it.
//
// Computed eight bytes a step from eight tables of 256 entries, which the
// first call builds in zero-filled memory: an eighth of the code of zlib's
// braided CRC-32, and no tables in the file. Not for two threads at once
// before a first call has returned; the program has one thread.
#pragma once

#include <cstdint>

// The CRC-32 of `length` bytes at `data` following bytes whose CRC-32 is
// `crc` (0 for none).
uint32_t Crc32(uint32_t crc, const uint8_t *data, uint32_t length);
