// The product's uninstaller. Started by the system's program list (or a
// deployment tool) as
//     "D\Uninstall.exe" "D\install.log" [/S] [/LOG=FILE]
// it checks that the record names install.log beside itself, undoes an
// install that was stopped (install/transaction.h), reads and checks the
// record, and asks for confirmation (not with /S). A running
// program's file cannot be deleted, so it then writes a copy of itself into
// a new folder that only administrators can change, holds the copy so that
// nobody can change it until it has started, and starts it in its removing
// role (/REMOVE). The copy accepts that role only from the uninstaller of
// the record's own folder; it removes what the record names (only the fixed
// candidates of install/install_record.h, never anything recursively),
// renames the running original out of the install directory (a running
// program's file can be renamed), removes the folders, and only then hands
// the result back through a pipe; this process waits for it and ends with
// it as its exit code. The copy then deletes the original's file, shows the
// result (not with /S) and asks the system to delete itself and its folder
// at the next restart.
//
// Its messages are built from plain string code, without the C run-time's
// formatting; the recovery of a stopped install is the installer's own code
// (install/transaction.h).
#include <windows.h>

#include <cstdarg>
#include <cstring>

#include "payload/private_folder.h"
#include "payload/uninstall_command.h"
#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "install/install_record.h"
#include "install/transaction.h"
#include "system/code_page.h"
#include "system/library_loading.h"
#include "system/run_log.h"
#include "system/running_lock.h"
#include "system/utf8_text.h"
#ifdef INSTALLER_FAULT_SEAM
#include "system/os_fault_seam.h"
#endif
#include "system/texts.h"

#include "uninstaller_texts.h"

namespace {

// /S: no question and no message; each message goes to the run log alone.
bool Silent;

// ---- Texts

struct Text {
    char bytes[4096];
    size_t length;
};

void Append(Text *text, const char *part, size_t length)
{
    size_t room = sizeof text->bytes - 1 - text->length;
    if (length > room)
        length = room;
    memcpy(text->bytes + text->length, part, length);
    text->length += length;
    text->bytes[text->length] = '\0';
}

void Append(Text *text, const char *part)
{
    Append(text, part, strlen(part));
}

// Appends a user text of this program, formatted; cut at the end of the
// buffer.
void AppendText(Text *text, unsigned id, ...)
{
    va_list arguments;
    va_start(arguments, id);
    FormatTextV(text->bytes + text->length, sizeof text->bytes - text->length, UserText(id), arguments);
    va_end(arguments);
    text->length += strlen(text->bytes + text->length);
}

// The system's message for `code`, its trailing line break dropped.
void AppendSystemText(Text *text, DWORD code)
{
    char message[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  message, sizeof message, nullptr);
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == ' '))
        --length;
    if (length == 0) {
        Append(text, "error ");
        char digits[12];
        size_t count = 0;
        do {
            digits[sizeof digits - 1 - count++] = static_cast<char>('0' + code % 10);
            code /= 10;
        } while (code != 0);
        Append(text, digits + sizeof digits - count, count);
        return;
    }
    Append(text, message, length);
}

void Copy(char *target, const char *left, const char *right)
{
    size_t leftLength = strlen(left);
    memcpy(target, left, leftLength);
    memcpy(target + leftLength, right, strlen(right) + 1);
}

// The answer, IDOK when silent.
int Show(const char *message, UINT type)
{
    RunLog("%s", message);
    if (Silent)
        return IDOK;
    return MessageBoxA(nullptr, message, UserText(TextCaption), type | MB_SETFOREGROUND);
}

int Refuse(const char *reason, int exitCode)
{
    Text text = {};
    Append(&text, reason);
    AppendText(&text, TextNothingRemoved);
    Show(text.bytes, MB_ICONERROR | MB_OK);
    return exitCode;
}

// ---- The record

struct Record {
    char directory[PathTextSize];
    char path[PathTextSize + sizeof RecordFileName];
    InstallRecord entries;
};

// ExitSuccess when the record of `directory` is read and valid; otherwise
// the exit code, after a message saying why.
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

// The install directory named by a record path of `length` characters,
// into `directory`.
bool DirectoryOfRecord(const char *text, size_t length, char *directory)
{
    char path[PathTextSize];
    return length > 0 && NormalizePath(text, length, path) && RecordDirectory(path, directory);
}

