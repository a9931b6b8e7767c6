// The uninstaller, end to end: the real installer installs, then the stored
// uninstall command runs as the system's program list runs it (CreateProcess
// with that exact command line), the confirmation is answered as a user
// would, and the prefix is checked for anything of the product left.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>

#include "payload/uninstall_command.h"
#include "resources/resource_ids.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "install/install_record.h"
#include "tests/english_texts.h"

namespace {

constexpr char ProductParentKey[] = "HKLM\\Software\\Orlenby\\";
constexpr char PendingRenames[] =
    "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\PendingFileRenameOperations";

std::string Parent(const std::string &path)
{
    return path.substr(0, path.rfind('\\'));
}

class UninstallTest : public FlowTest {
protected:
    void TearDown() override
    {
        KillInstaller(&uninstaller);
        KillInstaller(&remover);
        FlowTest::TearDown();
    }

    // A whole first install into the default directory.
    void Install()
    {
        ASSERT_NO_FATAL_FAILURE(InstallThroughThePages());
        ExpectInstalled(directory);
    }

    // Starts the stored uninstall command exactly as written.
    void StartUninstall()
    {
        RegistryValue stored = ReadRegistryPath(Product::UninstallStringPath);
        ASSERT_EQ(stored.result, ERROR_SUCCESS);
        std::string command = stored.bytes.c_str();
        ASSERT_EQ(command, UninstallCommand(directory));
        PROCESS_INFORMATION started;
        ASSERT_TRUE(StartCommand(command, &started));
        uninstaller = {started.hProcess, started.dwProcessId, started.dwThreadId};
    }

    // Answers the uninstaller's question with `answer` (IDYES or IDNO).
    void AnswerConfirmation(int answer)
    {
        HWND box = WaitForMessageBox(&uninstaller);
        ASSERT_TRUE(box);
        EXPECT_EQ(ReadText(box), English::UninstallCaption);
        EXPECT_EQ(ReadItemText(box, 0xFFFF), "Do you want to remove " + std::string(Product::DisplayName) +
                                                 " from " + directory +
                                                 "?\r\n\r\nFiles you added to that folder are kept.");
        ASSERT_TRUE(Click(&uninstaller, box, answer));
    }

    DWORD UninstallerExitCode()
    {
        DWORD exitCode = 99;
        EXPECT_TRUE(WaitForExit(&uninstaller, &exitCode));
        return exitCode;
    }

    // The message box of the temporary copy that removes: its text, after
    // OK; the copy's exit code goes to *exitCode.
    std::string ReadResultAndClose(DWORD *exitCode)
    {
        HWND box = nullptr;
        DWORD processId = 0;
        for (int i = 0; i < 300 && !box; ++i) {
            HWND found = FindWindowA("#32770", English::UninstallCaption);
            if (found) {
                GetWindowThreadProcessId(found, &processId);
                if (processId != uninstaller.processId)
                    box = found;
            }
            if (!box)
                Sleep(50);
        }
        if (!box) {
            ADD_FAILURE() << "the removing copy showed no message box";
            return "";
        }
        DWORD threadId = GetWindowThreadProcessId(box, &processId);
        remover = {OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId),
                   processId, threadId};
        box = WaitForMessageBox(&remover);
        if (!box)
            return "";
        std::string text = ReadItemText(box, 0xFFFF);
        EXPECT_TRUE(Click(&remover, box, IDOK));
        EXPECT_TRUE(WaitForExit(&remover, exitCode));
        return text;
    }

    // Yes at the confirmation; the result's text. The uninstaller that was
    // started ends with the removal's result, which the copy ends with too.
    std::string UninstallAndConfirm(DWORD *exitCode)
    {
        StartUninstall();
        AnswerConfirmation(IDYES);
        DWORD copyExitCode = 99;
        std::string text = ReadResultAndClose(&copyExitCode);
        *exitCode = UninstallerExitCode();
        EXPECT_EQ(copyExitCode, *exitCode);
        return text;
    }

    void ExpectNothingOfTheProduct()
    {
        for (const char *name : {"Italian.dic", "Uninstall.exe", "install.log"})
            EXPECT_FALSE(Exists(directory + "\\" + name)) << name;
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
        EXPECT_FALSE(RegistryKeyExists(ProductParentKey));
    }

