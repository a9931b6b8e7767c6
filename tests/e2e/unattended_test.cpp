// Unattended install and removal, as a deployment tool runs them: the
// installer's options (/S, /D=, /LOG=), the exit codes of both programs,
// one run at a time, the run log, and the program-list entry with its quiet
// uninstall command, also as Wine's own program-list tool uses it.
//
// An exit code is checked by its number; each failure message adds the
// system's own text for it (FormatMessage), whatever the system's wording.
#include "tests/e2e/install_flow_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "payload/uninstall_command.h"
#include "resources/resource_ids.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "tests/english_texts.h"

namespace {

// The codes are the system installer's own.
static_assert(ExitCancelled == ERROR_INSTALL_USEREXIT, "1602");
static_assert(ExitFailed == ERROR_INSTALL_FAILURE, "1603");
static_assert(ExitNotInstalled == ERROR_UNKNOWN_PRODUCT, "1605");
static_assert(ExitAlreadyRunning == ERROR_INSTALL_ALREADY_RUNNING, "1618");
static_assert(ExitDamagedPackage == ERROR_INSTALL_PACKAGE_INVALID, "1620");
static_assert(ExitBadCommandLine == ERROR_INVALID_COMMAND_LINE, "1639");

constexpr char ProductParentKey[] = "HKLM\\Software\\Orlenby\\";
constexpr char SeamClearedFile[] = "C:\\fault seam cleared";

std::string CodeText(DWORD code)
{
    return std::to_string(code) + " (" + SystemText(code) + ")";
}

bool HasVisibleWindow(DWORD processId)
{
    std::vector<HWND> windows = TopLevelWindowsOf(processId);
    return std::any_of(windows.begin(), windows.end(), IsWindowVisible);
}

// Watches the process until it ends, every few milliseconds, for any
// visible window of its own and any message box of the uninstaller's; its
// exit code.
DWORD WatchUntilExit(HANDLE process, DWORD processId, bool *windowSeen)
{
    *windowSeen = false;
    for (int i = 0; i < 12000; ++i) {
        if (HasVisibleWindow(processId) || FindWindowA("#32770", English::UninstallCaption))
            *windowSeen = true;
        if (WaitForSingleObject(process, 5) == WAIT_OBJECT_0)
            break;
    }
    DWORD exitCode = 99;
    GetExitCodeProcess(process, &exitCode);
    return exitCode;
}

// Runs a command line as a deployment tool does (CreateProcess, then wait);
// its exit code, and whether any window of it showed.
DWORD RunCommand(const std::string &line, bool *windowSeen)
{
    PROCESS_INFORMATION started;
    if (!StartCommand(line, &started))
        return 99;
    DWORD exitCode = WatchUntilExit(started.hProcess, started.dwProcessId, windowSeen);
    CloseHandle(started.hProcess);
    return exitCode;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start != text.size())
        lines.push_back(text.substr(start) + " <no CR LF>");
    return lines;
}

// The log's events without their dates, after checking that each line
// starts with "YYYY-MM-DD HH:MM:SS ".
std::vector<std::string> LogEvents(const std::string &path)
{
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, &text)) << path;
    std::vector<std::string> events;
    for (const std::string &line : Lines(text)) {
        unsigned year, month, day, hour, minute, second;
        char space = 0;
        EXPECT_EQ(sscanf(line.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second,
                         &space),
                  7)
            << line;
        EXPECT_TRUE(year >= 2000 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 &&
                    second < 61)
            << line;
        events.push_back(line.size() > 20 ? line.substr(20) : "");
    }
    return events;
}

// `expected` appear among `events` in this order, each as the start of an
// event.
void ExpectInOrder(const std::vector<std::string> &events, const std::vector<std::string> &expected)
{
    size_t at = 0;
    for (const std::string &wanted : expected) {
        while (at < events.size() && events[at].compare(0, wanted.size(), wanted) != 0)
            ++at;
        if (at == events.size()) {
            std::string all;
            for (const std::string &event : events)
                all += "  " + event + "\n";
            ADD_FAILURE() << "the log has no \"" << wanted << "\" in its place; it holds:\n" << all;
            return;
        }
        ++at;
    }
}

bool Contains(const std::vector<std::string> &events, const std::string &part)
{
    for (const std::string &event : events)
        if (event.find(part) != std::string::npos)
            return true;
    return false;
}