// ---- Removing

struct Outcome {
    Text left;    // what of ours could not be removed, and why
    Text kept;    // folders kept because they hold the user's files
    Text already; // what was gone before the removal
};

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

// True when the read-only attribute of `path` was set and is now cleared.
bool ClearReadOnly(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

// Whether to try again after a failure with `code` at attempt `attempt`
// (from 0): a file in use may be let go of in a moment (the original
// uninstaller's image just after it ends, a virus scanner's look), so that
// is tried for up to two seconds, 100 ms apart.
bool MayTryAgain(DWORD code, int attempt)
{
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20)
        return false;
    Sleep(100);
    return true;
}

// True when the file is gone (now or before).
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

// The record's file `index` of RecordFiles, when the record names it.
bool RemoveRecordFile(const Record &record, int index, Outcome *outcome)
{
    if (!(record.entries.files & (1u << index)))
        return true;
    char path[PathTextSize + 16];
    Copy(path, record.directory, "\\");
    Copy(path + strlen(path), RecordFiles[index], "");
    return RemoveFile(path, outcome);
}

// ---- The original uninstaller's file
// Written by RunRemover and MoveUninstallerOut, read by the steps after the
// hand-back.

// The removing copy's own folder, made by HandOver for it alone.
char OwnFolder[MAX_PATH];
// The original uninstaller's process, which started this copy and ends
// once it has the result.
HANDLE Original;
// Where the original's file was, and where it is now ("" when it was not
// moved).
char OriginalPath[PathTextSize + 16];
char MovedPath[PathTextSize + MAX_PATH];

// The folder just above the directories that the removal may take away:
// the deepest level of the install directory that the installer did not
// make (the install directory itself when it made none, the drive root
// when it made them all), into `folder`.
void FolderAboveRemoved(const Record &record, char *folder)
{
    size_t ends[MaxDirectoryLevels];
    int level = DirectoryLevels(record.directory, ends) - 1;
    while (level >= 0 && record.entries.made[level])
        --level;
    // "C:" when no level stays: the drive root.
    size_t length = level >= 0 ? ends[level] : 2;
    memcpy(folder, record.directory, length);
    folder[length] = '\0';
}

// Renames the running original Uninstall.exe out of the install directory,
// so that its folders can go before the result is handed back: into this
// copy's folder, or, when that is on another volume (a rename cannot cross
// volumes), to the copy's folder's name beside the folders that go. Either
// way the system deletes it at the next restart, and this copy as soon as
// the original has ended. False, with the reason in *outcome, when it
// stays.
bool MoveUninstallerOut(const Record &record, Outcome *outcome)
{
    if (!(record.entries.files & 2u))
        return true;
    Copy(OriginalPath, record.directory, "\\");
    Copy(OriginalPath + strlen(OriginalPath), RecordFiles[1], "");
    Copy(MovedPath, OwnFolder, "\\Uninstall.old");
    bool beside = false;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExA(OriginalPath, MovedPath, MOVEFILE_WRITE_THROUGH)) {
            RunLog("moved %s to %s", OriginalPath, MovedPath);
            MoveFileExA(MovedPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            return true;
        }
        DWORD code = GetLastError();
        if (code == ERROR_NOT_SAME_DEVICE && !beside) {
            FolderAboveRemoved(record, MovedPath);
            Copy(MovedPath + strlen(MovedPath), strrchr(OwnFolder, '\\'), ".old");
            beside = true;
            continue;
        }
        if (IsGone(code)) {
            MovedPath[0] = '\0';
            Note(&outcome->already, OriginalPath);
            return true;
        }
        if (!MayTryAgain(code, attempt)) {
            MovedPath[0] = '\0';
            NoteLeft(outcome, OriginalPath, code);
            return false;
        }
    }
}

// Removes the levels of the directory chain that the installer created,
// deepest first, each only when empty.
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

// The key path of a registry path "HKLM\key\value" (the text between the
// root and the last backslash) into `key`.
void KeyOf(const char *registryPath, char *key)
{
    const char *start = strchr(registryPath, '\\') + 1;
    size_t length = static_cast<size_t>(strrchr(registryPath, '\\') - start);
    memcpy(key, start, length);
    key[length] = '\0';
}

