/*
 * Carries out single changes of the install: making a directory chain, extracting one package
 * file, and writing one registry value. Each action first journals what it is about to change,
 * then makes the change, and only on Ok appends a "dir:", "file:" or "key:" line to the install
 * record, so a failed action leaves no record line. Both registry actions go through
 * InstallRegistryData. InstallRegistryValue formats its text first and refuses any value that
 * would be cut.
 */
#include "install/install_actions.h"

#include <cstring>

#include "install/install_record.h"
#include "install/journal.h"
#include "install/record_writer.h"
#include "install/transaction.h"
#include "package/extract.h"
#include "system/files.h"
#include "system/folder_security.h"
#include "system/registry.h"
#include "system/utf8_text.h"

Status InstallDirectory(char *directory)
{
    // The levels of the directory chain that are missing now: only those of
    // a local drive path are tracked.
    char path[PathTextSize];
    size_t ends[MaxDirectoryLevels];
    int levels = 0;
    // Only a normalized path whose second and third bytes are ":\" gets levels; any other path
    // leaves levels at 0, so nothing is journalled, yet the chain is still made below.
    if (NormalizePath(directory, strlen(directory), path) && path[1] == ':' && path[2] == '\\')
        levels = DirectoryLevels(path, ends);
    Status status = Ok;
    // A level found missing is journalled before MakeDirectoryChain can make it; the loop stops at
    // the first journal failure.
    for (int i = 0; i < levels && status == Ok; ++i) {
        char level[PathTextSize];
        memcpy(level, path, ends[i]);
        level[ends[i]] = '\0';
        FileKind kind;
        GetFileKind(level, &kind);
        if (kind == Missing)
            status = JournalChange(JournalDirectory, level, 0, nullptr, 0);
    }
    SECURITY_ATTRIBUTES *security = nullptr;
    if (status == Ok)
        status = ProductFolderSecurity(&security);
    if (status == Ok)
        status = MakeDirectoryChain(directory, 1, security);
    // Again once it exists: someone else may have made it since it was found
    // missing.
    if (status == Ok)
        status = CheckFolderIsProtected(directory);
    if (status == Ok)
        AppendRecordLine("dir:%s", directory);
    return status;
}

Status InstallFile(const char *name, const char *directory)
{
    char path[PathTextSize];
    char temporary[PathTextSize];
    const uint8_t *entry;
    Status status = LocateEntry(name, directory, &entry, path);
    if (status == Ok) {
        SideFileName(path, TemporaryExtension, temporary);
        // The statuses chain through the arguments: WriteEntryFile's result goes into
        // PutFileInPlace, whose result goes into NameRealFile, each also given the temporary and
        // final paths.
        status = NameRealFile(PutFileInPlace(WriteEntryFile(entry, temporary), temporary, path), temporary, path);
    }
    if (status == Ok)
        AppendRecordLine("file:%s\\%s", directory, name);
    return status;
}

Status InstallRegistryData(const char *path, DWORD type, const void *data, DWORD size)
{
    Status status = JournalNewKeys(path);
    // With null data only the key is created, so there is no earlier value to journal.
    if (status == Ok && data)
        status = JournalEarlierValue(path);
    if (status == Ok)
        status = WriteRegistryValue(path, type, data, size);
    if (status == Ok)
        AppendRecordLine("key:%s", path);
    return status;
}

Status InstallRegistryValue(const char *path, const char *format, ...)
{
    if (!format)
        return InstallRegistryData(path, REG_SZ, nullptr, 0);
    char value[RegistryValueSize];
    va_list arguments;
    va_start(arguments, format);
    int length = FormatTextV(value, sizeof value, format, arguments);
    va_end(arguments);
    // A cut value would be stored as if it were whole (an uninstall
    // command naming a wrong path), so it is refused instead.
    if (length < 0)
        return ReportOwnError("The registry value could not be formatted: %s", path);
    // Two limits apply. length is in bytes and catches a cut format: 600 three-byte characters
    // make 1800 bytes, at least 1572. characters is in text units: 530 one-byte characters fail
    // with 530 >= 524.
    size_t characters = TextUnits(value, strlen(value));
    if (static_cast<size_t>(length) >= sizeof value || characters >= RegistryValueCharacters)
        return ReportOwnError("The registry value is too long (%d characters, at most %u): %s",
                              static_cast<int>(static_cast<size_t>(length) >= sizeof value ? length : characters),
                              static_cast<unsigned>(RegistryValueCharacters - 1), path);
    // length + 1 stores the terminating NUL with the text.
    return InstallRegistryData(path, REG_SZ, value, static_cast<DWORD>(length + 1));
}

Status InstallRegistryNumber(const char *path, uint32_t number)
{
    return InstallRegistryData(path, REG_DWORD, &number, sizeof number);
}

Status FormatUninstallString(const char *directory, char *buffer, size_t capacity)
{
    int length = FormatText(buffer, capacity, "\"%s\\Uninstall.exe\" \"%s\\install.log\"", directory, directory);
    // A negative length, or one that reaches capacity, means the command line did not fit.
    if (length >= 0 && static_cast<size_t>(length) < capacity)
        return Ok;
    if (capacity > 0)
        buffer[0] = '\0';
    return ReportOwnError("The uninstall command line is too long (%d characters, at most %u) for the directory %s",
                          length, static_cast<unsigned>(capacity > 0 ? capacity - 1 : 0), directory);
}
