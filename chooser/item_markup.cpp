#include "chooser/item_markup.h"

#include <cstdlib>
#include <cstring>

char *EscapeMarkup(char *destination, size_t capacity, const char *source)
{
    size_t used = 0;
    for (const char *at = source; *at != '\0'; ++at) {
        size_t length = (*at == '\\' || *at == '"') ? 2 : 1;
        // Room for this byte, its backslash and the NUL still to come.
        if (capacity - used < length + 1) {
            if (capacity > 0)
                destination[0] = '\0';
            return nullptr;
        }
        if (length == 2)
            destination[used++] = '\\';
        destination[used++] = *at;
    }
    if (capacity == 0)
        return nullptr;
    destination[used] = '\0';
    return destination;
}

const char *ParseMarkupField(const char *cursor, char *type, char *value, size_t capacity)
{
    if (*cursor == '\\') {
        *type = cursor[1];
        // A text that ends in a lone backslash has a field without a type
        // byte; the parse ends on the NUL rather than past it.
        cursor += cursor[1] == '\0' ? 1 : 2;
    } else {
        *type = 's';
    }

    size_t used = 0;
    while (*cursor != '\0') {
        char byte = *cursor;
        if (byte == '\\') {
            char next = cursor[1];
            if (next == '\0') {
                ++cursor;
                break;
            }
            // EscapeMarkup writes a backslash before both of these.
            if (next != '\\' && next != '"')
                break;
            byte = next;
            ++cursor;
        }
        if (used + 1 < capacity)
            value[used++] = byte;
        ++cursor;
    }
    if (capacity > 0)
        value[used] = '\0';
    return cursor;
}

// Item texts are read into this many bytes (the longest the chooser makes,
// terminator included).
static constexpr size_t FieldSize = 260;

void MarkupCaption(const char *text, char *caption, size_t capacity)
{
    char value[FieldSize];
    if (capacity == 0)
        return;
    if (capacity > sizeof value)
        capacity = sizeof value;
    for (const char *at = text; *at != '\0';) {
        char type;
        at = ParseMarkupField(at, &type, value, capacity);
        if (type == 's')
            memcpy(caption, value, strlen(value) + 1);
    }
}

bool MarkupIndent(const char *text, int *pixels)
{
    char value[FieldSize];
    for (const char *at = text; *at != '\0';) {
        char type;
        at = ParseMarkupField(at, &type, value, sizeof value);
        char *end;
        long number = strtol(value, &end, 10);
        if (type == 't' && end != value) {
            *pixels = static_cast<int>(number);
            return true;
        }
    }
    return false;
}