// The string value `name` of an open key into `value` (PathTextSize * 3
// bytes); false when there is none or it is not a string.
bool ReadString(HKEY key, const char *name, char *value, DWORD capacity)
{
    DWORD type = 0;
    DWORD size = capacity - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    value[size] = '\0';
    return true;
}

// Whether a stored uninstall command names the record of `directory`.
bool NamesOurRecord(const char *command, const char *directory)
{
    CommandWord words[MaxCommandWords];
    char named[PathTextSize];
    return SplitCommandLine(command, words) == 2 && DirectoryOfRecord(words[1].text, words[1].length, named) &&
           SamePathText(named, directory);
}

void RemoveUninstallEntry(const Record &record, Outcome *outcome)
{
    char key[PathTextSize];
    KeyOf(Product::UninstallKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::UninstallKey, static_cast<DWORD>(result));
        return;
    }
    char command[PathTextSize * 3];
    const char *commandName = strrchr(Product::UninstallStringPath, '\\') + 1;
    bool ours = !ReadString(opened, commandName, command, sizeof command) ||
                NamesOurRecord(command, record.directory);
    RegCloseKey(opened);
    if (!ours) {
        NoteLeftBecause(outcome, Product::UninstallKey, UserText(TextKeyOfAnotherInstall));
        return;
    }
    result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    if (result == ERROR_SUCCESS)
        RunLog("removed %s", Product::UninstallKey);
    else if (!IsGone(static_cast<DWORD>(result)))
        NoteLeft(outcome, Product::UninstallKey, static_cast<DWORD>(result));
}

// Deletes the key when it holds neither values nor subkeys.
void RemoveKeyIfEmpty(const char *key)
{
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return;
    DWORD subkeys = 1;
    DWORD values = 1;
    LONG result = RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    if (result == ERROR_SUCCESS && subkeys == 0 && values == 0)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

void RemoveProductKey(const Record &record, Outcome *outcome)
{
    char key[PathTextSize];
    KeyOf(Product::ProductKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        return;
    }
    char stored[PathTextSize * 3];
    char normal[PathTextSize];
    if (ReadString(opened, "", stored, sizeof stored)) {
        // A product key that names another directory belongs to another
        // install of the product, which stays usable.
        if (NormalizePath(stored, strlen(stored), normal) && SamePathText(normal, record.directory)) {
            result = RegDeleteValueA(opened, "");
            if (result == ERROR_SUCCESS)
                RunLog("removed %s", Product::ProductKey);
            else if (!IsGone(static_cast<DWORD>(result)))
                NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        } else {
            NoteLeftBecause(outcome, Product::ProductKey, UserText(TextKeyNamesAnotherDirectory));
        }
    }
    RegCloseKey(opened);
    RemoveKeyIfEmpty(key);
    *strrchr(key, '\\') = '\0';
    RemoveKeyIfEmpty(key);
}

void RemoveRegistryEntries(const Record &record, Outcome *outcome)
{
    if (record.entries.keys & ((1u << RecordUninstallKeys) - 1))
        RemoveUninstallEntry(record, outcome);
    if (record.entries.keys & (1u << RecordProductKey))
        RemoveProductKey(record, outcome);
}

// The exit code of an outcome.
int ResultOf(const Outcome &outcome)
{
    return outcome.left.length == 0 ? ExitSuccess : ExitFailed;
}

// What the removal did and left, into *text.
void Describe(const Outcome &outcome, Text *text)
{
    if (outcome.left.length == 0) {
        AppendText(text, TextRemoved, Product::DisplayName);
    } else {
        AppendText(text, TextNotRemoved, Product::DisplayName);
        Append(text, outcome.left.bytes);
    }
    if (outcome.kept.length != 0) {
        AppendText(text, TextKeptFolders);
        Append(text, outcome.kept.bytes);
    }
    if (outcome.already.length != 0) {
        AppendText(text, TextAlreadyGone);
        Append(text, outcome.already.bytes);
    }
}

// Hands the removal's result to the process that started this copy, which
// ends with it: through the pipe it gave as standard output.
void HandBack(int result)
{
    RunLog("result handed back: %d", result);
    HANDLE pipe = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written;
    WriteFile(pipe, &result, sizeof result, &written, nullptr);
    CloseHandle(pipe);
}

// Whether this copy was started as HandOver starts it, by the uninstaller
// of `directory`: its standard output is a pipe, the process that made the
// pipe runs `directory`\Uninstall.exe, and the running lock is held
// already (the copy inherits it). That process goes to Original.
bool StartedByTheUninstallerOf(const char *directory)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    ULONG maker = 0;
    if (GetFileType(output) != FILE_TYPE_PIPE || !GetNamedPipeServerProcessId(output, &maker) ||
        TakeRunningLock(Product::RunningLockName))
        return false;
    Original = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, maker);
    char image[MAX_PATH];
    DWORD length = sizeof image;
    char normal[PathTextSize];
    char expected[PathTextSize + 16];
    Copy(expected, directory, "\\");
    Copy(expected + strlen(expected), RecordFiles[1], "");
    return Original && QueryFullProcessImageNameA(Original, 0, image, &length) &&
           NormalizePath(image, length, normal) && SamePathText(normal, expected);
}

