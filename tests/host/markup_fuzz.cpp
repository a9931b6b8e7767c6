// libFuzzer target of the item markup. The first input byte picks a small
// buffer size, the rest is a text. Every field of the text is parsed; the
// text is escaped and read back whole; both also run against the small
// buffer, and so does the reading of its caption and indentation. Run by
// tools/fuzz-markup.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chooser/item_markup.h"

namespace {
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Walks every field of `text` with a value buffer of `capacity` bytes.
void ParseEveryField(const char *text, size_t length, size_t capacity)
{
    std::unique_ptr<char[]> value(new char[capacity]);
    const char *end = text + length;
    for (const char *at = text; *at != '\0';) {
        char type;
        const char *next = ParseMarkupField(at, &type, value.get(), capacity);
        Check(next > at && next <= end);
        Check(*next == '\0' || *next == '\\');
        if (capacity > 0)
            Check(strlen(value.get()) < capacity && strlen(value.get()) <= static_cast<size_t>(next - at));
        at = next;
    }
}

size_t EscapedLength(const char *text)
{
    size_t length = 0;
    for (const char *at = text; *at != '\0'; ++at)
        length += (*at == '\\' || *at == '"') ? 2 : 1;
    return length;
}

// Escapes `text` into a buffer that just fits and one of `capacity` bytes,
// then reads the escaped text back as an 's' field, whole and cut.
void EscapeAndReadBack(const char *text, size_t length, size_t capacity)
{
    size_t escapedLength = EscapedLength(text);
    std::unique_ptr<char[]> item(new char[2 + escapedLength + 1]);
    item[0] = '\\';
    item[1] = 's';
    Check(EscapeMarkup(item.get() + 2, escapedLength + 1, text) == item.get() + 2);
    Check(strlen(item.get()) == 2 + escapedLength);

    std::unique_ptr<char[]> small(new char[capacity]);
    char *escaped = EscapeMarkup(small.get(), capacity, text);
    if (capacity > escapedLength)
        Check(escaped == small.get() && strcmp(small.get(), item.get() + 2) == 0);
    else
        Check(!escaped && (capacity == 0 || small[0] == '\0'));

    char type = 0;
    std::unique_ptr<char[]> value(new char[length + 1]);
    const char *end = ParseMarkupField(item.get(), &type, value.get(), length + 1);
    Check(type == 's' && *end == '\0' && strcmp(value.get(), text) == 0);

    const char *cutEnd = ParseMarkupField(item.get(), &type, small.get(), capacity);
    Check(cutEnd == end);
    if (capacity > 0) {
        size_t kept = capacity - 1 < length ? capacity - 1 : length;
        Check(strlen(small.get()) == kept && memcmp(small.get(), text, kept) == 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    if (size == 0)
        return 0;
    size_t capacity = input[0] % 32;
    // The text ends at its first NUL, or where the input ends.
    const char *start = reinterpret_cast<const char *>(input + 1);
    size_t length = strnlen(start, size - 1);
    // Exactly the text and its NUL, so that AddressSanitizer reports a read
    // one byte past the terminator.
    std::unique_ptr<char[]> text(new char[length + 1]);
    memcpy(text.get(), start, length);
    text[length] = '\0';

    ParseEveryField(text.get(), length, length + 1);
    ParseEveryField(text.get(), length, capacity);
    EscapeAndReadBack(text.get(), length, capacity);

    // The caption fits its buffer; a text without one leaves it alone.
    std::unique_ptr<char[]> caption(new char[capacity + 1]);
    memset(caption.get(), 'x', capacity + 1);
    MarkupCaption(text.get(), caption.get(), capacity);
    Check(caption[capacity] == 'x');
    if (capacity > 0 && caption[0] != 'x')
        Check(strlen(caption.get()) < capacity);
    int indent = 0;
    MarkupIndent(text.get(), &indent);
    return 0;
}
