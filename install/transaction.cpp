#include "install/transaction.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "base/product.h"
#include "install/install_record.h"
#include "install/journal.h"
#include "install/journal_file.h"
#include "system/code_page.h"
#include "system/files.h"
#include "system/os.h"
#include "system/registry.h"
#include "system/run_log.h"
#include "system/utf8_text.h"

// The key is opened under its parent, which deletes it.
Status RemoveEmptyKey(const char *key)
{
    const char *name;
    HKEY parent;
    Status status = OpenValueKey(key, &parent, &name);
    if (parent) {
        HKEY opened = nullptr;
        DWORD subkeys = 1;
        DWORD values = 1;
        status = OsRegOpenKeyEx(parent, name, 0, KEY_ALL_ACCESS, &opened);
        if (status == Ok)
            status = CloseKeyKeepingStatus(&opened, OsRegQueryInfoKey(opened, &subkeys, &values));
        if (status == Ok && subkeys == 0 && values == 0)
            status = OsRegDeleteKey(parent, name);
        status = CloseKeyKeepingStatus(&parent, status);
    }
    return status;
}

namespace {

// A rollback step that fails is tried this many times, this far apart: a
// file that another program holds open is often let go within seconds.
constexpr int UndoAttempts = 30;
constexpr DWORD UndoPause = 100;

// The program file of the uninstaller that recovers a stopped run, null in
// the installer: a running program's file can be neither deleted nor
// replaced, so the removal that follows the recovery takes it.
const char *RunningFile;

bool IsMissingCode()
{
    int32_t code = TheErrorReport.code;
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
}

// Where the earlier file of `path` is kept aside.
void KeptName(const char *path, char *kept)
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
    char kept[PathTextSize];
    KeptName(entry->path, kept);
    bool running = RunningFile && SamePathText(entry->path, RunningFile);
    if (running)
        return entry->type == JournalCreated ? Ok : OsDeleteFile(kept);
    if (entry->type == JournalCreated)
        return OsDeleteFile(entry->path);
    // Stopped after the earlier file got its second name, before the new
    // file replaced it: the real name holds the earlier file still. Renaming
    // one name of a file over another changes nothing under Wine.
    if (IsSameFile(kept, entry->path))
        return OsDeleteFile(kept);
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
        status = RemoveEmptyKey(entry->path);
    else
        status = UndoValue(entry);
    if (status != Ok && (IsMissingCode() || TheErrorReport.code == ERROR_DIR_NOT_EMPTY) &&
        (entry->kind != JournalValue || entry->type == JournalAbsent))
        return Ok;
    return status;
}

Status Undo(const JournalEntry *entry)
{
    Status status;
    for (int attempt = UndoAttempts; (status = UndoOnce(entry)) != Ok && --attempt > 0;)
        Sleep(UndoPause);
    RunLog("Rollback: %s %s", status == Ok ? "undone" : TheErrorReport.text, entry->path);
    return status;
}

void Finish(const JournalEntry *entry)
{
    if (entry->kind != JournalFile || entry->type != JournalReplaced)
        return;
    char kept[PathTextSize];
    KeptName(entry->path, kept);
    // A read-only earlier file cannot be deleted as it is.
    OsSetFileAttributes(kept, FILE_ATTRIBUTE_NORMAL);
    OsDeleteFile(kept);
}

} // namespace

