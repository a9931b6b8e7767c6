// The whole install flow, worked from outside: the pages in order, what
// each shows, where Back leads, Cancel on every page, and what an install
// leaves in the prefix (files with the archive's times, registry values).
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"
#include "tests/english_texts.h"

namespace {

struct ItemText {
    int controlId;
    std::string text;
};

void ExpectTexts(HWND page, const std::vector<ItemText> &texts)
{
    for (const ItemText &item : texts) {
        SCOPED_TRACE(testing::Message() << "control " << item.controlId);
        ASSERT_TRUE(GetDlgItem(page, item.controlId));
        EXPECT_EQ(ReadItemText(page, item.controlId), item.text);
    }
}

// The licence text as the page shows it: the entry's bytes up to a NUL.
std::string LicenceText()
{
    PackageEntry entry;
    if (!ReadPackageEntry(English::LicenceEntry, &entry))
        return "(no licence entry)";
    return entry.data.substr(0, entry.data.find('\0'));
}

std::string DirectoryShown(HWND directoryPage)
{
    return ReadItemText(directoryPage, IDC_DIRECTORY_EDIT);
}

// Continue on the directory page is refused in a message box owned by the
// main window; its text, once answered with OK. The page stays.
std::string RefusalOnContinue(Installer *installer, HWND page)
{
    if (!Click(installer, page, IDOK))
        return "(no click)";
    std::string text = AnswerNotice(installer, FindMainWindow(*installer));
    Settle(installer);
    EXPECT_EQ(FindCurrentPage(*installer), page) << "the directory page did not stay";
    EXPECT_EQ(FindErrorPage(*installer), nullptr);
    return text;
}

} // namespace

// ---- Installing

TEST_F(FlowTest, FirstRunShowsEveryPageAndInstallsIntoTheDefaultDirectory)
{
    std::string directory = DefaultInstallDirectory();
    DWORD start = GetTickCount();
    ASSERT_TRUE(Start());

    HWND page;
    ASSERT_EQ(NextPage(&installer, nullptr, &page), PageKind::Welcome);
    ExpectTexts(page, {{IDC_WELCOME_TEXT1, English::Welcome1},
                       {IDC_WELCOME_TEXT2, English::Welcome2},
                       {IDC_WELCOME_TEXT3, English::Welcome3}});

    page = Go(&installer, page, IDOK, PageKind::Licence);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_LICENCE_UPPER, English::LicenceUpper},
                       {IDC_LICENCE_LOWER, English::LicenceLower},
                       {IDC_LICENCE_TEXT, LicenceText()}});

    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_DIRECTORY_TEXT, English::DirectoryText}, {IDC_DIRECTORY_EDIT, directory}});

    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_READY_TEXT1, English::Ready1},
                       {IDC_READY_TEXT2, English::Ready2},
                       {IDC_READY_TEXT3, English::Ready3}});
    // Nothing is written before Continue on the ready page.
    EXPECT_FALSE(Exists(directory));
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
    ExpectNoValue(Product::ProductKey);

    page = Go(&installer, page, IDOK, PageKind::Finish);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_FINISH_TEXT1, English::Finish1},
                       {IDC_FINISH_TEXT2, English::Finish2},
                       {IDC_FINISH_TEXT3, English::Finish3}});
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, page, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    printf("the whole first run took %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));

    ExpectInstalled(directory);
    // The command line names the directory twice: 2n + 31 characters.
    EXPECT_EQ(UninstallCommand(directory).size(), 2 * directory.size() + 31);
    for (const ExpectedValue &value : ExpectedValues(directory))
        printf("%s = %s\n", value.path.c_str(), ReadRegistryPath(value.path).bytes.c_str());
}