class UnattendedTest : public FlowTest {
protected:
    void TearDown() override
    {
        KillInstaller(&second);
        KillInstaller(&uninstaller);
        KillInstaller(&remover);
        SetEnvironmentVariableA("INSTALLER_FAULT", nullptr);
        FlowTest::TearDown();
    }

    // Runs the installer with `arguments` to its end, watching for windows.
    DWORD RunInstaller(const std::string &arguments, const std::string &path = FlowInstallerPath())
    {
        bool windowSeen = true;
        DWORD exitCode = RunCommand("\"" + path + "\" " + arguments, &windowSeen);
        EXPECT_FALSE(windowSeen) << "the installer showed a window with " << arguments;
        return exitCode;
    }

    void SilentInstall(const std::string &arguments = "/S")
    {
        DWORD exitCode = RunInstaller(arguments);
        ASSERT_EQ(exitCode, 0u) << CodeText(exitCode);
    }

    std::string QuietUninstallCommand()
    {
        RegistryValue stored = ReadRegistryPath(Product::QuietUninstallStringPath);
        EXPECT_EQ(stored.result, ERROR_SUCCESS);
        return stored.bytes.c_str();
    }

    // Nothing of the product in the registry, and nothing left of
    // `directory` within a second.
    void ExpectNothingOfTheProduct(const std::string &directory)
    {
        for (int i = 0; i < 20 && Exists(directory); ++i)
            Sleep(50);
        EXPECT_FALSE(Exists(directory)) << directory;
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
        EXPECT_FALSE(RegistryKeyExists(ProductParentKey));
    }

    // Nothing of the product at all: no folder, no key, no value.
    void ExpectUnchanged(const std::string &directory)
    {
        EXPECT_FALSE(Exists(directory)) << directory;
        EXPECT_FALSE(Exists(DefaultInstallDirectory()));
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
    }

    // The message box of a process other than `except` captioned `caption`;
    // the process becomes *owner.
    HWND WaitForBoxOfAnotherProcess(const char *caption, DWORD except, Installer *owner)
    {
        for (int i = 0; i < 400; ++i) {
            HWND found = FindWindowA("#32770", caption);
            DWORD processId = 0;
            if (found)
                GetWindowThreadProcessId(found, &processId);
            if (found && processId != except) {
                DWORD threadId = GetWindowThreadProcessId(found, &processId);
                *owner = {OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId),
                          processId, threadId};
                return WaitForMessageBox(owner);
            }
            Sleep(50);
        }
        ADD_FAILURE() << "no message box \"" << caption << "\" came";
        return nullptr;
    }

    std::string directory = DefaultInstallDirectory();
    Installer second = {};
    Installer uninstaller = {};
    Installer remover = {};
};

} // namespace

TEST_F(UnattendedTest, EveryExitCodeHasTheSystemsOwnText)
{
    for (DWORD code : {ExitCancelled, ExitFailed, ExitNotInstalled, ExitAlreadyRunning, ExitDamagedPackage,
                       ExitBadCommandLine}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(SystemText(code).empty());
    }
}

TEST_F(UnattendedTest, SilentFirstInstallShowsNoWindowAndInstallsEverything)
{
    const std::string log = "C:\\silent.log";
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S /LOG=" + log));
    ExpectInstalled(directory);
    ExpectStringValue(Product::QuietUninstallStringPath, UninstallCommand(directory) + " /S");
    // The record names every value, so that the uninstaller knows them.
    std::string record;
    ASSERT_TRUE(ReadWholeFile(directory + "\\install.log", &record));
    for (const ExpectedValue &value : ExpectedValues(directory))
        EXPECT_NE(record.find("\r\nkey:" + value.path + "\r\n"), std::string::npos) << value.path;
    ExpectInOrder(LogEvents(log), {"installer " PRODUCT_VERSION_TEXT ": \"" + FlowInstallerPath() + "\" /S /LOG=" + log +
                                       " (/S 1 /D=)",
                                   "package check: done", "done: dir:" + directory,
                                   "done: file:" + directory + "\\Italian.dic",
                                   "done: key:" + std::string(Product::NoRepairPath), "install: done", "exit code 0"});
}