// Keeps the earlier file at `path` as `kept` while it stays at its name too:
// by a second name of the same file (a hard link), or by a copy where the
// volume makes no links (FAT, a network drive), where the file is read-only
// (a rename refuses to replace a read-only file, and the attribute belongs
// to both names), and for the uninstaller: its recovery runs from the real
// name, and a second name of a running program cannot be deleted. The copy
// keeps the bytes, attributes and time written, and is flushed as a file on
// its way in is: writing it needs the attribute off for a moment.
static Status KeepEarlierFile(const char *path, const char *kept, DWORD attributes)
{
    // Nothing is kept of a file held open without delete sharing: it could
    // not be replaced, nor its second name deleted by a rollback.
    HANDLE held;
    Status status = OsCreateFile(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr, &held);
    if (status == Ok)
        status = CloseFile(held, Ok);
    if (status != Ok)
        return status;
    const char *name = strrchr(path, '\\');
    bool program = name && SameAsciiText(name + 1, Product::UninstallerEntry);
    if (!program && !(attributes & FILE_ATTRIBUTE_READONLY) && OsCreateHardLink(kept, path) == Ok)
        return Ok;
    HANDLE copy = nullptr;
    status = OsCopyFile(path, kept, TRUE);
    if (status == Ok)
        status = OsSetFileAttributes(kept, FILE_ATTRIBUTE_NORMAL);
    if (status == Ok)
        status = OpenFile(kept, 'u', &copy);
    if (status == Ok)
        status = CloseFile(copy, OsFlushFileBuffers(copy));
    if (status == Ok)
        status = OsSetFileAttributes(kept, attributes);
    return status;
}

// The earlier file is kept unless this run created the file or holds it
// aside already: a retry must never replace the earliest kept copy. The new
// file then replaces it in one rename, so that the real name holds the
// earlier file or the new one at every moment.
static Status Place(const char *temporary, const char *path)
{
    char kept[PathTextSize];
    KeptName(path, kept);
    const JournalEntry *entry = FindChange(JournalFile, path);
    FileKind kind;
    FileKind keptKind;
    GetFileKind(path, &kind);
    GetFileKind(kept, &keptKind);
    bool keep = kind == File && (!entry || (entry->type == JournalReplaced && keptKind == Missing));
    // A folder in the way is no file of ours: the rename fails on it.
    Status status = kind == Directory ? Ok : JournalChange(JournalFile, path, keep ? JournalReplaced : JournalCreated,
                                                          nullptr, 0);
    DWORD attributes = 0;
    OsGetFileAttributes(path, &attributes);
    if (status == Ok && keep)
        status = KeepEarlierFile(path, kept, attributes);
    if (status == Ok && kind == File && (attributes & FILE_ATTRIBUTE_READONLY))
        status = OsSetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (status == Ok)
        status = Rename(temporary, path);
    return status;
}

Status NameRealFile(Status status, const char *temporary, const char *path)
{
    char *named = status != Ok ? strstr(TheErrorReport.text, temporary) : nullptr;
    if (named)
        memcpy(named, path, strlen(path));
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

Status JournalNewKeys(const char *path)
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
            status = JournalChange(JournalKey, keyText, 0, nullptr, 0);
        if (end)
            *end = '\\';
    }
    return status;
}

Status JournalEarlierValue(const char *path)
{
    // Room for any value the install would overwrite, as far as the
    // journal's line holds it; a larger one fails the action
    // (ERROR_MORE_DATA) before anything is changed. Zero-filled memory takes
    // no room in the program file.
    static uint8_t earlier[JournalValueLimit];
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
        status = JournalChange(JournalValue, path, type, earlier, size);
    return status;
}

// ---- The journal's file