TEST_F(FlowTest, LaterRunSkipsTheDirectoryPageAndInstallsIntoTheStoredDirectory)
{
    const std::string stored = "C:\\Stored place\\Quenlit";
    ASSERT_TRUE(MakeDirectories(stored));
    ASSERT_TRUE(SetProductDirectory(stored.c_str(), static_cast<DWORD>(stored.size() + 1)));
    ASSERT_TRUE(Start());

    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
    // Back on the ready page returns to the licence page, not to a
    // directory page.
    page = Go(&installer, page, IDC_READY_BACK, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));

    ExpectInstalled(stored);
    EXPECT_FALSE(Exists(DefaultInstallDirectory()));
}

// The refusal of an install directory that is not a full path (it would
// be taken relative to the installer's current drive or directory).
static std::string NotAFullPathText(const std::string &directory)
{
    return "\"" + directory +
           "\" is not a full path. Type a folder on a local drive, such as C:\\Program Files\\Orlenby\\Quenlit.";
}

// The refusal of an install directory longer than the uninstall command and
// the install record can hold.
static std::string TooLongText(const std::string &directory)
{
    return "\"" + directory + "\" is too long: the install directory may have at most " +
           std::to_string(MaxDirectoryLength) + " characters. Type a shorter path.";
}

// A stored text that is not a full path (an empty one included) cannot be
// installed into: it counts as no previous install, so the directory page
// offers the default and the install overwrites the stored value.
TEST_F(FlowTest, StoredDirectoryThatIsNotAFullPathCountsAsNoPreviousInstall)
{
    static const char *const storedTexts[] = {"", "Quenlit", "\\Quenlit"};
    for (const char *stored : storedTexts) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(SetProductDirectory(stored, static_cast<DWORD>(strlen(stored) + 1)));
        ASSERT_TRUE(Start());

        HWND page = ReachFlowPage(&installer, PageKind::Licence);
        page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
        ASSERT_TRUE(page);
        const std::string directory = DefaultInstallDirectory();
        EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), directory);
        page = Go(&installer, page, IDOK, PageKind::Ready);
        ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
        KillInstaller(&installer);

        EXPECT_FALSE(Exists("C:\\Italian.dic"));
        ExpectInstalled(directory);
        ExpectStringValue(Product::ProductKey, directory);
    }
}

TEST_F(FlowTest, EmptyOrRelativeTypedDirectoryIsRefusedUntilAFullPathIsTyped)
{
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    // Each refused on the page, which stays: nothing is installed on the
    // current drive.
    for (const char *typed : {"", "Quenlit"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(TypeDirectory(page, typed));
        EXPECT_EQ(RefusalOnContinue(&installer, page), NotAFullPathText(typed));
        EXPECT_EQ(DirectoryShown(page), typed);
    }
    EXPECT_FALSE(Exists("C:\\Italian.dic"));
    EXPECT_FALSE(Exists("C:\\Quenlit"));
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));

    const std::string directory = "C:\\Typed after the refusal";
    ASSERT_TRUE(TypeDirectory(page, directory));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
}

TEST_F(FlowTest, DirectoryWithPercentSignsIsStoredAsTyped)
{
    const std::string directory = "C:\\100% sure\\%s%d\\x";
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    ASSERT_TRUE(TypeDirectory(page, directory));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));

    ExpectInstalled(directory);
    ExpectStringValue(Product::ProductKey, directory);
    ExpectStringValue(Product::UninstallStringPath,
                      "\"C:\\100% sure\\%s%d\\x\\Uninstall.exe\" \"C:\\100% sure\\%s%d\\x\\install.log\"");
}

// A directory of `length` characters under C:\Long, in components of at
// most 100 characters.
static std::string LongDirectory(size_t length)
{
    std::string directory = "C:\\Long";
    while (directory.size() < length) {
        size_t component = std::min<size_t>(100, length - directory.size() - 1);
        directory += "\\" + std::string(component ? component : 1, 'q');
    }
    return directory.substr(0, length);
}

TEST_F(FlowTest, LongestDirectoryWhoseUninstallCommandFitsInstalls)
{
    // 2 * 244 + 31 = 519 characters: the value's text just fits in 520 bytes.
    const std::string directory = LongDirectory(244);
    ASSERT_EQ(directory.size(), 244u);
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(TypeDirectory(page, directory));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
}

