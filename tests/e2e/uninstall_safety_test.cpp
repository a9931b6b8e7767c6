// The removal's safety, end to end, with the uninstaller as the real
// installer installs it: files that are read-only or in use, an install
// directory on another volume than the temporary copy, the removing step
// started by anyone but the uninstaller, and the temporary copy between its
// writing and its start (the test copy of the uninstaller with the fault
// seam's wait, INSTALLER_FAULT_WAIT, put in place of the installed one).
//
// Wine keeps no permissions on files and folders, so what the private
// folder's descriptor forbids on Windows is not shown here: the descriptor
// itself is checked by private_folder_test.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdlib>
#include <cstring>

#include "install/install_record.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "tests/unix_links.h"

namespace {

constexpr char WaitVariable[] = "INSTALLER_FAULT_WAIT";
constexpr char WaitMarker[] = "C:\\uninstaller waits";
constexpr char RemovalLog[] = "C:\\removal.log";
constexpr char PendingRenames[] =
    "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\PendingFileRenameOperations";

std::string CodeText(DWORD code)
{
    return std::to_string(code) + " (" + SystemText(code) + ")";
}

// The system's text for `code` as the uninstaller quotes it: without its
// line end.
std::string Reason(DWORD code)
{
    std::string text = SystemText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Starts a command line as a deployment tool does; `output`, when given,
// becomes its standard output.
bool Launch(const std::string &line, Installer *process, HANDLE output = nullptr)
{
    std::string command = line;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
    }
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, output != nullptr, 0, nullptr, nullptr, &startup,
                        &started)) {
        ADD_FAILURE() << "cannot start " << line << ": error " << GetLastError();
        return false;
    }
    CloseHandle(started.hThread);
    *process = {started.hProcess, started.dwProcessId, started.dwThreadId};
    return true;
}

std::string UninstallerFaultsPath()
{
    std::string path = std::string("Z:") + UNINSTALLER_FAULTS_UNIX_PATH;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

class UninstallSafetyTest : public FlowTest {
protected:
    void TearDown() override
    {
        KillInstaller(&uninstaller);
        SetEnvironmentVariableA(WaitVariable, nullptr);
        DeleteFileA(WaitMarker);
        FlowTest::TearDown();
    }

    void SilentInstall(const std::string &arguments = "")
    {
        Installer run = {};
        ASSERT_TRUE(Launch("\"" + FlowInstallerPath() + "\" /S" + arguments, &run));
        DWORD exitCode = 99;
        ASSERT_TRUE(WaitForExit(&run, &exitCode));
        ASSERT_EQ(exitCode, 0u) << CodeText(exitCode);
    }

    // The stored quiet uninstall command, with `extra` after it, to its end.
    DWORD Uninstall(const std::string &extra = "")
    {
        StartUninstall(extra);
        DWORD exitCode = 99;
        EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
        return exitCode;
    }

    void StartUninstall(const std::string &extra)
    {
        RegistryValue stored = ReadRegistryPath(Product::QuietUninstallStringPath);
        ASSERT_EQ(stored.result, ERROR_SUCCESS);
        DeleteFileA(RemovalLog);
        ASSERT_TRUE(Launch(stored.bytes.c_str() + extra, &uninstaller));
    }

    // Nothing of the product, as soon as the uninstaller has ended.
    void ExpectNothingLeft()
    {
        EXPECT_FALSE(Exists(directory)) << directory;
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
    }

    std::string Log()
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(RemovalLog, &text));
        return text;
    }

    // Starts the quiet uninstall with the test copy of the uninstaller in
    // place of the installed one, waiting at `point`; the temporary copy's
    // path, once it waits there.
    std::string StartAndWaitAt(const char *point)
    {
        const std::string installed = directory + "\\" + Product::UninstallerEntry;
        EXPECT_TRUE(CopyFileA(UninstallerFaultsPath().c_str(), installed.c_str(), FALSE)) << GetLastError();
        SetEnvironmentVariableA(WaitVariable, (std::string(point) + "|" + WaitMarker).c_str());
        StartUninstall(std::string(" /LOG=") + RemovalLog);
        std::string copy;
        for (int i = 0; i < 400 && copy.empty(); ++i) {
            Sleep(25);
            if (Exists(WaitMarker))
                ReadWholeFile(WaitMarker, &copy);
        }
        EXPECT_FALSE(copy.empty()) << "the uninstaller did not stop at " << point;
        return copy;
    }

    std::string directory = DefaultInstallDirectory();
    Installer uninstaller = {};
};

} // namespace