// Removes what the record names and the folders, the original uninstaller's
// file taken out of them first, into *outcome. When a product file cannot
// go, the record and the registry entries stay (and the original's file
// goes back in place), so that the uninstall can be run again once it is
// free.
void Remove(const Record &record, Outcome *outcome)
{
    if (!RemoveRecordFile(record, 0, outcome) || !MoveUninstallerOut(record, outcome)) {
        NoteLeftBecause(outcome, record.path, UserText(TextRecordKept));
        return;
    }
    if (!RemoveFile(record.path, outcome)) {
        if (MovedPath[0] && MoveFileExA(MovedPath, OriginalPath, 0))
            MovedPath[0] = '\0';
        return;
    }
    RemoveRegistryEntries(record, outcome);
    RemoveDirectories(record, outcome);
}

// The temporary copy's role: /REMOVE "D\install.log".
int RunRemover(const CommandOptions &options)
{
    Record record;
    DWORD length = GetModuleFileNameA(nullptr, OwnFolder, sizeof OwnFolder);
    if (length == 0 || length >= sizeof OwnFolder ||
        !DirectoryOfRecord(options.record, strlen(options.record), record.directory) ||
        !StartedByTheUninstallerOf(record.directory))
        return Refuse(UserText(TextRemoveNotOurs), ExitBadCommandLine);
    // Administrators may schedule this: the copy goes at the restart, then
    // the original's file moved here, then the folder.
    MoveFileExA(OwnFolder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    *strrchr(OwnFolder, '\\') = '\0';

    int loaded = LoadRecord(&record);
    Outcome outcome = {};
    Text message = {};
    if (loaded == ExitSuccess) {
        Remove(record, &outcome);
        Describe(outcome, &message);
        // Logged before the result is handed back, so that the log names
        // what is left by the time the uninstaller that was started ends.
        RunLog("%s", message.bytes);
    }
    HandBack(loaded == ExitSuccess ? ResultOf(outcome) : loaded);
    if (MovedPath[0]) {
        // The original ends as soon as it has the result.
        WaitForSingleObject(Original, 10000);
        Outcome later = {};
        RemoveFile(MovedPath, &later);
    }
    MoveFileExA(OwnFolder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (loaded != ExitSuccess)
        return loaded;
    if (!Silent)
        MessageBoxA(nullptr, message.bytes, UserText(TextCaption),
                    (outcome.left.length == 0 ? MB_ICONINFORMATION : MB_ICONWARNING) | MB_OK | MB_SETFOREGROUND);
    return ResultOf(outcome);
}

// ---- Starting the removal

// Makes a new folder for the temporary copy, with the private descriptor,
// in the Windows folder's Temp: every level of that path belongs to the
// system, and the users who may add their own items there may not rename
// or delete others'. Its path into `folder` (MAX_PATH bytes); the system's
// code.
DWORD MakePrivateFolder(char *folder)
{
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, MakePrivateFolderDescriptor(), FALSE};
    if (!attributes.lpSecurityDescriptor)
        return GetLastError();
    UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH - 20);
    DWORD code = length > 0 && length < MAX_PATH - 20 ? ERROR_ALREADY_EXISTS : ERROR_BUFFER_OVERFLOW;
    // A folder that exists already is never taken: whoever made it may
    // have put their own files in it, with their own rights.
    for (DWORD attempt = 0; code == ERROR_ALREADY_EXISTS && attempt < 100; ++attempt) {
        wsprintfA(folder + length, "\\Temp\\Unq%08lx", GetTickCount() ^ GetCurrentProcessId() << 16 ^ attempt);
        code = CreateDirectoryA(folder, &attributes) ? ERROR_SUCCESS : GetLastError();
    }
    LocalFree(attributes.lpSecurityDescriptor);
    return code;
}