TEST_F(FlowTest, DirectoryTooLongForTheUninstallCommandIsRefusedOnThePage)
{
    // 245 characters: both files would still fit in a path (245 + 14 =
    // 259), but the command line, 521 characters, would not fit in 520
    // bytes. Refused before anything is made.
    const std::string directory = LongDirectory(245);
    ASSERT_EQ(directory.size(), 245u);
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(TypeDirectory(page, directory));
    EXPECT_EQ(RefusalOnContinue(&installer, page), TooLongText(directory));
    EXPECT_EQ(DirectoryShown(page), directory);
    ExpectActionsBefore(directory, 1);
    EXPECT_FALSE(Exists("C:\\Long"));

    // A shorter directory completes.
    const std::string shorter = DefaultInstallDirectory();
    ASSERT_TRUE(TypeDirectory(page, shorter));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(shorter);
}

// The shipped installer reads no environment: the fault seam's variable,
// which makes the test copy refuse a value, changes nothing in it.
TEST_F(FlowTest, InstallerIgnoresTheFaultSeamVariable)
{
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", "RegSetValueEx|DisplayName|5|C:\\never made"));
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Finish);
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, page, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    ExpectInstalled(DefaultInstallDirectory());
}

TEST_F(FlowTest, LongestDirectoryThePageKeepsIsRefusedAndNothingIsMade)
{
    // 259 characters, the most the directory page keeps: no file name would
    // fit after it in a path, so it is refused before its chain is made.
    const std::string directory = LongDirectory(259);
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(TypeDirectory(page, directory));
    EXPECT_EQ(RefusalOnContinue(&installer, page), TooLongText(directory));
    ExpectActionsBefore(directory, 1);
    EXPECT_FALSE(Exists("C:\\Long"));
}

// ---- Back

TEST_F(FlowTest, BackOnTheLicencePageLeadsToTheWelcomePage)
{
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_BACK, PageKind::Welcome);
    page = Go(&installer, page, IDOK, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(DirectoryShown(page), DefaultInstallDirectory());
}