TEST_F(UninstallSafetyTest, ReadOnlyFilesAreRemovedAndNothingIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall());
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName})
        ASSERT_TRUE(SetFileAttributesA((directory + "\\" + name).c_str(), FILE_ATTRIBUTE_READONLY)) << name;
    DWORD exitCode = Uninstall();
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingLeft();
}

// Each of the product's files held open past the retries, shared for
// reading only: the uninstaller still starts and reads its record, but the
// file can be neither deleted nor renamed.
TEST_F(UninstallSafetyTest, FileInUseEndsWith1603IsNamedInTheLogAndTheUninstallCanBeRunAgain)
{
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(SilentInstall());
        const std::string path = directory + "\\" + name;
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        DWORD exitCode = Uninstall(std::string(" /LOG=") + RemovalLog);
        CloseHandle(held);
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << CodeText(exitCode);
        std::string log = Log();
        EXPECT_NE(log.find(path + ": " + Reason(ERROR_SHARING_VIOLATION)), std::string::npos) << log;
        EXPECT_NE(log.find("result handed back: 1603"), std::string::npos) << log;
        // What the stored command needs stays, so that it can run again.
        EXPECT_TRUE(Exists(directory + "\\" + Product::UninstallerEntry));
        EXPECT_TRUE(Exists(directory + "\\" + RecordFileName));
        ExpectStringValue(Product::QuietUninstallStringPath, UninstallCommand(directory) + " /S");

        exitCode = Uninstall();
        EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
        ExpectNothingLeft();
    }
}

// The temporary copy's folder (the system's temporary folder, usually on
// the system's volume) and an install directory on another: the running
// original cannot be renamed into the copy's folder, so it waits beside the
// removed folders until it has ended.
TEST_F(UninstallSafetyTest, InstallOnAnotherVolumeIsRemovedWholeBeforeTheUninstallerEnds)
{
    // Z: is the Linux root: /dev/shm is a file system of its own. It is
    // open to every user (mode 1777, which Wine reads as Everyone: full
    // control), and the installer refuses a folder below one that others
    // can change, so a folder of the test's there becomes a drive of its own,
    // Q:, whose root is the test's.
    const std::string folder = "Z:\\dev\\shm\\quenlit-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(MakeDirectories(folder));
    struct Cleanup {
        std::string folder;
        ~Cleanup()
        {
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
            while (search != INVALID_HANDLE_VALUE) {
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
                if (!FindNextFileA(search, &found)) {
                    FindClose(search);
                    break;
                }
            }
            RemoveDirectoryA(folder.c_str());
        }
    } cleanup = {folder};
    const char *prefix = getenv("WINEPREFIX");
    ASSERT_TRUE(prefix);
    ASSERT_TRUE(RunLinux("ln -sfn \"" + UnixPath(folder) + "\" \"" + std::string(prefix) + "/dosdevices/q:\""));
    const std::string parent = "Q:";
    ASSERT_NE(GetFileAttributesA("Q:\\"), INVALID_FILE_ATTRIBUTES) << "no drive Q: for " << folder;
    ASSERT_TRUE(MakeFile("C:\\volume probe", "x"));
    if (MoveFileExA("C:\\volume probe", (parent + "\\volume probe").c_str(), 0))
        GTEST_SKIP() << "drive C: and " << parent << " are on the same file system here";
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));

    directory = parent + "\\Quenlit";
    ASSERT_NO_FATAL_FAILURE(SilentInstall(" /D=" + directory));
    DWORD exitCode = Uninstall(std::string(" /LOG=") + RemovalLog);
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingLeft();
    std::string log = Log();
    EXPECT_NE(log.find("moved " + directory + "\\" + Product::UninstallerEntry + " to " + parent + "\\Unq"), std::string::npos)
        << log;
    // Gone once the original has ended; only the folder of the test stays.
    bool empty = false;
    for (int i = 0; i < 60 && !empty; ++i) {
        Sleep(50);
        empty = RemoveDirectoryA(folder.c_str()) || GetLastError() != ERROR_DIR_NOT_EMPTY;
    }
    EXPECT_TRUE(empty) << folder << " still holds the original uninstaller's file";
}

struct DirectStart {
    const char *name;
    bool piped;      // its standard output a pipe that the test made
    bool lockHeld;   // the running lock held (by the test)
};

const DirectStart DirectStarts[] = {
    {"FromACommandPrompt", false, false},
    {"WithItsOutputPiped", true, false},
    {"PipedWhileTheRunningLockIsHeld", true, true},
};

