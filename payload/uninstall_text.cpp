// The uninstaller's texts: its messages, built from the user texts of its
// language and the paths and system texts they name, and how they are
// shown.
#include "payload/uninstaller.h"

#include <cstdarg>
#include <cstring>

#include "system/run_log.h"
#include "system/status.h"
#include "system/texts.h"

#include "uninstaller_texts.h"

// Keeps one byte for the terminator and cuts what does not fit. For example, with 4090 bytes used
// of 4096, the room is 5, so appending 8 characters copies 5 and leaves the length at 4095.
void Append(Text *text, const char *part, size_t length)
{
    size_t room = sizeof text->bytes - 1 - text->length;
    if (length > room)
        length = room;
    memcpy(text->bytes + text->length, part, length);
    text->length += length;
    text->bytes[text->length] = '\0';
}

void Append(Text *text, const char *part)
{
    Append(text, part, strlen(part));
}

void AppendText(Text *text, unsigned id, ...)
{
    va_list arguments;
    va_start(arguments, id);
    // Formats into the unused tail, given only its remaining size. The new length is then measured
    // with strlen rather than taken from a return value.
    FormatTextV(text->bytes + text->length, sizeof text->bytes - text->length, UserText(id), arguments);
    va_end(arguments);
    text->length += strlen(text->bytes + text->length);
}

void AppendSystemText(Text *text, DWORD code)
{
    char message[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  message, sizeof message, nullptr);
    // Drops the line break and spaces that system messages end with.
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == ' '))
        --length;
    // When there is no system text, writes the code in decimal, building the digits right to left.
    // For example, 1223 becomes "error 1223". Twelve places hold any 32-bit code.
    if (length == 0) {
        Append(text, "error ");
        char digits[12];
        size_t count = 0;
        do {
            digits[sizeof digits - 1 - count++] = static_cast<char>('0' + code % 10);
            code /= 10;
        } while (code != 0);
        Append(text, digits + sizeof digits - count, count);
        return;
    }
    Append(text, message, length);
}

// `target` needs room for both lengths plus the terminator that `right` brings.
void Copy(char *target, const char *left, const char *right)
{
    size_t leftLength = strlen(left);
    memcpy(target, left, leftLength);
    memcpy(target + leftLength, right, strlen(right) + 1);
}

int Show(const char *message, UINT type)
{
    // Logged even when silent; a silent run never shows a box.
    RunLog("%s", message);
    if (Silent)
        return IDOK;
    return MessageBoxA(nullptr, message, UserText(TextCaption), type | MB_SETFOREGROUND);
}

int Refuse(const char *reason, int exitCode)
{
    Text text = {};
    // The reason comes first, then the nothing-removed text. The caller's exit code is returned
    // whatever is answered.
    Append(&text, reason);
    AppendText(&text, TextNothingRemoved);
    Show(text.bytes, MB_ICONERROR | MB_OK);
    return exitCode;
}
