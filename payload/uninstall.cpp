// The product's uninstaller. Started by the system's program list as
//     "D\Uninstall.exe" "D\install.log"
// it checks that the record names install.log beside itself, reads and
// checks the record, and asks for confirmation. A running program's file
// cannot be deleted, so it then copies itself to a temporary file and starts
// the copy in its removing role; the copy waits until this process has
// ended, removes what the record names (only the fixed candidates of
// install/install_record.h, never anything recursively), shows the result and
// asks the system to delete the copy at the next restart.
//
// Deliberately small: plain Win32 and string code, no C run-time formatting.
#include <windows.h>

#include <cstring>

#include "payload/uninstall_command.h"
#include "shell/product.h"
#include "install/install_record.h"
#include "system/library_loading.h"

namespace {

constexpr DWORD WaitForOriginal = 60000;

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

int Show(const char *message, UINT type)
{
    return MessageBoxA(nullptr, message, UninstallCaption, type | MB_SETFOREGROUND);
}

int Refuse(const char *reason, int exitCode)
{
    Text text = {};
    Append(&text, reason);
    Append(&text, "\r\n\r\nNothing was removed.");
    Show(text.bytes, MB_ICONERROR | MB_OK);
    return exitCode;
}

// ---- The record

struct Record {
    char directory[RecordPathSize];
    char path[RecordPathSize + sizeof RecordFileName];
    InstallRecord entries;
};

// ExitRemoved when the record of `directory` is read and valid; otherwise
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
            Append(&text, Product::DisplayName);
            Append(&text, " is not installed in ");
            Append(&text, record->directory);
            Append(&text, ": there is no install record ");
            Append(&text, record->path);
            Append(&text, ". It may have been removed already.");
            return Refuse(text.bytes, ExitNotInstalled);
        }
        Append(&text, "The install record ");
        Append(&text, record->path);
        Append(&text, " cannot be opened: ");
        AppendSystemText(&text, code);
        return Refuse(text.bytes, ExitRefused);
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
        Append(&text, "The install record ");
        Append(&text, record->path);
        Append(&text, " cannot be read: ");
        AppendSystemText(&text, code);
        return Refuse(text.bytes, ExitRefused);
    }
    RecordProblem problem = ParseInstallRecord(record->directory, bytes, size, &record->entries);
    HeapFree(GetProcessHeap(), 0, bytes);
    if (problem == RecordValid)
        return ExitRemoved;
    Append(&text, "The install record ");
    Append(&text, record->path);
    Append(&text, " cannot be used: ");
    Append(&text, RecordProblemText(problem));
    Append(&text, ".");
    return Refuse(text.bytes, ExitRefused);
}

// The normalized path of a command word into `path`; false when it does not
// fit or is empty.
bool WordPath(const CommandWord &word, char *path)
{
    return word.length > 0 && NormalizePath(word.text, word.length, path);
}

// The install directory named by the record argument, into `directory`.
bool DirectoryOfRecordWord(const CommandWord &word, char *directory)
{
    char path[RecordPathSize];
    return WordPath(word, path) && RecordDirectory(path, directory);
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

// True when the file is gone (now or before).
bool RemoveFile(const char *path, Outcome *outcome)
{
    // The original uninstaller has ended, but the system may hold its image
    // a moment longer.
    for (int attempt = 0;; ++attempt) {
        if (DeleteFileA(path))
            return true;
        DWORD code = GetLastError();
        if (IsGone(code)) {
            Note(&outcome->already, path);
            return true;
        }
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20) {
            NoteLeft(outcome, path, code);
            return false;
        }
        Sleep(100);
    }
}

// What an install killed midway left (install/transaction.h): a file on
// its way in is deleted, an earlier file kept aside goes back to its name.
// Only the program's own names are touched.
void CleanUpLeftovers(const Record &record)
{
    const char *const names[] = {RecordFiles[0], RecordFiles[1], RecordFileName};
    for (const char *name : names) {
        char path[RecordPathSize + 16];
        char side[RecordPathSize + 16];
        Copy(path, record.directory, "\\");
        Copy(path + strlen(path), name, "");
        SideFileName(path, TemporaryExtension, side);
        DeleteFileA(side);
        SideFileName(path, KeptExtension, side);
        MoveFileExA(side, path, MOVEFILE_REPLACE_EXISTING);
    }
}