    std::string directory = DefaultInstallDirectory();
    Installer uninstaller = {};
    Installer remover = {};
};

std::string Removed()
{
    return std::string(Product::DisplayName) + " was removed.";
}

} // namespace

TEST_F(UninstallTest, RemovesEverythingTheInstallWroteAndTheNextInstallIsAFirstRun)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    // Program Files existed; the two levels below it were made.
    ASSERT_TRUE(Exists(Parent(Parent(directory))));
    ASSERT_TRUE(Exists(directory + "\\install.log"));

    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode), Removed());
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitSuccess));
    ExpectNothingOfTheProduct();
    EXPECT_FALSE(Exists(directory));
    EXPECT_FALSE(Exists(Parent(directory)));
    EXPECT_TRUE(Exists(Parent(Parent(directory))));
    // The temporary copy goes at the next restart.
    RegistryValue pending = ReadRegistryPath(PendingRenames);
    EXPECT_EQ(pending.result, ERROR_SUCCESS);
    EXPECT_NE(pending.bytes.find("Unq"), std::string::npos);

    // With the product key gone, the next install asks for the directory.
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), directory);
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
}

TEST_F(UninstallTest, CancelAtTheConfirmationChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    std::string record;
    ASSERT_TRUE(ReadWholeFile(directory + "\\install.log", &record));

    StartUninstall();
    AnswerConfirmation(IDNO);
    EXPECT_EQ(UninstallerExitCode(), static_cast<DWORD>(ExitCancelled));
    ExpectInstalled(directory);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(directory + "\\install.log", &after));
    EXPECT_EQ(after, record);
    EXPECT_FALSE(FindWindowA("#32770", English::UninstallCaption));
}

TEST_F(UninstallTest, UsersFileAndTheFolderHoldingItStay)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string notes = directory + "\\notes.txt";
    ASSERT_TRUE(MakeFile(notes.c_str(), "mine"));

    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode),
              Removed() + "\r\n\r\nKept, because it holds files that were not installed with it:\r\n" + directory);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitSuccess));
    ExpectNothingOfTheProduct();
    std::string content;
    ASSERT_TRUE(ReadWholeFile(notes, &content));
    EXPECT_EQ(content, "mine");
}

TEST_F(UninstallTest, FilesDeletedByHandAreReportedAndTheRestRemoved)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_TRUE(DeleteFileA((directory + "\\Italian.dic").c_str()));

    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode),
              Removed() + "\r\n\r\nAlready removed before:\r\n" + directory + "\\Italian.dic");
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitSuccess));
    ExpectNothingOfTheProduct();
    EXPECT_FALSE(Exists(Parent(directory)));
}

TEST_F(UninstallTest, SecondRunSaysTheProductIsNotInstalled)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string command = UninstallCommand(directory);
    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode), Removed());

    // The uninstaller put back by hand (the install had removed it), started
    // by the same command: there is no record, so nothing is done.
    PackageEntry entry;
    ASSERT_TRUE(ReadPackageEntry(Product::UninstallerEntry, &entry));
    ASSERT_TRUE(MakeDirectories(directory));
    const std::string copy = directory + "\\Uninstall.exe";
    HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, entry.data.data(), static_cast<DWORD>(entry.data.size()), &written, nullptr);
    CloseHandle(file);

    std::string line = command;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    uninstaller = {started.hProcess, started.dwProcessId, started.dwThreadId};
    HWND box = WaitForMessageBox(&uninstaller);
    ASSERT_TRUE(box);
    EXPECT_EQ(ReadItemText(box, 0xFFFF), std::string(Product::DisplayName) + " is not installed in " + directory +
                                             ": there is no install record " + directory +
                                             "\\install.log. It may have been removed already.\r\n\r\n"
                                             "Nothing was removed.");
    ASSERT_TRUE(Click(&uninstaller, box, IDOK));
    EXPECT_EQ(UninstallerExitCode(), static_cast<DWORD>(ExitNotInstalled));
    EXPECT_TRUE(Exists(copy));
}

