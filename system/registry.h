// Registry access by path texts.
//
// A RegistryPath names root, key and value at once: "HKLM\Software\A\B\Name"
// is the value Name of the key Software\A\B under HKEY_LOCAL_MACHINE, and
// "HKLM\Software\A\B\" (empty value name) that key's default value. Only the
// backslash separates; the root is one of the names of registry_path.h in
// either form and any letter case. Every call goes through the Os wrappers.
#pragma once

#include <windows.h>

#include "system/registry_path.h"
#include "system/status.h"

// The key is null when the text has no backslash or an unlisted root (Ok);
// otherwise the status of opening root\rest with KEY_ALL_ACCESS, the key
// null on failure.
Status OpenRegistryKey(const char *text, HKEY *key);

// Room for a key text: the longest root name and key path.
constexpr size_t KeyTextSize = RegistryKeyPathSize + 16;

// A registry path's key text ("HKLM\A\B" of "HKLM\A\B\Name") into
// `keyText` (KeyTextSize bytes), and where the value's name starts in
// `path`; false when it has no key part or the key text does not fit.
bool SplitRegistryPath(const char *path, char *keyText, const char **name);

// The key of a registry path opened as OpenRegistryKey opens its key text,
// and where the value's name starts in `path`; the key null (Ok) when
// SplitRegistryPath finds no key text.
Status OpenValueKey(const char *path, HKEY *key, const char **name);

// Reads the value named by `path` into `buffer`; *size is the capacity in
// and the count of bytes stored out (a string's terminator included), and
// the buffer then holds a terminated text. Ok with size 0 and a zeroed
// buffer when the path names no key (no backslash, an unlisted root, a value
// right under a root). On any failure size 0 and a zeroed buffer, never a
// part of the value. A key text that does not fit KeyTextSize names no key.
Status ReadRegistryValue(const char *path, char *buffer, DWORD *size);

// Creates (or opens) the key of `path` and sets its value to `value` as a
// REG_SZ with its terminator; a null value only creates the key. Ok, doing
// nothing, for a path with no backslash or an unlisted root. Refused (code
// 0) when the key path does not fit RegistryKeyPathSize.
Status WriteRegistryString(const char *path, const char *value);
// The same for `size` bytes of `data` as a value of `type`; null data only
// creates the key.
Status WriteRegistryValue(const char *path, DWORD type, const void *data, DWORD size);

// Closes *key (when not null) and sets it to null. The earlier status when
// it is not Ok (a failed close is still reported), else the close's.
Status CloseKeyKeepingStatus(HKEY *key, Status status);

// The predefined handle of a root key value of registry_path.h.
HKEY RootKeyHandle(RootKeyValue root);
