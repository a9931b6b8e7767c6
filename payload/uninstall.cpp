// The product's uninstaller. Started by the system's program list (or a
// deployment tool) as
//     "D\Uninstall.exe" "D\install.log" [/S] [/LOG=FILE]
// it checks that the record names install.log beside itself, undoes an
// install that was stopped (install/transaction.h), reads and checks the
// record, and asks for confirmation (not with /S). A running
// program's file cannot be deleted, so it then copies itself to a temporary
// file and starts the copy in its removing role (/REMOVE), which removes
// what the record names (only the fixed candidates of
// install/install_record.h, never anything recursively) and hands the result
// back through a pipe; this process waits for it and ends with it as its
// exit code. The copy then removes this program's file and the folders
// that held it, shows the result (not with /S) and asks the system to
// delete the copy at the next restart.
//
// Deliberately small: plain Win32 and string code, no C run-time formatting.
#include <windows.h>

#include <cstring>

#include "payload/uninstall_command.h"
#include "shell/command_line.h"
#include "shell/exit_codes.h"
#include "shell/product.h"
#include "install/install_record.h"
#include "install/transaction.h"
#include "system/library_loading.h"
#include "system/run_log.h"
#include "system/running_lock.h"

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
        Append(&text, "The install record ");
        Append(&text, record->path);
        Append(&text, " cannot be read: ");
        AppendSystemText(&text, code);
        return Refuse(text.bytes, ExitFailed);
    }
    RecordProblem problem = ParseInstallRecord(record->directory, bytes, size, &record->entries);
    HeapFree(GetProcessHeap(), 0, bytes);
    if (problem == RecordValid)
        return ExitSuccess;
    Append(&text, "The install record ");
    Append(&text, record->path);
    Append(&text, " cannot be used: ");
    Append(&text, RecordProblemText(problem));
    Append(&text, ".");
    return Refuse(text.bytes, ExitFailed);
}

// The install directory named by a record path of `length` characters,
// into `directory`.
bool DirectoryOfRecord(const char *text, size_t length, char *directory)
{
    char path[RecordPathSize];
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

// True when the file is gone (now or before).
bool RemoveFile(const char *path, Outcome *outcome)
{
    // The original uninstaller has ended, but the system may hold its image
    // a moment longer.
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
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20) {
            NoteLeft(outcome, path, code);
            return false;
        }
        Sleep(100);
    }
}

// The record's file `index` of RecordFiles, when the record names it.
bool RemoveRecordFile(const Record &record, int index, Outcome *outcome)
{
    if (!(record.entries.files & (1u << index)))
        return true;
    char path[RecordPathSize + 16];
    Copy(path, record.directory, "\\");
    Copy(path + strlen(path), RecordFiles[index], "");
    return RemoveFile(path, outcome);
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
        if (RemoveDirectoryA(path)) {
            RunLog("removed %s", path);
            continue;
        }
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
    return SplitCommandLine(command, words) == 2 && DirectoryOfRecord(words[1].text, words[1].length, named) &&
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
            if (result == ERROR_SUCCESS)
                RunLog("removed %s", Product::ProductKey);
            else if (!IsGone(static_cast<DWORD>(result)))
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

// The exit code of an outcome.
int ResultOf(const Outcome &outcome)
{
    return outcome.left.length == 0 ? ExitSuccess : ExitFailed;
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
    return ResultOf(outcome);
}

// Hands the removal's result to the process that started this copy, which
// ends with it: through the pipe it gave as standard output.
void HandBack(int result)
{
    RunLog("result handed back: %d", result);
    HANDLE pipe = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written;
    if (pipe && pipe != INVALID_HANDLE_VALUE) {
        WriteFile(pipe, &result, sizeof result, &written, nullptr);
        CloseHandle(pipe);
    }
}

// The temporary copy's role: /REMOVE "D\install.log".
int RunRemover(const CommandOptions &options)
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // Administrators may schedule this; the copy then goes at the restart.
    if (length > 0 && length < sizeof self)
        MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);

    Record record;
    int result = ExitFailed;
    if (!DirectoryOfRecord(options.record, strlen(options.record), record.directory)) {
        result = Refuse("The uninstaller was not given an install record in a plain local folder.", ExitFailed);
    } else {
        result = LoadRecord(&record);
    }
    if (result != ExitSuccess) {
        HandBack(result);
        return result;
    }

    Outcome outcome = {};
    // The dictionary first: when it cannot go, the record and the registry
    // entries stay, so that the uninstall can be run again once it is free.
    if (!RemoveRecordFile(record, 0, &outcome)) {
        NoteLeftBecause(&outcome, record.path, "kept so that the uninstall can be run again");
        HandBack(ResultOf(outcome));
        return Report(outcome);
    }
    if (DeleteFileA(record.path)) {
        RunLog("removed %s", record.path);
    } else {
        DWORD code = GetLastError();
        if (!IsGone(code))
            NoteLeft(&outcome, record.path, code);
    }
    RemoveRegistryEntries(record, &outcome);
    HandBack(ResultOf(outcome));
    // The original uninstaller ends now; its file goes once the system has
    // let go of it (RemoveFile waits up to two seconds), then its folders.
    RemoveRecordFile(record, 1, &outcome);
    RemoveDirectories(record, &outcome);
    return Report(outcome);
}