bool RemoveFiles(const Record &record, Outcome *outcome)
{
    for (int i = 0; i < RecordFileCount; ++i) {
        if (!(record.entries.files & (1u << i)))
            continue;
        char path[RecordPathSize + 16];
        Copy(path, record.directory, "\\");
        Copy(path + strlen(path), RecordFiles[i], "");
        if (!RemoveFile(path, outcome))
            return false;
    }
    return true;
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
        char path[RecordPathSize];
        memcpy(path, record.directory, ends[i]);
        path[ends[i]] = '\0';
        if (RemoveDirectoryA(path))
            continue;
        DWORD code = GetLastError();
        if (IsGone(code))
            continue;
        // A folder that holds what someone else put there stays, and so
        // does every folder above it.
        if (code == ERROR_DIR_NOT_EMPTY)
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

// The string value `name` of an open key into `value` (RecordPathSize * 3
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
    char named[RecordPathSize];
    return SplitCommandLine(command, words) == 2 && DirectoryOfRecordWord(words[1], named) &&
           SamePathText(named, directory);
}

void RemoveUninstallEntry(const Record &record, Outcome *outcome)
{
    char key[RecordPathSize];
    KeyOf(Product::UninstallKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::UninstallKey, static_cast<DWORD>(result));
        return;
    }
    char command[RecordPathSize * 3];
    bool ours = !ReadString(opened, "UninstallString", command, sizeof command) ||
                NamesOurRecord(command, record.directory);
    RegCloseKey(opened);
    if (!ours) {
        NoteLeftBecause(outcome, Product::UninstallKey, "it belongs to an install in another directory");
        return;
    }
    result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    if (result != ERROR_SUCCESS && !IsGone(static_cast<DWORD>(result)))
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
    char key[RecordPathSize];
    KeyOf(Product::ProductKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        return;
    }
    char stored[RecordPathSize * 3];
    char normal[RecordPathSize];
    if (ReadString(opened, "", stored, sizeof stored)) {
        // A product key that names another directory belongs to another
        // install of the product, which stays usable.
        if (NormalizePath(stored, strlen(stored), normal) && SamePathText(normal, record.directory)) {
            result = RegDeleteValueA(opened, "");
            if (result != ERROR_SUCCESS && !IsGone(static_cast<DWORD>(result)))
                NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        } else {
            NoteLeftBecause(outcome, Product::ProductKey, "it names another install directory");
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

int Report(const Outcome &outcome)
{
    Text text = {};
    Append(&text, Product::DisplayName);
    bool complete = outcome.left.length == 0;
    if (complete) {
        Append(&text, " was removed.");
    } else {
        Append(&text, " was not removed completely. These could not be removed:");
        Append(&text, outcome.left.bytes);
    }
    if (outcome.kept.length != 0) {
        Append(&text, "\r\n\r\nKept, because it holds files that were not installed with it:");
        Append(&text, outcome.kept.bytes);
    }
    if (outcome.already.length != 0) {
        Append(&text, "\r\n\r\nAlready removed before:");
        Append(&text, outcome.already.bytes);
    }
    Show(text.bytes, (complete ? MB_ICONINFORMATION : MB_ICONWARNING) | MB_OK);
    return complete ? ExitRemoved : ExitIncomplete;
}

// The temporary copy's role: /remove <handle of the original> <record>.
int RunRemover(const CommandWord *words)
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // Administrators may schedule this; the copy then goes at the restart.
    if (length > 0 && length < sizeof self)
        MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);

    unsigned long original = 0;
    if (ReadDecimal(words[2], &original)) {
        HANDLE process = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(original));
        WaitForSingleObject(process, WaitForOriginal);
        CloseHandle(process);
    }

    Record record;
    if (!DirectoryOfRecordWord(words[3], record.directory))
        return Refuse("The uninstaller was not given an install record in a plain local folder.", ExitRefused);
    CleanUpLeftovers(record);
    int loaded = LoadRecord(&record);
    if (loaded != ExitRemoved)
        return loaded;

    Outcome outcome = {};
    if (!RemoveFiles(record, &outcome)) {
        // The record and the registry entries stay, so that the uninstall
        // can be run again once the file is free.
        NoteLeftBecause(&outcome, record.path, "kept so that the uninstall can be run again");
        return Report(outcome);
    }
    if (!DeleteFileA(record.path)) {
        DWORD code = GetLastError();
        if (!IsGone(code))
            NoteLeft(&outcome, record.path, code);
    }
    RemoveRegistryEntries(record, &outcome);
    RemoveDirectories(record, &outcome);
    return Report(outcome);
}

