// The install actions: each makes one change of the install (a directory
// chain, a product file, a registry value), journalled before it is made
// (install/transaction.h), and on success adds the line that names it to
// the install record (install/record_writer.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "system/status.h"

// A registry value's characters, terminator included, and the bytes that
// hold them (up to three each in UTF-8). 524: the quiet uninstall command
// is 3 characters longer than the longest uninstall command that fits 520
// characters.
constexpr size_t RegistryValueCharacters = 524;
constexpr size_t RegistryValueSize = 3 * RegistryValueCharacters;

// MakeDirectoryChain on `directory`, the directory itself included; logs
// "dir:<directory>" on Ok, also when every directory existed already. Each
// level of a local drive path that is missing is journalled first
// (install/journal.h), so the journal's directories are the ones this run
// made. Each level it makes gets the product's protection
// (system/folder_security.h); the directory is refused when others can
// change it. The text is the same on return.
Status InstallDirectory(char *directory);

// Extracts the package entry `name` to directory\name; logs
// "file:<directory>\<name>" on Ok.
Status InstallFile(const char *name, const char *directory);

// Writes `size` bytes of `data` as a value of `type` to `path`; null data
// only creates the key. The keys it creates and the value's earlier type
// and data (or its absence) are journalled first (install/transaction.h).
// Logs "key:<path>" on Ok.
Status InstallRegistryData(const char *path, DWORD type, const void *data, DWORD size);

// Formats the value (a text stored unchanged is passed as the argument of
// "%s", never as the format) and writes it as a REG_SZ to `path`; a null
// format only creates the key. Logs "key:<path>" on Ok. A value that does
// not fit RegistryValueSize is refused (code 0) and nothing is written.
Status InstallRegistryValue(const char *path, const char *format, ...) PRINTF_LIKE(2, 3);

// The same action for a REG_DWORD value.
Status InstallRegistryNumber(const char *path, uint32_t number);

// The uninstall command line for an install directory D:
// "D\Uninstall.exe" "D\install.log" with the double quotes, 2n + 31
// characters for a directory of n. Refused (code 0, the buffer empty) when it
// does not fit `capacity` bytes with its terminator; in the 520 bytes of the
// uninstall entry's values that is a directory of more than
// MaxDirectoryLength (244) characters.
Status FormatUninstallString(const char *directory, char *buffer, size_t capacity);
