// The programs' 8-bit texts and the code page they are in. Needs no system:
// the pure code (the directory rule, the record and the journal readers)
// and the host tests use it.
//
// Both manifests ask for UTF-8 as the active code page. Windows 10 1903 and
// later (and Wine 8) then hand every 8-bit call UTF-8, so a path may hold
// any letter; an earlier system ignores the setting and its texts stay in
// its legacy code page, exactly as before.
#pragma once

#include <cstddef>

// ---- Written once at the start of either program (GetACP() == CP_UTF8),
// ---- read by every check that counts or cuts a text.
inline bool TextIsUtf8 = false;

// A path of MAX_PATH characters (UTF-16 units, the terminator included) as
// 8-bit text: in UTF-8 a unit takes at most three bytes (a surrogate pair,
// two units, takes four). A legacy code page needs at most two.
constexpr size_t PathTextSize = 3 * 260;

// Bytes 10xxxxxx continue a UTF-8 character; 11110xxx start one of four
// bytes, which the system counts as two units (a surrogate pair).
inline bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The characters the system counts in `length` bytes of `text`, in UTF-16
// units: in a legacy code page one per byte (an upper bound where it has
// two-byte characters, so a limit stays on the safe side).
inline size_t TextUnits(const char *text, size_t length)
{
    if (!TextIsUtf8)
        return length;
    size_t units = 0;
    for (size_t i = 0; i < length; ++i)
        units += IsContinuationByte(text[i]) ? 0 : (static_cast<unsigned char>(text[i]) >= 0xF0 ? 2 : 1);
    return units;
}

// Whether `length` bytes are well-formed UTF-8 (shortest forms, no
// surrogates, at most U+10FFFF). The system would turn any other byte into
// U+FFFD, so the text would name another file. Always true in a legacy code
// page, where every byte is a character or part of one. Out of line: one
// copy for all its callers.
inline __attribute__((noinline)) bool IsWholeText(const char *text, size_t length)
{
    if (!TextIsUtf8)
        return true;
    for (size_t i = 0; i < length;) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t size = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
        if (size == 0 || size > length - i)
            return false;
        for (size_t k = 1; k < size; ++k)
            if (!IsContinuationByte(text[i + k]))
                return false;
        unsigned char second = size > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second >= 0x90))
            return false;
        i += size;
    }
    return true;
}

// The length of the longest start of `length` bytes of `text` that ends
// where a character ends: a cut never leaves half a character behind.
inline size_t WholeCharactersIn(const char *text, size_t length)
{
    if (!TextIsUtf8)
        return length;
    size_t end = length;
    while (end > 0 && IsContinuationByte(text[end - 1]))
        --end;
    if (end == 0)
        return 0;
    // text[end - 1] starts the last character: keep it when it is whole.
    unsigned char lead = static_cast<unsigned char>(text[end - 1]);
    size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return length - (end - 1) >= size ? length : end - 1;
}

// The bytes of the longest start of `length` bytes of `text` that holds at
// most `units` UTF-16 units and ends where a character ends.
inline size_t BytesOfUnits(const char *text, size_t length, size_t units)
{
    size_t end = 0;
    for (size_t counted = 0; end < length; ++end) {
        counted += TextUnits(text + end, 1);
        if (counted > units)
            break;
    }
    return WholeCharactersIn(text, end);
}

// Equal texts, ASCII letter case aside; every other byte compares exactly.
// The system's own comparison (lstrcmpi) folds by the user's language and
// would match names that differ, such as the Kelvin sign and "k".
inline bool SameAsciiText(const char *left, const char *right)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *left && lower(*left) == lower(*right); ++left, ++right) {
    }
    return lower(*left) == lower(*right);
}
