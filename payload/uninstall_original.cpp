// The role the program list starts: checks the command line against the
// folder it runs from, undoes a stopped install, reads the record, asks
// for confirmation, then copies itself into a private folder, starts the
// copy in its removing role and hands over to it: it waits for the result
// the copy hands back and ends with it.
#include "payload/uninstaller.h"

#include <cstring>

#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "install/transaction.h"
#include "payload/private_folder.h"
#include "system/running_lock.h"
#include "system/texts.h"
#ifdef INSTALLER_FAULT_SEAM
#include "system/os_fault_seam.h"
#endif

#include "uninstaller_texts.h"

namespace {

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

} // namespace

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