TEST_F(UninstallTest, ReinstallKeepsTheRecordOfTheFoldersTheFirstInstallMade)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    // The second install finds the product key and every folder in place.
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    KillInstaller(&installer);

    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode), Removed());
    ExpectNothingOfTheProduct();
    EXPECT_FALSE(Exists(Parent(directory)));
}

TEST_F(UninstallTest, FolderThatExistedBeforeTheInstallStays)
{
    ASSERT_TRUE(MakeDirectories(directory));
    ASSERT_NO_FATAL_FAILURE(Install());

    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode), Removed());
    ExpectNothingOfTheProduct();
    EXPECT_TRUE(Exists(directory));
}

TEST_F(UninstallTest, RecordNamingAPathOutsideIsRefusedAndNothingRemoved)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string record = directory + "\\install.log";
    std::string hostile = std::string(RecordHeader) + "\r\ndir:" + directory +
                          "\r\nfile:C:\\windows\\system32\\kernel32.dll\r\n" + RecordEnd + "\r\n";
    ASSERT_TRUE(DeleteFileA(record.c_str()));
    ASSERT_TRUE(MakeFile(record.c_str(), hostile.c_str()));

    StartUninstall();
    HWND box = WaitForMessageBox(&uninstaller);
    ASSERT_TRUE(box);
    EXPECT_EQ(ReadItemText(box, 0xFFFF), "The install record " + record +
                                             " cannot be used: it names a path the installer did not write."
                                             "\r\n\r\nNothing was removed.");
    ASSERT_TRUE(Click(&uninstaller, box, IDOK));
    EXPECT_EQ(UninstallerExitCode(), static_cast<DWORD>(ExitFailed));
    ExpectInstalled(directory);
}

TEST_F(UninstallTest, InstallNeverOverwritesAnInstallLogItDidNotWrite)
{
    const std::string record = directory + "\\install.log";
    ASSERT_TRUE(MakeDirectories(directory));
    ASSERT_TRUE(MakeFile(record.c_str(), "my own notes"));
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    // The directory page names it and offers to keep it beside.
    ASSERT_TRUE(Click(&installer, page, IDOK));
    HWND box = WaitForMessageBox(&installer);
    ASSERT_TRUE(box);
    EXPECT_NE(ReadItemText(box, 0xFFFF).find("install (before Quenlit).log"), std::string::npos);
    ASSERT_TRUE(Click(&installer, box, IDYES));
    HWND ready = nullptr;
    ASSERT_EQ(NextPage(&installer, page, &ready), PageKind::Ready);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(record, &content));
    EXPECT_EQ(content, "my own notes");

    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(ready));
    ExpectInstalled(directory);
    ASSERT_TRUE(ReadWholeFile(directory + "\\install (before Quenlit).log", &content));
    EXPECT_EQ(content, "my own notes");
}

TEST_F(UninstallTest, FileInUseIsReportedAndTheUninstallCanBeRunAgain)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string dictionary = directory + "\\Italian.dic";
    HANDLE held = Hold(dictionary);
    ASSERT_TRUE(held);

    std::string reason = SystemText(ERROR_SHARING_VIOLATION);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    DWORD exitCode = 99;
    EXPECT_EQ(UninstallAndConfirm(&exitCode), std::string(Product::DisplayName) +
                                                  " was not removed completely. These could not be removed:\r\n" +
                                                  dictionary + ": " + reason + "\r\n" + directory +
                                                  "\\install.log: kept so that the uninstall can be run again");
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed));
    // Nothing else went, so the stored command can run again.
    for (const char *name : {"Italian.dic", "Uninstall.exe", "install.log"})
        EXPECT_TRUE(Exists(directory + "\\" + name)) << name;
    EXPECT_TRUE(RegistryKeyExists(Product::UninstallStringPath));
    ExpectStringValue(Product::UninstallStringPath, UninstallCommand(directory));
    ExpectStringValue(Product::ProductKey, directory);

    Release(held);
    KillInstaller(&uninstaller);
    KillInstaller(&remover);
    EXPECT_EQ(UninstallAndConfirm(&exitCode), Removed());
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitSuccess));
    ExpectNothingOfTheProduct();
    EXPECT_FALSE(Exists(Parent(directory)));
}