// ---- Starting the removal

// Copies this program to a temporary file and starts the copy, which waits
// for this process to end. ExitHandedOver, or ExitNotStarted after a message.
int HandOver(const char *self, const Record &record)
{
    char folder[MAX_PATH];
    char copy[MAX_PATH];
    DWORD code = ERROR_SUCCESS;
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder || !GetTempFileNameA(folder, "Unq", 0, copy))
        code = GetLastError();
    else if (!CopyFileA(self, copy, FALSE))
        code = GetLastError();
    if (code != ERROR_SUCCESS) {
        Text text = {};
        Append(&text, "The uninstaller cannot copy itself to the temporary folder: ");
        AppendSystemText(&text, code);
        return Refuse(text.bytes, ExitNotStarted);
    }

    HANDLE original = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &original, SYNCHRONIZE, TRUE, 0);
    char number[12];
    size_t count = 0;
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(original);
    do {
        number[sizeof number - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);

    Text command = {};
    Append(&command, "\"");
    Append(&command, copy);
    Append(&command, "\" ");
    Append(&command, RemoveWord);
    Append(&command, " ");
    Append(&command, number + sizeof number - count, count);
    Append(&command, " \"");
    Append(&command, record.path);
    Append(&command, "\"");

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // The copy runs in the temporary folder, so that no current directory
    // holds the install directory open.
    if (!CreateProcessA(copy, command.bytes, nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &started)) {
        code = GetLastError();
        DeleteFileA(copy);
        Text text = {};
        Append(&text, "The uninstaller cannot start its temporary copy: ");
        AppendSystemText(&text, code);
        return Refuse(text.bytes, ExitNotStarted);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return ExitHandedOver;
}

// The role the program list starts: "D\Uninstall.exe" "D\install.log".
int RunUninstaller(const CommandWord *words, int count)
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    Record record;
    char normal[RecordPathSize];
    char *separator = nullptr;
    if (length > 0 && length < sizeof self && NormalizePath(self, length, normal))
        separator = strrchr(normal, '\\');
    if (!separator)
        return Refuse("The uninstaller cannot tell which folder it is in.", ExitRefused);
    *separator = '\0';
    memcpy(record.directory, normal, strlen(normal) + 1);
    if (!IsCleanDirectory(record.directory))
        return Refuse("The uninstaller runs from a folder that is not a plain local path, such as a network share.",
                      ExitRefused);

    char named[RecordPathSize];
    if (count != 2 || !DirectoryOfRecordWord(words[1], named) || !SamePathText(named, record.directory)) {
        Text text = {};
        Append(&text, "The uninstaller must be started with the install record of its own folder:\r\n\"");
        Append(&text, record.directory);
        Append(&text, "\\Uninstall.exe\" \"");
        Append(&text, record.directory);
        Append(&text, "\\install.log\"");
        return Refuse(text.bytes, ExitRefused);
    }

    int loaded = LoadRecord(&record);
    if (loaded != ExitRemoved)
        return loaded;

    Text question = {};
    Append(&question, "Do you want to remove ");
    Append(&question, Product::DisplayName);
    Append(&question, " from ");
    Append(&question, record.directory);
    Append(&question, "?\r\n\r\nFiles you added to that folder are kept.");
    if (Show(question.bytes, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return ExitCancelled;
    return HandOver(self, record);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictLibraryLoading();
    CommandWord words[MaxCommandWords];
    int count = SplitCommandLine(GetCommandLineA(), words);
    if (count == 4 && words[1].length == sizeof RemoveWord - 1 &&
        memcmp(words[1].text, RemoveWord, words[1].length) == 0)
        return RunRemover(words);
    return RunUninstaller(words, count);
}
