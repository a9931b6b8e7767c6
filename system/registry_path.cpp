#include "system/registry_path.h"

#include <cstring>
#ifndef _WIN32
#include <strings.h>
#endif

namespace {

// The names in place rather than pointers to them, and the handle value by
// its low byte: 40 bytes less than pointers and a 32-bit value, and no
// relocations.
constexpr RootKeyValue RootKeyBase = 0x80000000;
struct RootName {
    char longName[sizeof "HKEY_CURRENT_CONFIG"];
    char shortName[sizeof "HKCR"];
    uint8_t key; // the handle value less RootKeyBase
};

// Tested in this order. HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA are not
// listed on purpose: an installer has no business there.
constexpr RootName RootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", 0}, {"HKEY_CURRENT_USER", "HKCU", 1}, {"HKEY_LOCAL_MACHINE", "HKLM", 2},
    {"HKEY_USERS", "HKU", 3},         {"HKEY_CURRENT_CONFIG", "HKCC", 5},
};

// The names are plain ASCII, so folding ASCII letters is exact whatever
// the code page: no other byte can equal a name's character. The program
// never leaves the C locale, in which these functions fold ASCII letters
// only; a NUL in the text differs from the name's character there.
bool EqualFolded(const char *text, const char *name, size_t length)
{
#ifdef _WIN32
    return _strnicmp(text, name, length) == 0;
#else
    return strncasecmp(text, name, length) == 0;
#endif
}

} // namespace

bool MatchRootName(const char *text, size_t length, const char *longName, const char *shortName)
{
    if (length == strlen(longName) && EqualFolded(text, longName, length))
        return true;
    return length == strlen(shortName) && EqualFolded(text, shortName, length);
}

RootKeyValue RootKeyFromName(const char *text, size_t length)
{
    for (const RootName &root : RootNames)
        if (MatchRootName(text, length, root.longName, root.shortName))
            return RootKeyBase + root.key;
    return NoRootKey;
}