TEST_F(UnattendedTest, SilentUpgradeInstallsIntoThePreviousDirectory)
{
    const std::string first = "C:\\First Place\\Quenlit";
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S /D=" + first));
    ExpectInstalled(first);
    // A file of the user's in the folder stays.
    ASSERT_TRUE(MakeFile((first + "\\notes.txt").c_str(), "mine"));
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    ExpectInstalled(first);
    EXPECT_TRUE(Exists(first + "\\notes.txt"));
    EXPECT_FALSE(Exists(DefaultInstallDirectory()));
}

TEST_F(UnattendedTest, DirectoryOptionTakesSpacesQuotesAndAccentedLetters)
{
    static const struct {
        const char *option;
        const char *directory;
    } rows[] = {
        {"/D=C:\\My Apps\\Quenlit 2", "C:\\My Apps\\Quenlit 2"},
        {"/D=\"C:\\Quoted Dir\\Quenlit\"", "C:\\Quoted Dir\\Quenlit"},
        {"/d=C:\\Programmi\\Citt\xE0 \xE8 Quenlit", "C:\\Programmi\\Citt\xE0 \xE8 Quenlit"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.option);
        // Each row is a new install: the one before is removed first.
        ASSERT_NO_FATAL_FAILURE(SilentInstall(std::string("/S ") + row.option));
        ExpectInstalled(row.directory);
        bool windowSeen = true;
        EXPECT_EQ(RunCommand(QuietUninstallCommand(), &windowSeen), 0u);
    }
}

TEST_F(UnattendedTest, DirectoryThatIsNotAFullPathChangesNothing)
{
    for (const char *given : {"Quenlit\\Here", "C:Quenlit", "\\Quenlit", "\"\""}) {
        SCOPED_TRACE(given);
        DWORD exitCode = RunInstaller(std::string("/S /D=") + given);
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << CodeText(exitCode);
        ExpectUnchanged("C:\\Quenlit");
        EXPECT_FALSE(Exists("C:\\Quenlit\\Here"));
    }
}

TEST_F(UnattendedTest, BadOptionsChangeNothingAndOnlyAnInteractiveRunSaysSo)
{
    static const struct {
        const char *arguments;
        bool silent;
    } rows[] = {
        {"/X", false},           {"/S /X", true},       {"/S /S", true},         {"/LOG= /S", true},
        {"/s /d", true},         {"Quenlit", false},    {"/LOG=a /LOG=b", false}, {"/S/S", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.arguments);
        if (row.silent) {
            DWORD exitCode = RunInstaller(row.arguments);
            EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << CodeText(exitCode);
        } else {
            ASSERT_TRUE(Start(FlowInstallerPath(), row.arguments));
            HWND box = WaitForMessageBox(&installer);
            ASSERT_TRUE(box);
            EXPECT_EQ(ReadItemText(box, 0xFFFF).rfind("Invalid command line.", 0), 0u) << ReadItemText(box, 0xFFFF);
            EXPECT_EQ(FindMainWindow(installer), nullptr);
            ASSERT_TRUE(Click(&installer, box, IDOK));
            DWORD exitCode = 99;
            ASSERT_TRUE(WaitForExit(&installer, &exitCode));
            EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << CodeText(exitCode);
            KillInstaller(&installer);
        }
        ExpectUnchanged(directory);
    }
    // The refusal is logged when the log option itself was well given.
    const std::string log = "C:\\refused.log";
    EXPECT_EQ(RunInstaller("/S /X /LOG=" + log), static_cast<DWORD>(ExitBadCommandLine));
    ExpectInOrder(LogEvents(log), {"installer ", "exit code 1639"});
}

TEST_F(UnattendedTest, SilentRunWithADamagedPackageEndsWith1620AndNoBox)
{
    std::string executable;
    std::string package;
    ASSERT_TRUE(ReadWholeFile(FlowInstallerPath(), &executable));
    ASSERT_TRUE(ReadWholeFile(PackagePath(), &package));
    size_t at = executable.find(package);
    ASSERT_NE(at, std::string::npos);
    executable[at + package.size() / 2] ^= 0x55;
    const std::string copy = "C:\\Downloads\\installer.exe";
    ASSERT_TRUE(MakeDirectories("C:\\Downloads"));
    HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, executable.data(), static_cast<DWORD>(executable.size()), &written, nullptr);
    CloseHandle(file);

    DWORD exitCode = RunInstaller("/S /LOG=C:\\damaged.log", copy);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitDamagedPackage)) << CodeText(exitCode);
    ExpectUnchanged(directory);
    std::vector<std::string> events = LogEvents("C:\\damaged.log");
    ExpectInOrder(events, {"package check: ", "exit code 1620"});
    EXPECT_FALSE(Contains(events, "package check: done"));
}