// The `size` bytes of an open file into `bytes` (size + 1 bytes); the
// system's code, ERROR_INVALID_DATA when the file holds fewer or more.
DWORD ReadAll(HANDLE file, char *bytes, DWORD size)
{
    DWORD count = 0;
    if (!ReadFile(file, bytes, size + 1, &count, nullptr))
        return GetLastError();
    return count == size ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// Writes this program's bytes (`size` of them, in `bytes`) to the new file
// `copy`, then opens it into *held, for reading and shared for reading
// only, and checks that it holds exactly those bytes. Until *held is
// closed nobody can write, replace, rename or delete the file, and the
// check covers the moment between writing and holding. (The writing handle
// itself cannot be held on: the system refuses to start a program whose
// file is open for writing.) The system's code.
DWORD WriteCopy(const char *copy, const char *bytes, DWORD size, HANDLE *held)
{
    HANDLE file = CreateFileA(copy, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    // A short write shows in the check below.
    DWORD written = 0;
    DWORD code = WriteFile(file, bytes, size, &written, nullptr) ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (code != ERROR_SUCCESS)
        return code;
#ifdef INSTALLER_FAULT_SEAM
    WaitAtPoint("copy written", copy);
#endif
    *held = CreateFileA(copy, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*held == INVALID_HANDLE_VALUE)
        return GetLastError();
    char *check = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, size + 1));
    bool same = check && ReadAll(*held, check, size) == ERROR_SUCCESS && memcmp(check, bytes, size) == 0;
    HeapFree(GetProcessHeap(), 0, check);
#ifdef INSTALLER_FAULT_SEAM
    WaitAtPoint("copy held", copy);
#endif
    return same ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// Makes the private folder and the copy of this program in it, held open
// (WriteCopy). Its paths into `folder` and `copy`; the system's code.
DWORD MakeCopy(const char *self, char *folder, char *copy, HANDLE *held)
{
    DWORD code = MakePrivateFolder(folder);
    if (code != ERROR_SUCCESS) {
        folder[0] = '\0';
        return code;
    }
    Copy(copy, folder, "\\Uninstall.exe");
    // This program's bytes, read through a handle of its own: the file
    // stays shared for reading only while it is read.
    HANDLE file = CreateFileA(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD size = GetFileSize(file, nullptr);
    char *bytes = size == INVALID_FILE_SIZE ? nullptr : static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, size + 1));
    code = bytes ? ReadAll(file, bytes, size) : ERROR_NOT_ENOUGH_MEMORY;
    CloseHandle(file);
    if (code == ERROR_SUCCESS)
        code = WriteCopy(copy, bytes, size, held);
    HeapFree(GetProcessHeap(), 0, bytes);
    return code;
}

