// The uninstaller's record and files: reading the install record, and
// removing the product's files and the folders the installer made, noting
// what could not go.
#include "payload/uninstaller.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/product.h"
#include "system/code_page.h"
#include "system/run_log.h"

#include "uninstaller_texts.h"

int LoadRecord(Record *record)
{
    Copy(record->path, record->directory, "\\");
    Copy(record->path + strlen(record->path), RecordFileName, "");
    HANDLE file = CreateFileA(record->path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    Text text = {};
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            AppendText(&text, TextNotInstalled, Product::DisplayName, record->directory, record->path);
            return Refuse(text.bytes, ExitNotInstalled);
        }
        Text reason = {};
        AppendSystemText(&reason, code);
        AppendText(&text, TextRecordNotOpened, record->path, reason.bytes);
        return Refuse(text.bytes, ExitFailed);
    }
    // RecordSizeLimit bytes and one more, so that a larger file shows
    // itself; on the heap, as a static buffer would take room in the file.
    constexpr DWORD capacity = RecordSizeLimit + 1;
    char *bytes = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, capacity));
    DWORD size = 0;
    DWORD code = bytes ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    while (bytes && size < capacity) {
        DWORD count = 0;
        if (!ReadFile(file, bytes + size, capacity - size, &count, nullptr)) {
            code = GetLastError();
            break;
        }
        if (count == 0)
            break;
        size += count;
    }
    CloseHandle(file);
    if (code != ERROR_SUCCESS) {
        Text reason = {};
        AppendSystemText(&reason, code);
        AppendText(&text, TextRecordNotRead, record->path, reason.bytes);
        return Refuse(text.bytes, ExitFailed);
    }
    size_t length = size;
    RecordProblem problem = RecordBadText;
    if (!IsRecordOfOurs(bytes, length) || TextToOwnCodePage(IsUtf8Record(bytes, length), bytes, &length, capacity))
        problem = ParseInstallRecord(record->directory, bytes, length, &record->entries);
    HeapFree(GetProcessHeap(), 0, bytes);
    if (problem == RecordValid)
        return ExitSuccess;
    AppendText(&text, TextRecordNotUsed, record->path, RecordProblemText(problem));
    return Refuse(text.bytes, ExitFailed);
}

bool DirectoryOfRecord(const char *text, size_t length, char *directory)
{
    char path[PathTextSize];
    return length > 0 && NormalizePath(text, length, path) && RecordDirectory(path, directory);
}

void NoteLeft(Outcome *outcome, const char *what, DWORD code)
{
    Append(&outcome->left, "\r\n");
    Append(&outcome->left, what);
    Append(&outcome->left, ": ");
    AppendSystemText(&outcome->left, code);
}

void NoteLeftBecause(Outcome *outcome, const char *what, const char *reason)
{
    Append(&outcome->left, "\r\n");
    Append(&outcome->left, what);
    Append(&outcome->left, ": ");
    Append(&outcome->left, reason);
}

void Note(Text *list, const char *what)
{
    Append(list, "\r\n");
    Append(list, what);
}

bool IsGone(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

namespace {

// True when the read-only attribute of `path` was set and is now cleared.
bool ClearReadOnly(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

} // namespace

bool MayTryAgain(DWORD code, int attempt)
{
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20)
        return false;
    Sleep(100);
    return true;
}

bool RemoveFile(const char *path, Outcome *outcome)
{
    for (int attempt = 0;; ++attempt) {
        if (DeleteFileA(path)) {
            RunLog("removed %s", path);
            return true;
        }
        DWORD code = GetLastError();
        if (IsGone(code)) {
            Note(&outcome->already, path);
            return true;
        }
        // Read-only (restored from a backup, or marked by hand), it is ours
        // all the same.
        if (code == ERROR_ACCESS_DENIED && ClearReadOnly(path))
            continue;
        if (!MayTryAgain(code, attempt)) {
            NoteLeft(outcome, path, code);
            return false;
        }
    }
}

bool RemoveProductFile(const Record &record, RecordFile file, Outcome *outcome)
{
    if (!(record.entries.files & (1u << file)))
        return true;
    char path[PathTextSize + 16];
    Copy(path, record.directory, "\\");
    Copy(path + strlen(path), RecordFiles[file], "");
    return RemoveFile(path, outcome);
}

void RemoveDirectories(const Record &record, Outcome *outcome)
{
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(record.directory, ends);
    for (int i = levels - 1; i >= 0; --i) {
        if (!record.entries.made[i])
            continue;
        char path[PathTextSize];
        memcpy(path, record.directory, ends[i]);
        path[ends[i]] = '\0';
        DWORD code = RemoveDirectoryA(path) ? ERROR_SUCCESS : GetLastError();
        // Windows refuses to remove a read-only folder (Wine keeps no such
        // attribute on a folder).
        if (code == ERROR_ACCESS_DENIED && ClearReadOnly(path))
            code = RemoveDirectoryA(path) ? ERROR_SUCCESS : GetLastError();
        if (code == ERROR_SUCCESS) {
            RunLog("removed %s", path);
            continue;
        }
        if (IsGone(code))
            continue;
        // A folder that holds what someone else put there stays, and so
        // does every folder above it. When something of ours is left in it,
        // the folder is left too.
        if (code == ERROR_DIR_NOT_EMPTY && outcome->left.length == 0)
            Note(&outcome->kept, path);
        else
            NoteLeft(outcome, path, code);
        return;
    }
}
