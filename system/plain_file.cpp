#include "system/plain_file.h"

#include "system/utf8_text.h"

// Longer final paths read as not plain.
static constexpr DWORD FinalPathSize = 2 * PathTextSize;

static const char *LastName(const char *path)
{
    const char *name = path;
    for (const char *at = path; *at; ++at)
        if (*at == '\\' || *at == '/')
            name = at + 1;
    return name;
}

bool IsPlainOpenFile(HANDLE file, const char *path)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return false;
    if (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        information.nNumberOfLinks != 1)
        return false;
    // Wine opens the target of a file's symbolic link even so, and reports
    // the target's attributes; only the handle's own name gives it away.
    // The name as opened, not normalized: a short name given for a long one
    // stays as it was given.
    char final[FinalPathSize];
    DWORD length = GetFinalPathNameByHandleA(file, final, FinalPathSize, FILE_NAME_OPENED);
    return length != 0 && length < FinalPathSize && SameAsciiText(LastName(final), LastName(path));
}