// ---- Starting the removal

// Copies this program to a temporary file, starts the copy and waits for
// the result it hands back. That result, or ExitFailed after a message.
int HandOver(const char *self, const Record &record, const CommandOptions &options)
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
    if (code != ERROR_SUCCESS) {
        DeleteFileA(copy);
        Text text = {};
        Append(&text, "The uninstaller cannot start its temporary copy: ");
        AppendSystemText(&text, code);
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
    char normal[RecordPathSize];
    char *separator = nullptr;
    if (length > 0 && length < sizeof self && NormalizePath(self, length, normal))
        separator = strrchr(normal, '\\');
    if (!separator)
        return Refuse("The uninstaller cannot tell which folder it is in.", ExitFailed);
    char running[RecordPathSize];
    memcpy(running, normal, sizeof running);
    *separator = '\0';
    memcpy(record.directory, normal, strlen(normal) + 1);
    if (!IsCleanDirectory(record.directory))
        return Refuse("The uninstaller runs from a folder that is not a plain local path, such as a network share.",
                      ExitFailed);

    char named[RecordPathSize];
    if (!DirectoryOfRecord(options.record, strlen(options.record), named) ||
        !SamePathText(named, record.directory)) {
        Text text = {};
        Append(&text, "The uninstaller must be started with the install record of its own folder:\r\n\"");
        Append(&text, record.directory);
        Append(&text, "\\Uninstall.exe\" \"");
        Append(&text, record.directory);
        Append(&text, "\\install.log\" [/S] [/LOG=FILE]");
        return Refuse(text.bytes, ExitBadCommandLine);
    }
    if (!TakeRunningLock(Product::RunningLockName)) {
        Show(Product::AlreadyRunningText, MB_ICONWARNING | MB_OK);
        return ExitAlreadyRunning;
    }
    // What a stopped install changed is undone, and what a finished one left
    // beside its files deleted, before the record is read: the record is then
    // the one of the install the machine holds.
    if (RecoverStoppedRun(running) != Ok) {
        Text text = {};
        Append(&text, "An install of ");
        Append(&text, Product::DisplayName);
        Append(&text, " that was stopped could not be undone:\r\n");
        Append(&text, TheErrorRecord.text);
        return Refuse(text.bytes, ExitFailed);
    }
    CleanUpLeftovers(record.directory);

    int loaded = LoadRecord(&record);
    if (loaded != ExitSuccess)
        return loaded;

    if (!Silent) {
        Text question = {};
        Append(&question, "Do you want to remove ");
        Append(&question, Product::DisplayName);
        Append(&question, " from ");
        Append(&question, record.directory);
        Append(&question, "?\r\n\r\nFiles you added to that folder are kept.");
        if (Show(question.bytes, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return ExitCancelled;
    }
    return HandOver(self, record, options);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictLibraryLoading();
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
        result = Refuse("The command line is not valid. The uninstaller takes the install record, /S and /LOG=FILE.",
                        ExitBadCommandLine);
    else if (options.given & OptionRemove)
        result = RunRemover(options);
    else
        result = RunUninstaller(options);
    RunLog("exit code %d", result);
    return result;
}