TEST_F(UninstallSafetyTest, RemoveStepStartedDirectlyEndsWith1639AndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall());
    // A side name as a killed install leaves it, which the removing step's
    // cleanup would delete.
    const std::string side = directory + "\\Italian." + TemporaryExtension;
    ASSERT_TRUE(MakeFile(side.c_str(), "side"));
    const std::string line = "\"" + directory + "\\" + Product::UninstallerEntry + "\" /REMOVE \"" + directory + "\\" +
                             RecordFileName + "\" /S /LOG=" + RemovalLog;
    RegistryValue pendingBefore = ReadRegistryPath(PendingRenames);
    for (const DirectStart &start : DirectStarts) {
        SCOPED_TRACE(start.name);
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        HANDLE reader = nullptr;
        HANDLE writer = nullptr;
        if (start.piped)
            ASSERT_TRUE(CreatePipe(&reader, &writer, &inherited, 0));
        HANDLE lock = start.lockHeld ? CreateMutexA(nullptr, FALSE, Product::RunningLockName) : nullptr;
        DeleteFileA(RemovalLog);
        ASSERT_TRUE(Launch(line, &uninstaller, writer));
        if (writer)
            CloseHandle(writer);
        DWORD exitCode = 99;
        EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << CodeText(exitCode);
        if (reader) {
            int handedBack = 0;
            DWORD count = 0;
            EXPECT_FALSE(ReadFile(reader, &handedBack, sizeof handedBack, &count, nullptr) && count > 0);
            CloseHandle(reader);
        }
        if (lock)
            CloseHandle(lock);
        ExpectInstalled(directory);
        std::string content;
        EXPECT_TRUE(ReadWholeFile(side, &content));
        EXPECT_EQ(content, "side");
        RegistryValue pending = ReadRegistryPath(PendingRenames);
        EXPECT_EQ(pending.result, pendingBefore.result);
        EXPECT_EQ(pending.bytes, pendingBefore.bytes);
        EXPECT_EQ(Log().find("removed "), std::string::npos);
    }
}

TEST_F(UninstallSafetyTest, HeldTemporaryCopyCannotBeChangedReplacedOrDeleted)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall());
    std::string copy = StartAndWaitAt("copy held");
    ASSERT_FALSE(copy.empty());
    // In a new folder of its own in the system's temporary folder.
    char windows[MAX_PATH];
    ASSERT_TRUE(GetSystemWindowsDirectoryA(windows, sizeof windows));
    EXPECT_EQ(copy.rfind(std::string(windows) + "\\Temp\\Unq", 0), 0u) << copy;
    std::string original;
    ASSERT_TRUE(ReadWholeFile(copy, &original));

    HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing";
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_FALSE(DeleteFileA(copy.c_str())) << "deleted";
    EXPECT_FALSE(MoveFileExA(copy.c_str(), (copy + ".away").c_str(), 0)) << "renamed";
    ASSERT_TRUE(MakeFile("C:\\impostor.exe", "MZ not the uninstaller"));
    EXPECT_FALSE(MoveFileExA("C:\\impostor.exe", copy.c_str(), MOVEFILE_REPLACE_EXISTING)) << "replaced";
    EXPECT_FALSE(CopyFileA("C:\\impostor.exe", copy.c_str(), FALSE)) << "overwritten";
    std::string after;
    ASSERT_TRUE(ReadWholeFile(copy, &after));
    EXPECT_TRUE(after == original);

    ASSERT_TRUE(DeleteFileA(WaitMarker));
    DWORD exitCode = 99;
    EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingLeft();
}

// Between the writing and the holding, only administrators may change the
// file on Windows (the folder's descriptor); Wine lets the test do it. The
// uninstaller then finds other bytes than its own and starts nothing.
TEST_F(UninstallSafetyTest, TemporaryCopyChangedBeforeItIsHeldIsNeverStarted)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall());
    std::string copy = StartAndWaitAt("copy written");
    ASSERT_FALSE(copy.empty());
    // Another program of the same size, which would run: one letter of
    // its DOS stub's text changed.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(copy, &bytes));
    size_t letter = bytes.find("DOS mode");
    ASSERT_NE(letter, std::string::npos);
    bytes[letter] = 'd';
    HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);

    ASSERT_TRUE(DeleteFileA(WaitMarker));
    DWORD exitCode = 99;
    EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << CodeText(exitCode);
    std::string log = Log();
    EXPECT_NE(log.find("The uninstaller cannot copy itself to a temporary folder: " + Reason(ERROR_INVALID_DATA)),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("/REMOVE"), std::string::npos) << "a removing step ran";
    // Installed as it was (with the test copy as its uninstaller).
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName})
        EXPECT_TRUE(Exists(directory + "\\" + name)) << name;
    ExpectStringValue(Product::UninstallStringPath, UninstallCommand(directory));
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(Exists(copy.substr(0, copy.rfind('\\'))));
}
