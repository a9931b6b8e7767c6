// The temporary copy's role (/REMOVE): it accepts the role only from the
// uninstaller of the record's own folder, removes what the record names,
// renames the running original out of the install directory, removes the
// folders, and only then hands the result back through the pipe it was
// given. Then it waits for the original to end, deletes its file, shows
// the result and has the system delete the copy at the next restart.
#include "payload/uninstaller.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/product.h"
#include "system/run_log.h"
#include "system/running_lock.h"
#include "system/texts.h"

#include "uninstaller_texts.h"

namespace {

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
    if (!(record.entries.files & (1u << UninstallerFile)))
        return true;
    Copy(OriginalPath, record.directory, "\\");
    Copy(OriginalPath + strlen(OriginalPath), RecordFiles[UninstallerFile], "");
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
    Copy(expected + strlen(expected), RecordFiles[UninstallerFile], "");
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
    if (!RemoveProductFile(record, DictionaryFile, outcome) || !MoveUninstallerOut(record, outcome)) {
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

} // namespace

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