// The journal lives in the program-files folder, which only administrators
// may change: the value under which the system keeps that folder's path,
// read the same way by both programs, whatever install directory a run is
// given.
static char ProgramFilesValue[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";

// The open journal file of this run; null when there is none.
static HANDLE JournalHandle;

static Status GetJournalPath(char *path)
{
    char folder[PathTextSize];
    DWORD size = sizeof folder;
    Status status = ReadRegistryValue(ProgramFilesValue, folder, &size);
    if (status == Ok && (size == 0 || FormatText(path, PathTextSize, "%s\\%s", folder, JournalFileName) < 0))
        status = ReportOwnError("The program-files folder is not known, so the install cannot be journalled.");
    return status;
}

// Written whole and flushed: when this returns Ok the line is on the disk.
static Status WriteJournalText(const char *text, size_t length)
{
    Status status = WriteAll(JournalHandle, text, static_cast<uint32_t>(length));
    if (status == Ok)
        status = OsFlushFileBuffers(JournalHandle);
    return status;
}

static Status WriteJournalEntry(const JournalEntry *entry)
{
    // Static: a journal line is too large for the frame.
    static char line[JournalLineSize];
    size_t length = FormatJournalLine(entry->kind, entry->path, entry->type, entry->data, entry->size, line);
    if (length == 0)
        return ReportOwnError("The change of %s is too large for the journal.", entry->path);
    return WriteJournalText(line, length);
}

// Closes the journal's file, and deletes it when the run is over: committed
// or wholly undone.
static void EndJournalFile(bool over)
{
    JournalWriter = nullptr;
    if (!JournalHandle)
        return;
    CloseFile(JournalHandle, Ok);
    JournalHandle = nullptr;
    char path[PathTextSize];
    if (over && GetJournalPath(path) == Ok)
        OsDeleteFile(path);
}

// The record of what a recovery in the running uninstaller left of a first
// install: its own file, and the directories the run made, for the removal.
// Out of line: its paths and its caller's would not fit one frame.
static __attribute__((noinline)) Status WriteLeftoverRecord(const char *directory, const bool *made)
{
    char *text = static_cast<char *>(malloc(RecordSizeLimit));
    if (!text)
        return ReportOwnError("There is not enough memory to write the install record.");
    constexpr int room = RecordSizeLimit;
    char path[PathTextSize];
    char temporary[PathTextSize];
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(directory, ends);
    int length = FormatText(text, room, "%s\r\n", OwnRecordHeader());
    for (int i = 0; i < levels; ++i)
        if (made[i])
            length += FormatText(text + length, room - length, "%s%.*s\r\n", RecordPrefixes[RecordMadeLine],
                                 static_cast<int>(ends[i]), directory);
    length += FormatText(text + length, room - length, "%s%s\r\n%s%s\r\n%s\r\n", RecordPrefixes[RecordDirLine],
                         directory, RecordPrefixes[RecordFileLine], RunningFile, RecordEnd);
    FormatText(path, sizeof path, "%s\\%s", directory, RecordFileName);
    SideFileName(path, TemporaryExtension, temporary);
    HANDLE file;
    Status status = OpenFile(temporary, 'w', &file);
    if (status == Ok) {
        status = WriteAll(file, text, static_cast<uint32_t>(length));
        if (status == Ok)
            status = OsFlushFileBuffers(file);
        status = CloseFile(file, status);
    }
    free(text);
    if (status == Ok)
        status = Rename(temporary, path);
    RunLog("Recovery: %s %s", status == Ok ? "left for the removal:" : TheErrorReport.text, RunningFile);
    return status;
}

// Deletes the product's side files of `extension` in `directory`.
// Out of line: its paths and its caller's would not fit one frame.
static __attribute__((noinline)) void DeleteSideFiles(const char *directory, const char *extension)
{
    for (int i = 0; i <= RecordFileCount; ++i) {
        const char *name = i < RecordFileCount ? RecordFiles[i] : RecordFileName;
        char path[PathTextSize];
        char side[PathTextSize];
        int length = FormatText(path, sizeof path, "%s\\%s", directory, name);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path)
            continue;
        FileKind kind;
        SideFileName(path, extension, side);
        GetFileKind(side, &kind);
        if (kind == File && IsPlainFile(side)) {
            // A read-only kept copy cannot be deleted as it is.
            OsSetFileAttributes(side, FILE_ATTRIBUTE_NORMAL);
            RunLog("Cleanup: %s %s", OsDeleteFile(side) == Ok ? "deleted" : TheErrorReport.text, side);
        }
    }
}

// Rolls back the loaded journal of `directory`.
// Out of line: its paths and its caller's would not fit one frame.
static __attribute__((noinline)) Status RollBackStoppedRun(const char *directory)
{
    bool made[MaxDirectoryLevels] = {};
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(directory, ends);
    for (int i = 0; i < levels; ++i) {
        char level[PathTextSize];
        memcpy(level, directory, ends[i]);
        level[ends[i]] = '\0';
        made[i] = FindChange(JournalDirectory, level) != nullptr;
    }
    const JournalEntry *running = RunningFile ? FindChange(JournalFile, RunningFile) : nullptr;
    bool leftover = running && running->type == JournalCreated;
    // What a file on its way in left: never a change of its own.
    DeleteSideFiles(directory, TemporaryExtension);
    Status status = RollBackJournal(Undo);
    char record[PathTextSize];
    FileKind kind = File;
    if (leftover && FormatText(record, sizeof record, "%s\\%s", directory, RecordFileName) > 0)
        GetFileKind(record, &kind);
    if (status == Ok && kind != File)
        status = WriteLeftoverRecord(directory, made);
    return status;
}