TEST_F(UnattendedTest, SilentFailureEndsWith1603AndTheLogNamesTheFailingAction)
{
    std::string setting = std::string("RegSetValueEx|DisplayVersion|") + std::to_string(ERROR_ACCESS_DENIED) + "|" +
                          SeamClearedFile;
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", setting.c_str()));
    const std::string log = "C:\\failed.log";
    DWORD exitCode = RunInstaller("/S /LOG=" + log, FaultInstallerPath());
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << CodeText(exitCode);
    std::vector<std::string> events = LogEvents(log);
    // The system's message keeps its place, its line breaks made spaces.
    std::string failure = ErrorText(ERROR_ACCESS_DENIED, "RegSetValueEx", "DisplayVersion");
    for (char &character : failure)
        if (character == '\r' || character == '\n')
            character = ' ';
    ExpectInOrder(events,
                  {"done: key:" + std::string(Product::URLInfoAboutPath), "install: " + failure, "exit code 1603"});
}

TEST_F(UnattendedTest, SilentFailureRollsEverythingBack)
{
    const std::string log = "C:\\rollback.log";
    std::string setting = std::string("RegSetValueEx|InstallDate|") + std::to_string(ERROR_ACCESS_DENIED) + "|" +
                          SeamClearedFile;
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", setting.c_str()));
    DWORD exitCode = RunInstaller("/S /LOG=" + log, FaultInstallerPath());
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << CodeText(exitCode);
    ExpectUnchanged(directory);
    std::string parent = directory.substr(0, directory.rfind('\\'));
    EXPECT_FALSE(Exists(parent));
    // Each step is undone, newest first: the last is the first folder made.
    ExpectInOrder(LogEvents(log), {"install: ", "Rollback: undone " + std::string(Product::URLInfoAboutPath),
                                   "Rollback: undone " + parent, "exit code 1603"});
}

TEST_F(UnattendedTest, InteractiveRunLogsEachPageItsButtonAndEachAction)
{
    const std::string log = "C:\\logs dir\\run.log";
    ASSERT_TRUE(MakeDirectories("C:\\logs dir"));
    ASSERT_TRUE(Start(FlowInstallerPath(), "/LOG=\"" + log + "\""));
    HWND page = ReachFlowPage(&installer, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
    ExpectInOrder(LogEvents(log),
                  {"installer " PRODUCT_VERSION_TEXT ": ", "package check: done",
                   "welcome page: Continue", "licence page: Continue", "default directory: Continue",
                   "directory page: Continue", "ready page: Continue", "done: dir:" + directory,
                   "done: file:" + directory + "\\Italian.dic", "done: file:" + directory + "\\Uninstall.exe",
                   "done: key:" + std::string(Product::UninstallKey), "done: key:" + std::string(Product::ProductKey),
                   "install: Continue", "finish page: Continue", "exit code 0"});
}

TEST_F(UnattendedTest, InteractiveCancelEndsWith1602AndIsLogged)
{
    const std::string log = "C:\\cancel.log";
    ASSERT_TRUE(Start(FlowInstallerPath(), "/LOG=" + log));
    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(&installer, page, IDCANCEL));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDYES));
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(&installer, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitCancelled)) << CodeText(exitCode);
    ExpectInOrder(LogEvents(log), {"welcome page: Continue", "cancelled", "exit code 1602"});
}

TEST_F(UnattendedTest, GivenDirectoryIsShownOnTheDirectoryPageEvenOverAPreviousInstall)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    const std::string given = "C:\\Somewhere Else\\Quenlit";
    ASSERT_TRUE(Start(FlowInstallerPath(), "/D=\"" + given + "\""));
    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), given);
}

