// Registry path texts: root, backslash, key path, backslash, value name.
//
// The part of the registry access that needs no system: recognising root
// names. Root keys are given by their predefined handle values so that this
// file builds without <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

// The handle value of a predefined root key (HKEY_LOCAL_MACHINE is
// 0x80000002); NoRootKey for a name that is not listed.
using RootKeyValue = uint32_t;
constexpr RootKeyValue NoRootKey = 0;

// Key paths are copied into texts of this size, terminator included.
constexpr size_t RegistryKeyPathSize = 260;

// True when the first `length` characters of `text` are the long or the
// short name, letter case aside. A name of another length never matches.
bool MatchRootName(const char *text, size_t length, const char *longName, const char *shortName);

// The root key named by the first `length` characters of `text`, or NoRootKey.
RootKeyValue RootKeyFromName(const char *text, size_t length);
