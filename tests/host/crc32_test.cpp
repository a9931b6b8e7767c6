// The CRC-32 against zlib's: every length up to a few steps of eight bytes,
// at every offset of a word, in one call and fed in pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "package/crc32.h"

// Fills count bytes from a xorshift generator with a fixed seed, so every run tests the same data.
// Each byte is the low eight bits of the state after one step.
static std::vector<uint8_t> Bytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    uint32_t state = 2463534242u;
    for (uint8_t &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state);
    }
    return bytes;
}

// zlib's crc32, started from 0, is the reference here. The cast to uInt narrows the length, and
// every length used in these tests fits.
static uint32_t ZlibCrc(const uint8_t *data, size_t length)
{
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}

TEST(Crc32Test, MatchesZlibAtEveryLengthAndOffset)
{
    std::vector<uint8_t> bytes = Bytes(64);
    // Offsets 0 to 3 move the start within a word. The lengths then run from 0 to the end of the
    // 64 bytes: offset 3, for example, allows lengths 0 to 61.
    for (size_t offset = 0; offset < 4; ++offset)
        for (size_t length = 0; offset + length <= bytes.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", length " << length);
            EXPECT_EQ(ZlibCrc(bytes.data() + offset, length),
                      Crc32(0, bytes.data() + offset, static_cast<uint32_t>(length)));
        }
}

TEST(Crc32Test, KnownValues)
{
    const uint8_t digits[] = "123456789";
    EXPECT_EQ(0xCBF43926u, Crc32(0, digits, 9));
    // A length of zero must give back the starting value 0, even with a null pointer.
    EXPECT_EQ(0u, Crc32(0, nullptr, 0));
    const uint8_t zeros[32] = {};
    EXPECT_EQ(0x190A55ADu, Crc32(0, zeros, sizeof zeros));
}

TEST(Crc32Test, PiecesContinueTheWhole)
{
    std::vector<uint8_t> bytes = Bytes(100000);
    uint32_t whole = Crc32(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(ZlibCrc(bytes.data(), bytes.size()), whole);
    // Each chain passes the previous crc in as the starting value, so any piece size must
    // reproduce the single call.
    for (size_t piece : {1u, 7u, 8u, 13u, 4096u, 65537u}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        uint32_t crc = 0;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // The last piece may be short: with pieces of 7, 100000 is 14285 times 7 plus 5, so
            // the last call gets 5 bytes.
            size_t length = std::min(piece, bytes.size() - at);
            crc = Crc32(crc, bytes.data() + at, static_cast<uint32_t>(length));
        }
        EXPECT_EQ(whole, crc);
    }
}