TEST_F(UnattendedTest, SecondRunWhileTheFirstIsOnItsWelcomePageEndsWith1618)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    ASSERT_TRUE(Start());
    HWND welcome = WaitForPage(&installer, PageKind::Welcome);
    ASSERT_TRUE(welcome);

    // Interactive: a message box says why.
    ASSERT_TRUE(StartInstaller(&second, FlowInstallerPath().c_str()));
    HWND box = WaitForMessageBox(&second);
    ASSERT_TRUE(box);
    EXPECT_EQ(ReadItemText(box, 0xFFFF), English::AlreadyRunningText);
    ASSERT_TRUE(Click(&second, box, IDOK));
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(&second, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitAlreadyRunning)) << CodeText(exitCode);

    // Silent: no box. The uninstaller waits its turn too.
    exitCode = RunInstaller("/S");
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitAlreadyRunning)) << CodeText(exitCode);
    bool windowSeen = true;
    exitCode = RunCommand(QuietUninstallCommand(), &windowSeen);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitAlreadyRunning)) << CodeText(exitCode);
    EXPECT_FALSE(windowSeen);
    ExpectInstalled(directory);

    // The first carries on to its end.
    HWND page = Go(&installer, welcome, IDOK, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
}

TEST_F(UnattendedTest, QuietUninstallRemovesEverythingWithNoWindowAndEndsWhenDone)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    const std::string log = "C:\\uninstall.log";
    bool windowSeen = true;
    DWORD exitCode = RunCommand(QuietUninstallCommand() + " /LOG=" + log, &windowSeen);
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    EXPECT_FALSE(windowSeen);
    // The removal is done when the process ends; only the uninstaller's own
    // file and its folders may take up to a second more.
    EXPECT_FALSE(Exists(directory + "\\Italian.dic"));
    EXPECT_FALSE(Exists(directory + "\\install.log"));
    ExpectNothingOfTheProduct(directory);
    // The temporary copy's events, in its order; the exit code of the
    // process that was started comes between, when it ends. The copy
    // deletes the original's file (moved out of the install directory)
    // once the original has ended, then ends too.
    std::vector<std::string> events;
    for (int i = 0; i < 60; ++i) {
        events = LogEvents(log);
        if (std::count_if(events.begin(), events.end(),
                          [](const std::string &event) { return event.rfind("exit code ", 0) == 0; }) == 2)
            break;
        Sleep(50);
    }
    // The original's file is moved out of the install directory first, so
    // that the folders are gone before the result is handed back.
    ExpectInOrder(events, {"uninstaller " PRODUCT_VERSION_TEXT ": ", "removed " + directory + "\\Italian.dic",
                           "moved " + directory + "\\Uninstall.exe to ", "removed " + directory + "\\install.log",
                           "removed " + std::string(Product::UninstallKey), "removed " + directory,
                           "result handed back: 0", "removed "});
    ExpectInOrder(events, {"result handed back: 0", "exit code 0"});
}

TEST_F(UnattendedTest, QuietUninstallWithAFileInUseEndsWith1603AndCanBeRunAgain)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    const std::string command = QuietUninstallCommand();
    HANDLE held = Hold(directory + "\\Italian.dic");
    ASSERT_TRUE(held);
    bool windowSeen = true;
    DWORD exitCode = RunCommand(command, &windowSeen);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << CodeText(exitCode);
    EXPECT_FALSE(windowSeen);
    Release(held);
    ExpectInstalled(directory);
    EXPECT_TRUE(Exists(directory + "\\install.log"));

    exitCode = RunCommand(command, &windowSeen);
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingOfTheProduct(directory);
}

TEST_F(UnattendedTest, UninstallerRefusesABadCommandLineAndAMissingRecord)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    const std::string command = QuietUninstallCommand();
    bool windowSeen = true;
    const std::string uninstaller = "\"" + directory + "\\Uninstall.exe\" ";
    const std::vector<std::string> refused = {"/S", "\"" + directory + "\\install.log\" /S /X",
                                              "\"C:\\Other\\install.log\" /S"};
    for (const std::string &arguments : refused) {
        SCOPED_TRACE(arguments);
        DWORD exitCode = RunCommand(uninstaller + arguments, &windowSeen);
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << CodeText(exitCode);
        EXPECT_FALSE(windowSeen);
        ExpectInstalled(directory);
    }

    ASSERT_TRUE(DeleteFileA((directory + "\\install.log").c_str()));
    DWORD exitCode = RunCommand(command, &windowSeen);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitNotInstalled)) << CodeText(exitCode);
    EXPECT_FALSE(windowSeen);
    EXPECT_TRUE(Exists(directory + "\\Italian.dic"));
}

