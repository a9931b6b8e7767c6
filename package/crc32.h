// CRC-32 of the ZIP format (the reflected polynomial 0xEDB88320, with the
// register inverted before and after), as the archive's headers and the
// package check record hold it.
//
// Computed eight bytes a step from eight tables of 256 entries, built in
// zero-filled memory on the first call: an eighth of the code of
// zlib's braided CRC-32 and no tables in the file. The program calls it from
// one thread only; the first call builds the tables.
#pragma once

#include <cstdint>

// The CRC-32 of `length` bytes at `data` following bytes whose CRC-32 is
// `crc` (0 for none).
uint32_t Crc32(uint32_t crc, const uint8_t *data, uint32_t length);
