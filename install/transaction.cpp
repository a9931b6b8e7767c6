#include "install/transaction.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "install/install_record.h"
#include "install/journal.h"
#include "system/files.h"
#include "system/os.h"
#include "system/registry.h"
#include "system/run_log.h"

namespace {

// A rollback step that fails is tried this many times, this far apart: a
// file that another program holds open is often let go within seconds.
constexpr int UndoAttempts = 30;
constexpr DWORD UndoPause = 100;
constexpr DWORD EarlierValueSize = 65536;

__attribute__((noinline)) bool IsMissingCode()
{
    int32_t code = TheErrorRecord.code;
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
}

// Where the earlier file of `path` is kept aside.
__attribute__((noinline)) void KeptName(const char *path, char *kept)
{
    SideFileName(path, KeptExtension, kept);
}

// The failed status of renaming `from` over `to`, Ok when it was renamed.
Status Rename(const char *from, const char *to)
{
    return OsMoveFileEx(from, to, MOVEFILE_REPLACE_EXISTING);
}

// The undoing of each kind of change. A failure keeps the wrapper's
// report, which names the call and the path: for a replaced file, the kept
// copy that could not be renamed back. A kept copy that is missing fails
// the rename as missing, which UndoOnce reads as nothing to undo: the
// earlier file was never moved, and is in place.
Status UndoFile(const JournalEntry *entry)
{
    if (entry->type == JournalCreated)
        return OsDeleteFile(entry->path);
    char kept[RecordPathSize];
    KeptName(entry->path, kept);
    return Rename(kept, entry->path);
}

Status UndoValue(const JournalEntry *entry)
{
    const char *name;
    HKEY key;
    Status status = OpenValueKey(entry->path, &key, &name);
    if (key) {
        if (entry->type == JournalAbsent)
            status = OsRegDeleteValue(key, name);
        else
            status = OsRegSetValueEx(key, name, 0, entry->type, entry->data, entry->size);
        status = CloseKeyKeepingStatus(&key, status);
    }
    return status;
}

// Deletes the key when it holds neither values nor subkeys; a key that
// holds something stays, and that is no failure. The key is opened under
// its parent, which deletes it.
Status UndoKey(const JournalEntry *entry)
{
    const char *name;
    HKEY parent;
    Status status = OpenValueKey(entry->path, &parent, &name);
    if (parent) {
        HKEY key = nullptr;
        DWORD subkeys = 1;
        DWORD values = 1;
        status = OsRegOpenKeyEx(parent, name, 0, KEY_ALL_ACCESS, &key);
        if (status == Ok)
            status = CloseKeyKeepingStatus(&key, OsRegQueryInfoKey(key, &subkeys, &values));
        if (status == Ok && subkeys == 0 && values == 0)
            status = OsRegDeleteKey(parent, name);
        status = CloseKeyKeepingStatus(&parent, status);
    }
    return status;
}

// Ok when the change is undone, or there is nothing left to undo: what was
// to be deleted is gone, or is a directory that holds something (it is
// removed only when empty). Only an earlier value needs its key.
Status UndoOnce(const JournalEntry *entry)
{
    Status status;
    if (entry->kind == JournalDirectory)
        status = OsRemoveDirectory(entry->path);
    else if (entry->kind == JournalFile)
        status = UndoFile(entry);
    else if (entry->kind == JournalKey)
        status = UndoKey(entry);
    else
        status = UndoValue(entry);
    if (status != Ok && (IsMissingCode() || TheErrorRecord.code == ERROR_DIR_NOT_EMPTY) &&
        (entry->kind != JournalValue || entry->type == JournalAbsent))
        return Ok;
    return status;
}

Status Undo(const JournalEntry *entry)
{
    Status status;
    for (int attempt = UndoAttempts; (status = UndoOnce(entry)) != Ok && --attempt > 0;)
        Sleep(UndoPause);
    RunLog("Rollback: %s %s", status == Ok ? "undone" : TheErrorRecord.text, entry->path);
    return status;
}

void Finish(const JournalEntry *entry)
{
    if (entry->kind != JournalFile || entry->type != JournalReplaced)
        return;
    char kept[RecordPathSize];
    KeptName(entry->path, kept);
    // A read-only earlier file cannot be deleted as it is.
    OsSetFileAttributes(kept, FILE_ATTRIBUTE_NORMAL);
    OsDeleteFile(kept);
}

} // namespace

