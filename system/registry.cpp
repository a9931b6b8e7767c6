#include "system/registry.h"

#include <cstring>

#include "system/os.h"

HKEY RootKeyHandle(RootKeyValue root)
{
    // The predefined handles are the values sign-extended, as <winreg.h>
    // spells them: (HKEY)(ULONG_PTR)(LONG)0x80000002.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(root)));
}

Status OpenRegistryKey(const char *text, HKEY *key)
{
    *key = nullptr;
    const char *backslash = strchr(text, '\\');
    if (!backslash)
        return Ok;
    RootKeyValue root = RootKeyFromName(text, static_cast<size_t>(backslash - text));
    if (root == NoRootKey)
        return Ok;
    Status status = OsRegOpenKeyEx(RootKeyHandle(root), backslash + 1, 0, KEY_ALL_ACCESS, key);
    if (status != Ok)
        *key = nullptr;
    return status;
}

// Ok when the `stored` bytes in `buffer` end in a NUL or one fits after
// them (and is written there); otherwise refused (code 0). The value's type
// is not examined, but a value read into a text buffer must leave a text.
static Status TerminateValue(const char *path, char *buffer, DWORD stored, DWORD capacity)
{
    if (stored > 0 && buffer[stored - 1] == '\0')
        return Ok;
    if (stored < capacity) {
        buffer[stored] = '\0';
        return Ok;
    }
    return ReportOwnError("The registry value %s is not a text of at most %lu bytes", path,
                          static_cast<unsigned long>(capacity));
}

bool SplitRegistryPath(const char *path, char *keyText, const char **name)
{
    const char *last = strrchr(path, '\\');
    size_t length = last ? static_cast<size_t>(last - path) : 0;
    if (length == 0 || length >= KeyTextSize)
        return false;
    memcpy(keyText, path, length);
    keyText[length] = '\0';
    *name = last + 1;
    return true;
}

Status OpenValueKey(const char *path, HKEY *key, const char **name)
{
    char keyText[KeyTextSize];
    *key = nullptr;
    if (!SplitRegistryPath(path, keyText, name))
        return Ok;
    return OpenRegistryKey(keyText, key);
}

Status ReadRegistryValue(const char *path, char *buffer, DWORD *size)
{
    DWORD capacity = *size;
    const char *valueName;
    HKEY key;
    Status status = OpenValueKey(path, &key, &valueName);
    bool found = false;
    if (key) {
        DWORD type;
        status = OsRegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(buffer), size);
        if (status == Ok)
            status = TerminateValue(path, buffer, *size, capacity);
        status = CloseKeyKeepingStatus(&key, status);
        found = status == Ok;
    }
    // The whole buffer is cleared: a failed query may have left a part of
    // the value in it.
    if (!found) {
        *size = 0;
        memset(buffer, 0, capacity);
    }
    return status;
}

Status WriteRegistryString(const char *path, const char *value)
{
    return WriteRegistryValue(path, REG_SZ, value, value ? static_cast<DWORD>(strlen(value) + 1) : 0);
}

Status WriteRegistryValue(const char *path, DWORD type, const void *data, DWORD size)
{
    const char *first = strchr(path, '\\');
    if (!first)
        return Ok;
    RootKeyValue root = RootKeyFromName(path, static_cast<size_t>(first - path));
    if (root == NoRootKey)
        return Ok;

    // The key path lies between the first and the last backslash; it is
    // empty when they are the same, and the value then sits on the root.
    const char *last = strrchr(path, '\\');
    size_t keyLength = last > first ? static_cast<size_t>(last - first - 1) : 0;
    if (keyLength >= RegistryKeyPathSize)
        return ReportOwnError("The registry key path is too long (%u characters, at most %u): %s",
                              static_cast<unsigned>(keyLength), static_cast<unsigned>(RegistryKeyPathSize - 1), path);
    char keyPath[RegistryKeyPathSize];
    memcpy(keyPath, first + 1, keyLength);
    keyPath[keyLength] = '\0';

    static char noClass[] = "";
    HKEY key = nullptr;
    DWORD disposition;
    Status status = OsRegCreateKeyEx(RootKeyHandle(root), keyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (status != Ok)
        return status;
    if (data)
        status = OsRegSetValueEx(key, last + 1, 0, type, static_cast<const BYTE *>(data), size);
    return CloseKeyKeepingStatus(&key, status);
}

Status CloseKeyKeepingStatus(HKEY *key, Status status)
{
    if (!*key)
        return status;
    Status closed = OsRegCloseKey(*key);
    if (status == Ok)
        status = closed;
    *key = nullptr;
    return status;
}
