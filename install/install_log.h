// The logged install actions and their in-memory install log.
//
// Each action runs its operation and, when that succeeds, links one line
// naming what it created in at the head of InstallLog. The lines live on the
// heap until the process ends. At the end of a successful install,
// WriteInstallRecord writes them to install.log in the install directory
// (install/install_record.h), where the uninstaller reads them.
#pragma once

#include <windows.h>

#include <cstddef>

#include "install/install_record.h"
#include "system/status.h"

// A log line and its next older neighbour; `text` ends in CR LF and NUL and
// lives in the same heap block as the node.
struct LogLine {
    LogLine *next;
    char *text;
};

// ---- Written by AppendLogLine only; newest line first, null when empty.
extern LogLine *InstallLog;

// Sizes of the scratch texts, terminator included.
// Characters, terminator included, and the bytes that hold them (up to
// three each in UTF-8).
constexpr size_t LogLineCharacters = 520;
constexpr size_t LogLineSize = 3 * LogLineCharacters;
// 524: the quiet uninstall command is 3 characters longer than the longest
// uninstall command that fits 520 characters.
constexpr size_t RegistryValueCharacters = 524;
constexpr size_t RegistryValueSize = 3 * RegistryValueCharacters;

// Links the formatted line, CR LF added, in at the head. Always Ok: an empty
// line, a formatting failure or a failed allocation add nothing, and a line
// longer than LogLineCharacters - 3 characters is cut to that length. The lines
// of the install sequence are far shorter (a directory has at most 259
// characters); a cut line that reached the install record would make the
// uninstaller refuse the record, never act on a wrong path.
Status AppendLogLine(const char *format, ...) PRINTF_LIKE(1, 2);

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
// does not fit `capacity` bytes with its terminator; with RegistryValueSize
// that is a directory of more than 244 characters.
Status FormatUninstallString(const char *directory, char *buffer, size_t capacity);

// What install.log in the canonical install `directory` is: *ours when it
// starts with the record's header (install/install_record.h), and its
// problem as a record; on RecordValid *record says what it claims. A file
// that is missing or cannot be read is RecordNotOurs and names nothing.
RecordProblem ReadRecordIn(const char *directory, bool *ours, InstallRecord *record);

// Writes the install record, install.log in `directory`, from the lines of
// the last run of the install sequence (InstallLog back to its newest dir:
// line) and the levels of the directory chain that an install of ours
// created: in this run (the journal), or as the record already there says.
// It is written beside the real name, flushed, and put in place as a
// product file is (install/transaction.h). A file of
// that name that the installer did not write (no record header) is never
// overwritten: the install fails, so that the user can move it and retry.
Status WriteInstallRecord(const char *directory);