// The earlier file goes aside unless this run created the file or holds it
// aside already: a retry must never replace the earliest kept copy.
static Status Place(const char *temporary, const char *path)
{
    char kept[RecordPathSize];
    KeptName(path, kept);
    const JournalEntry *entry = FindChange(JournalFile, path);
    FileKind kind;
    FileKind keptKind;
    GetFileKind(path, &kind);
    GetFileKind(kept, &keptKind);
    bool keep = kind == File && (!entry || (entry->type == JournalReplaced && keptKind == Missing));
    // A folder in the way is no file of ours: the rename fails on it.
    Status status = kind == Directory ? Ok : RecordChange(JournalFile, path, keep ? JournalReplaced : JournalCreated,
                                                          nullptr, 0);
    if (status == Ok && keep)
        status = OsMoveFileEx(path, kept, 0);
    if (status == Ok)
        status = Rename(temporary, path);
    return status;
}

Status PutFileInPlace(Status written, const char *temporary, const char *path)
{
    Status status = written;
    if (status == Ok)
        status = Place(temporary, path);
    if (status != Ok)
        DeleteAfterFailure(temporary);
    return status;
}

Status RecordNewKeys(const char *path)
{
    char keyText[KeyTextSize];
    const char *name;
    if (!SplitRegistryPath(path, keyText, &name))
        return Ok;
    // Each level after the root: the text up to each later backslash, then
    // the whole key text.
    char *end = strchr(keyText, '\\');
    Status status = Ok;
    while (end && status == Ok) {
        end = strchr(end + 1, '\\');
        if (end)
            *end = '\0';
        HKEY key;
        if (OpenRegistryKey(keyText, &key) == Ok)
            CloseKeyKeepingStatus(&key, Ok);
        else if (IsMissingCode())
            status = RecordChange(JournalKey, keyText, 0, nullptr, 0);
        if (end)
            *end = '\\';
    }
    return status;
}

Status RecordEarlierValue(const char *path)
{
    // Room for any value the install would overwrite; a larger one fails
    // the action (ERROR_MORE_DATA) before anything is changed. Zero-filled
    // memory takes no room in the program file.
    static uint8_t earlier[EarlierValueSize];
    if (FindChange(JournalValue, path))
        return Ok;
    const char *name;
    HKEY key;
    DWORD type = JournalAbsent;
    DWORD size = sizeof earlier;
    Status status = OpenValueKey(path, &key, &name);
    if (key)
        status = CloseKeyKeepingStatus(&key, OsRegQueryValueEx(key, name, nullptr, &type, earlier, &size));
    if (status != Ok && IsMissingCode()) {
        type = JournalAbsent;
        status = Ok;
    }
    if (type == JournalAbsent)
        size = 0;
    if (status == Ok)
        status = RecordChange(JournalValue, path, type, earlier, size);
    return status;
}

void CommitInstall()
{
    CommitJournal(Finish);
}

Status RollBackInstall()
{
    return RollBackJournal(Undo);
}

void CleanUpLeftovers(const char *directory)
{
    for (int i = 0; i <= RecordFileCount; ++i) {
        const char *name = i < RecordFileCount ? RecordFiles[i] : RecordFileName;
        char path[RecordPathSize];
        char side[RecordPathSize];
        int length = FormatText(path, sizeof path, "%s\\%s", directory, name);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path)
            continue;
        FileKind kind;
        SideFileName(path, TemporaryExtension, side);
        GetFileKind(side, &kind);
        if (kind == File && IsPlainFile(side))
            RunLog("Cleanup: %s %s", OsDeleteFile(side) == Ok ? "deleted" : TheErrorRecord.text, side);
        KeptName(path, side);
        GetFileKind(side, &kind);
        if (kind == File && IsPlainFile(side))
            RunLog("Cleanup: %s %s", Rename(side, path) == Ok ? "put back" : TheErrorRecord.text, side);
    }
}