TEST_F(FlowTest, BackOnTheDirectoryPageLeadsToTheLicencePageAndForgetsTheTypedDirectory)
{
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(TypeDirectory(page, "C:\\Typed once"));
    page = Go(&installer, page, IDC_DIRECTORY_BACK, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(DirectoryShown(page), DefaultInstallDirectory());

    page = Go(&installer, page, IDOK, PageKind::Ready);
    page = Go(&installer, page, IDOK, PageKind::Finish);
    ASSERT_TRUE(page);
    EXPECT_FALSE(Exists("C:\\Typed once"));
    ExpectInstalled(DefaultInstallDirectory());
}

TEST_F(FlowTest, BackOnTheReadyPageShowsTheDefaultDirectoryAgain)
{
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(TypeDirectory(page, "C:\\Typed first"));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    page = Go(&installer, page, IDC_READY_BACK, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(DirectoryShown(page), DefaultInstallDirectory());

    // The directory typed last is the one installed into.
    const std::string directory = "C:\\Typed second";
    ASSERT_TRUE(TypeDirectory(page, directory));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
    EXPECT_FALSE(Exists("C:\\Typed first"));
    EXPECT_FALSE(Exists(DefaultInstallDirectory()));
}

// ---- A failing install action, retried

TEST_F(FlowTest, HeldUninstallerFailsTheSecondFileUntilReleased)
{
    const std::string directory = DefaultInstallDirectory();
    const std::string uninstaller = directory + "\\" + Product::UninstallerEntry;
    ASSERT_TRUE(ClaimAsOurs(directory));
    HANDLE held = Hold(uninstaller);
    ASSERT_TRUE(held);
    // The earlier file must be free to go before anything of it is kept:
    // ask the system for that opening of the held file.
    HANDLE opened = CreateFileA(uninstaller.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD code = GetLastError();
    if (opened != INVALID_HANDLE_VALUE)
        CloseHandle(opened);
    ASSERT_EQ(opened, INVALID_HANDLE_VALUE);
    ASSERT_EQ(code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    const std::string expected = ErrorText(code, "CreateFile", uninstaller);

    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expected);
    ExpectActionsBefore(directory, 3);

    // Back undoes the install and leads to the ready page, from which the
    // sequence runs again and fails again at the same place.
    page = Go(&installer, page, IDC_ERROR_BACK, PageKind::Ready);
    page = Go(&installer, page, IDOK, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expected);

    Release(held);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled(directory);
}

// ---- Stopping

namespace {

enum class StopBy { CancelButton, CloseBox };

struct StopCase {
    PageKind page;
    StopBy by;
};

void PrintTo(const StopCase &stop, std::ostream *stream)
{
    *stream << PageName(stop.page) << (stop.by == StopBy::CloseBox ? " by the close box" : " by Cancel");
}

std::string StopCaseName(const testing::TestParamInfo<StopCase> &info)
{
    return std::string(PageName(info.param.page)) + (info.param.by == StopBy::CloseBox ? "CloseBox" : "Cancel");
}

} // namespace

class FlowStopTest : public FlowTest, public testing::WithParamInterface<StopCase> {};

TEST_P(FlowStopTest, YesEndsAsCancelledAndUndoesOnlyAFailedInstall)
{
    const StopCase stop = GetParam();
    const std::string directory = DefaultInstallDirectory();
    if (stop.page == PageKind::Error) {
        ASSERT_TRUE(ClaimAsOurs(directory));
        ASSERT_TRUE(Hold(directory + "\\" + Product::UninstallerEntry));
    }
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, stop.page);
    ASSERT_TRUE(page);

    HWND main = FindMainWindow(installer);
    HWND owner = main;
    // Once installed, there is nothing to stop: the close box ends the run
    // as the finish page's OK does.
    if (stop.page == PageKind::Finish && stop.by == StopBy::CloseBox) {
        ASSERT_TRUE(CloseMainWindow(&installer));
        ExpectExitCodeZero();
        ExpectInstalled(directory);
        return;
    }
    if (stop.by == StopBy::CloseBox) {
        ASSERT_TRUE(CloseMainWindow(&installer));
    } else {
        ASSERT_TRUE(Click(&installer, page, IDCANCEL));
        // The error page is no page of the main window: its question has no
        // owner.
        if (stop.page == PageKind::Error)
            owner = nullptr;
    }
    ASSERT_TRUE(AnswerStopQuestion(&installer, owner, IDYES));
    ExpectCancelled();

    // A failed install is undone; what the test made (the folder, the held
    // file) stays. A finished install stays.
    if (stop.page == PageKind::Error) {
        EXPECT_TRUE(Exists(directory));
        EXPECT_FALSE(Exists(directory + "\\" + Product::DictionaryEntry));
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
    } else if (stop.page == PageKind::Finish)
        ExpectInstalled(directory);
    else
        EXPECT_FALSE(Exists(directory));
}

INSTANTIATE_TEST_SUITE_P(Pages, FlowStopTest,
                         testing::Values(StopCase{PageKind::Welcome, StopBy::CancelButton},
                                         StopCase{PageKind::Licence, StopBy::CancelButton},
                                         StopCase{PageKind::Directory, StopBy::CancelButton},
                                         StopCase{PageKind::Ready, StopBy::CancelButton},
                                         StopCase{PageKind::Error, StopBy::CancelButton},
                                         StopCase{PageKind::Licence, StopBy::CloseBox},
                                         StopCase{PageKind::Directory, StopBy::CloseBox},
                                         StopCase{PageKind::Error, StopBy::CloseBox},
                                         StopCase{PageKind::Finish, StopBy::CloseBox}),
                         StopCaseName);