// An install as the first version left it: the record and the uninstall
// key without the values added since (the uninstaller is today's).
class EarlierInstallTest : public UnattendedTest {
protected:
    void MakeEarlierInstall()
    {
        ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
        const std::string recordPath = directory + "\\install.log";
        std::string record;
        ASSERT_TRUE(ReadWholeFile(recordPath, &record));
        std::string earlier;
        for (const std::string &line : Lines(record)) {
            bool later = false;
            for (const char *path : LaterPaths)
                later = later || line == std::string("key:") + path;
            if (!later)
                earlier += line + "\r\n";
        }
        ASSERT_LT(earlier.size(), record.size());
        ASSERT_TRUE(DeleteFileA(recordPath.c_str()));
        ASSERT_TRUE(MakeFile(recordPath.c_str(), earlier.c_str()));
        HKEY key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit", 0,
                                KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        for (const char *path : LaterPaths)
            EXPECT_EQ(RegDeleteValueA(key, strrchr(path, '\\') + 1), ERROR_SUCCESS) << path;
        RegCloseKey(key);
    }

    static constexpr const char *LaterPaths[] = {
        Product::DisplayVersionPath,       Product::InstallLocationPath, Product::DisplayIconPath,
        Product::QuietUninstallStringPath, Product::InstallDatePath,     Product::EstimatedSizePath,
        Product::NoModifyPath,             Product::NoRepairPath};
};

TEST_F(EarlierInstallTest, UpgradeOverItWritesEveryValueAndUninstallsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
    ExpectNoValue(Product::DisplayVersionPath);
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    ExpectInstalled(directory);
    bool windowSeen = true;
    DWORD exitCode = RunCommand(QuietUninstallCommand(), &windowSeen);
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingOfTheProduct(directory);
}

TEST_F(EarlierInstallTest, ItsRecordStillUninstallsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
    RegistryValue stored = ReadRegistryPath(Product::UninstallStringPath);
    ASSERT_EQ(stored.result, ERROR_SUCCESS);
    bool windowSeen = true;
    DWORD exitCode = RunCommand(std::string(stored.bytes.c_str()) + " /S", &windowSeen);
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    ExpectNothingOfTheProduct(directory);
}

TEST_F(UnattendedTest, WinesProgramListToolListsAndRemovesTheProduct)
{
    ASSERT_NO_FATAL_FAILURE(SilentInstall("/S"));
    const std::string keyName = "OrlenbyQuenlit";

    // --list writes "key|||name" lines to its standard output.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherited, 0));
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer;
    startup.hStdError = writer;
    PROCESS_INFORMATION started = {};
    std::string list = "uninstaller.exe --list";
    ASSERT_TRUE(CreateProcessA(nullptr, &list[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(writer);
    std::string output;
    char buffer[512];
    DWORD count = 0;
    while (ReadFile(reader, buffer, sizeof buffer, &count, nullptr) && count > 0)
        output.append(buffer, count);
    CloseHandle(reader);
    WaitForSingleObject(started.hProcess, 10000);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    EXPECT_NE(output.find(keyName + "|||" + Product::DisplayName), std::string::npos) << output;

    // --remove runs the stored uninstall command: the confirmation, then
    // the result, as a user sees them.
    std::string remove = "uninstaller.exe --remove " + keyName;
    STARTUPINFOA plain = {};
    plain.cb = sizeof plain;
    ASSERT_TRUE(CreateProcessA(nullptr, &remove[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &plain, &started));
    HWND box = WaitForBoxOfAnotherProcess(English::UninstallCaption, 0, &uninstaller);
    ASSERT_TRUE(box);
    ASSERT_TRUE(Click(&uninstaller, box, IDYES));
    box = WaitForBoxOfAnotherProcess(English::UninstallCaption, uninstaller.processId, &remover);
    ASSERT_TRUE(box);
    EXPECT_EQ(ReadItemText(box, 0xFFFF), std::string(Product::DisplayName) + " was removed.");
    ASSERT_TRUE(Click(&remover, box, IDOK));
    DWORD exitCode = 99;
    EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
    EXPECT_EQ(exitCode, 0u) << CodeText(exitCode);
    WaitForSingleObject(started.hProcess, 10000);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    ExpectNothingOfTheProduct(directory);
}
