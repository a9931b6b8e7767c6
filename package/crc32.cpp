#include "package/crc32.h"

#include <cstring>

static uint32_t Table[8][256];

// Table[k][n] is the CRC register after byte n and k zero bytes, so that
// eight bytes are folded into the register by eight independent lookups.
static void BuildTables()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) {
            for (int bit = 0; bit < 8; bit++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            Table[k][n] = c;
        }
    }
}

static uint32_t Load32(const uint8_t *bytes)
{
    uint32_t value;
    memcpy(&value, bytes, sizeof value); // x86 reads a little-endian word at any address
    return value;
}

uint32_t Crc32(uint32_t crc, const uint8_t *data, uint32_t length)
{
    if (Table[0][1] == 0)
        BuildTables();
    crc = ~crc;
    for (; length >= 8; length -= 8, data += 8) {
        uint32_t low = Load32(data) ^ crc;
        uint32_t high = Load32(data + 4);
        crc = Table[7][low & 0xff] ^ Table[6][low >> 8 & 0xff] ^ Table[5][low >> 16 & 0xff] ^ Table[4][low >> 24] ^
              Table[3][high & 0xff] ^ Table[2][high >> 8 & 0xff] ^ Table[1][high >> 16 & 0xff] ^ Table[0][high >> 24];
    }
    for (; length > 0; length--, data++)
        crc = Table[0][(crc ^ *data) & 0xff] ^ crc >> 8;
    return ~crc;
}
