#include "system/registry_path.h"

#include <cstring>

namespace {

struct RootName {
    const char *longName;
    const char *shortName;
    RootKeyValue key;
};

// Tested in this order. HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA are not
// listed on purpose: an installer has no business there.
constexpr RootName RootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", 0x80000000},
    {"HKEY_CURRENT_USER", "HKCU", 0x80000001},
    {"HKEY_LOCAL_MACHINE", "HKLM", 0x80000002},
    {"HKEY_USERS", "HKU", 0x80000003},
    {"HKEY_CURRENT_CONFIG", "HKCC", 0x80000005},
};

// The names are plain ASCII, so folding ASCII letters is exact whatever
// the code page: no other byte can equal a name's character.
char FoldCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualFolded(const char *text, const char *name, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (FoldCase(text[i]) != FoldCase(name[i]))
            return false;
    return true;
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
            return root.key;
    return NoRootKey;
}