Status RecoverStoppedRun(const char *running)
{
    char path[PathTextSize];
    HANDLE file;
    // Without the folder's path the installer can write no journal either.
    if (GetJournalPath(path) != Ok)
        return Ok;
    Status status = OpenFile(path, 'r', &file);
    if (status != Ok)
        return IsMissingCode() ? Ok : status;
    // One byte more than the limit, so that a larger file shows itself; on
    // the heap, as a static buffer would take room in the file.
    char *text = static_cast<char *>(malloc(JournalSizeLimit + 1));
    DWORD size = 0;
    if (!text)
        status = ReportOwnError("There is not enough memory to read the journal %s.", path);
    while (status == Ok && size <= JournalSizeLimit) {
        DWORD count = 0;
        status = OsReadFile(file, text + size, static_cast<DWORD>(JournalSizeLimit + 1 - size), &count, nullptr);
        if (count == 0)
            break;
        size += count;
    }
    status = CloseFile(file, status);
    char directory[PathTextSize];
    int line = 0;
    JournalProblem problem = JournalValid;
    size_t length = size;
    if (status == Ok && !TextToOwnCodePage(IsUtf8Journal(text, size), text, &length, JournalSizeLimit + 1))
        problem = JournalBadText;
    else if (status == Ok)
        problem = LoadJournal(text, length, directory, &line);
    free(text);
    if (status == Ok && problem != JournalValid)
        status = ReportOwnError("The journal %s of an install that was stopped cannot be used (line %d: %s), so "
                                "that install cannot be undone. Nothing was changed. Delete the file, then run "
                                "this program again.",
                                path, line, JournalProblemText(problem));
    if (status == Ok) {
        RunLog("Recovery: undoing the install into %s that was stopped", directory[0] ? directory : "(none)");
        RunningFile = running;
        if (directory[0])
            status = RollBackStoppedRun(directory);
        RunningFile = nullptr;
    }
    if (status == Ok)
        status = OsDeleteFile(path);
    RunLog("Recovery: %s", ResultText(status));
    return status;
}

Status StartInstall(const char *directory)
{
    char normal[PathTextSize];
    if (!NormalizePath(directory, strlen(directory), normal) || !IsCleanDirectory(normal))
        return ReportOwnError("The install directory %s is not a plain local path, so the install cannot be "
                              "journalled.",
                              directory);
    // A retry after a failure that changed nothing finds this run's own
    // journal open: it holds no change, so it goes. A run whose own
    // rollback failed left its journal: it is undone first.
    EndJournalFile(true);
    Status status = RecoverStoppedRun(nullptr);
    if (status == Ok)
        CleanUpLeftovers(normal);
    char path[PathTextSize];
    if (status == Ok)
        status = GetJournalPath(path);
    if (status == Ok)
        status = OpenFile(path, 'w', &JournalHandle);
    if (status == Ok) {
        // Static: a journal line is too large for the frame.
        static char text[JournalLineSize];
        status = WriteJournalText(text, FormatJournalStart(normal, text));
    }
    if (status == Ok)
        JournalWriter = WriteJournalEntry;
    else
        EndJournalFile(true);
    return status;
}

void CommitInstall()
{
    // The journal's deletion is the commit: a stop after it leaves only
    // kept copies, which the next run deletes.
    EndJournalFile(true);
    CommitJournal(Finish);
}

Status RollBackInstall()
{
    Status status = RollBackJournal(Undo);
    // A rollback that failed leaves the journal: the next run undoes it.
    EndJournalFile(status == Ok);
    return status;
}

void CleanUpLeftovers(const char *directory)
{
    // Without a journal (or after it was undone) a side file is what a
    // finished run left: a file that was on its way in, or an earlier file
    // whose run committed.
    DeleteSideFiles(directory, TemporaryExtension);
    DeleteSideFiles(directory, KeptExtension);
}