// Copies this program into a private folder, starts the copy and waits for
// the result it hands back. That result, or ExitFailed after a message.
int HandOver(const char *self, const Record &record, const CommandOptions &options)
{
    char folder[MAX_PATH];
    char copy[MAX_PATH];
    HANDLE held = INVALID_HANDLE_VALUE;
    DWORD code = MakeCopy(self, folder, copy, &held);
    if (code != ERROR_SUCCESS) {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        if (folder[0]) {
            DeleteFileA(copy);
            RemoveDirectoryA(folder);
        }
        Text reason = {};
        AppendSystemText(&reason, code);
        Text text = {};
        AppendText(&text, TextCopyFailed, reason.bytes);
        return Refuse(text.bytes, ExitFailed);
    }

    Text command = {};
    Append(&command, "\"");
    Append(&command, copy);
    Append(&command, "\" /REMOVE \"");
    Append(&command, record.path);
    Append(&command, Silent ? "\" /S" : "\"");
    // The copy runs in another folder: the log's path is made whole.
    char log[MAX_PATH];
    DWORD logLength = (options.given & OptionLog) ? GetFullPathNameA(options.log, sizeof log, log, nullptr) : 0;
    if (logLength > 0 && logLength < sizeof log) {
        Append(&command, " /LOG=\"");
        Append(&command, log);
        Append(&command, "\"");
    }

    // The copy inherits the pipe's writing end as its standard output, and
    // the running lock, which it holds on until it ends.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreatePipe(&reader, &writer, &inherited, 0))
        code = GetLastError();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer;
    // The copy runs in the temporary folder, so that no current directory
    // holds the install directory open.
    if (code == ERROR_SUCCESS &&
        !CreateProcessA(copy, command.bytes, nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &started))
        code = GetLastError();
    if (writer)
        CloseHandle(writer);
    // Started, the copy's file is the running program's, which nobody can
    // write or delete.
    CloseHandle(held);
    if (code != ERROR_SUCCESS) {
        DeleteFileA(copy);
        RemoveDirectoryA(folder);
        Text reason = {};
        AppendSystemText(&reason, code);
        Text text = {};
        AppendText(&text, TextStartFailed, reason.bytes);
        return Refuse(text.bytes, ExitFailed);
    }
    CloseHandle(started.hThread);
    // Nothing comes back when the copy ends without handing a result.
    int result = ExitFailed;
    DWORD count = 0;
    if (!ReadFile(reader, &result, sizeof result, &count, nullptr) || count != sizeof result)
        result = ExitFailed;
    CloseHandle(reader);
    CloseHandle(started.hProcess);
    return result;
}

// The role the program list starts: "D\Uninstall.exe" "D\install.log".
int RunUninstaller(const CommandOptions &options)
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    Record record;
    char normal[PathTextSize];
    char *separator = nullptr;
    if (length > 0 && length < sizeof self && NormalizePath(self, length, normal))
        separator = strrchr(normal, '\\');
    if (!separator)
        return Refuse(UserText(TextNoFolder), ExitFailed);
    char running[PathTextSize];
    memcpy(running, normal, sizeof running);
    *separator = '\0';
    memcpy(record.directory, normal, strlen(normal) + 1);
    if (!IsCleanDirectory(record.directory))
        return Refuse(UserText(TextNotLocal), ExitFailed);

    char named[PathTextSize];
    if (!DirectoryOfRecord(options.record, strlen(options.record), named) ||
        !SamePathText(named, record.directory)) {
        Text text = {};
        AppendText(&text, TextWrongRecord, record.directory, record.directory);
        return Refuse(text.bytes, ExitBadCommandLine);
    }
    if (!TakeRunningLock(Product::RunningLockName)) {
        Show(UserText(TextAlreadyRunning), MB_ICONWARNING | MB_OK);
        return ExitAlreadyRunning;
    }
    // What a stopped install changed is undone, and what a finished one left
    // beside its files deleted, before the record is read: the record is then
    // the one of the install the machine holds.
    if (RecoverStoppedRun(running) != Ok) {
        Text text = {};
        AppendText(&text, TextStoppedNotUndone, Product::DisplayName, TheErrorReport.text);
        return Refuse(text.bytes, ExitFailed);
    }
    CleanUpLeftovers(record.directory);

    int loaded = LoadRecord(&record);
    if (loaded != ExitSuccess)
        return loaded;

    if (!Silent) {
        Text question = {};
        AppendText(&question, TextQuestion, Product::DisplayName, record.directory);
        if (Show(question.bytes, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return ExitCancelled;
    }
    return HandOver(self, record, options);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictLibraryLoading();
    TextIsUtf8 = GetACP() == CP_UTF8;
    const char *line = GetCommandLineA();
    CommandOptions options;
    bool valid =
        ParseCommandLine(SkipProgramName(line), OptionSilent | OptionLog | OptionRecord | OptionRemove, &options);
    Silent = options.given & OptionSilent;
    if (options.given & OptionLog)
        OpenRunLog(options.log);
    RunLog("uninstaller %s: %s", Product::DisplayVersion, line);
    int result;
    if (!valid)
        result = Refuse(UserText(TextUsage), ExitBadCommandLine);
    else if (options.given & OptionRemove)
        result = RunRemover(options);
    else
        result = RunUninstaller(options);
    RunLog("exit code %d", result);
    return result;
}
