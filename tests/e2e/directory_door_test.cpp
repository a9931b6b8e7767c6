// The install directory at the door: each form given on the command line or
// typed on the directory page is either installed in its canonical form
// (listed with it, and removed by its stored quiet command with nothing
// left) or refused before anything changes. Files of the product's names
// that are not ours are never replaced or deleted, and an install in
// another directory is never orphaned.
#include "tests/e2e/install_flow_fixture.h"

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"

namespace {

constexpr char ProductParentKey[] = "HKLM\\Software\\Orlenby\\";
constexpr int MessageBoxText = 0xFFFF;

DWORD SilentInstall(const std::string &directory)
{
    return RunCommand("\"" + FlowInstallerPath() + "\" /S /LOG=C:\\door.log /D=" + directory);
}

void ExpectNoProductKeys()
{
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
    EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
    EXPECT_FALSE(RegistryKeyExists(ProductParentKey));
}

void ExpectGone(const std::string &path)
{
    for (int i = 0; i < 40 && Exists(path); ++i)
        Sleep(50);
    EXPECT_FALSE(Exists(path)) << path;
}

std::string Content(const std::string &path)
{
    std::string content;
    return ReadWholeFile(path, &content) ? content : "(missing)";
}

// A directory as given, and its canonical form; empty when it is refused.
struct DoorCase {
    std::string given;
    std::string canonical;
};

std::vector<DoorCase> DoorCases()
{
    // The longest directory that fits, and one character more.
    std::string longest = "C:\\Long\\" + std::string(MaxDirectoryLength - 8, 'x');
    return {
        {"C:\\", ""},
        {"D:\\", ""},
        {"C:\\Windows\\..\\Q", "C:\\Q"},
        {"C:\\Q\\.\\R", "C:\\Q\\R"},
        {"C:\\Q.", ""},
        {"C:\\Q \\R", ""},
        {"\\\\?\\C:\\Q", ""},
        {"\\\\.\\C:\\Q", ""},
        {"C:\\Q:stream", ""},
        {"C:\\Q\\", "C:\\Q"},
        {"C:/Q/R", "C:\\Q\\R"},
        {"C:\\Q\\\\R\\\\", "C:\\Q\\R"},
        {"C:\\Q\\..", ""},
        {"C:\\Q\\CON", ""},
        {"C:\\Q\\nul.txt", ""},
        {"\\\\server\\share\\Q", ""},
        {"C:\\Q\\R*", ""},
        {"C:\\Q?", ""},
        {"Q\\R", ""},
        {longest, longest},
        {longest + "x", ""},
    };
}

class DoorTest : public FlowTest {
protected:
    // The directory page of a first run.
    HWND ReachDirectoryPage(const std::string &arguments = "")
    {
        if (!Start(FlowInstallerPath(), arguments))
            return nullptr;
        return ReachFlowPage(&installer, PageKind::Directory);
    }

    // Continue on the directory page brings a message box; its text. The
    // box is answered with `answer`, and the page stays when it is not Yes.
    std::string ContinueIntoABox(HWND page, int answer = IDOK)
    {
        if (!Click(&installer, page, IDOK))
            return "(no click)";
        HWND box = WaitForMessageBox(&installer);
        if (!box)
            return "(no message box)";
        std::string text = ReadItemText(box, MessageBoxText);
        Click(&installer, box, answer);
        WaitUntilGone(&installer, box, "the message box");
        if (answer != IDYES) {
            Settle(&installer);
            EXPECT_EQ(FindCurrentPage(installer), page) << "the directory page did not stay";
        }
        return text;
    }
};

} // namespace

TEST_F(DoorTest, SilentlyEachFormIsInstalledCanonicalAndRemovedOrRefusedWithNothingChanged)
{
    for (const DoorCase &row : DoorCases()) {
        SCOPED_TRACE(row.given);
        DWORD exitCode = SilentInstall(row.given);
        if (row.canonical.empty()) {
            EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << SystemText(exitCode);
            EXPECT_FALSE(Exists("C:\\Q"));
            EXPECT_FALSE(Exists("C:\\Long"));
            EXPECT_FALSE(Exists("C:\\Uninstall.exe"));
            ExpectNoProductKeys();
            continue;
        }
        const std::string &canonical = row.canonical;
        ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
        ExpectInstalled(canonical);
        EXPECT_EQ(StoredText(Product::InstallLocationPath), canonical);
        EXPECT_EQ(StoredText(Product::UninstallStringPath), UninstallCommand(canonical));
        RemoveByQuietCommand();
        ExpectGone(canonical.substr(0, canonical.find('\\', 3)));
        ExpectNoProductKeys();
    }
}

TEST_F(DoorTest, TypedOnThePageEachFormIsAcceptedOrRefusedInAMessageBox)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    for (const DoorCase &row : DoorCases()) {
        SCOPED_TRACE(row.given);
        ASSERT_TRUE(TypeDirectory(page, row.given));
        if (row.canonical.empty()) {
            std::string text = ContinueIntoABox(page);
            EXPECT_NE(text.find("Type"), std::string::npos) << text;
            EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), row.given);
            continue;
        }
        // Accepted; Back from the ready page proposes the default again.
        page = Go(&installer, page, IDOK, PageKind::Ready);
        page = Go(&installer, page, IDC_READY_BACK, PageKind::Directory);
        ASSERT_TRUE(page);
    }
    EXPECT_FALSE(Exists("C:\\Q"));
    ExpectNoProductKeys();

    // The canonical form is the one installed, listed and removed.
    ASSERT_TRUE(TypeDirectory(page, "C:/Windows/../Q//R/"));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    ExpectInstalled("C:\\Q\\R");
    EXPECT_EQ(StoredText(Product::InstallLocationPath), "C:\\Q\\R");
    RemoveByQuietCommand();
    ExpectGone("C:\\Q");
    ExpectNoProductKeys();
}

TEST_F(DoorTest, TheFinishPagesCloseBoxEndsWithZero)
{
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Finish);
    ASSERT_TRUE(page);
    ASSERT_TRUE(CloseMainWindow(&installer));
    ExpectExitCodeZero();
    ExpectInstalled(DefaultInstallDirectory());
}

// A folder holding another program's Uninstall.exe and the user's own
// Italian.dic.
class NotOursTest : public DoorTest {
protected:
    void SetUp() override
    {
        DoorTest::SetUp();
        ASSERT_TRUE(MakeDirectories(folder));
        ASSERT_TRUE(MakeFile((folder + "\\Uninstall.exe").c_str(), "another program's uninstaller"));
        ASSERT_TRUE(MakeFile((folder + "\\Italian.dic").c_str(), "the user's own words"));
    }

    const std::string folder = "C:\\Shared";
};

TEST_F(NotOursTest, SilentInstallChangesNothingAndFails)
{
    DWORD exitCode = SilentInstall(folder);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << SystemText(exitCode);
    EXPECT_EQ(Content(folder + "\\Uninstall.exe"), "another program's uninstaller");
    EXPECT_EQ(Content(folder + "\\Italian.dic"), "the user's own words");
    EXPECT_FALSE(Exists(folder + "\\install.log"));
    ExpectNoProductKeys();
    std::string log;
    ASSERT_TRUE(ReadWholeFile("C:\\door.log", &log));
    EXPECT_NE(log.find("were not installed by Quenlit"), std::string::npos) << log;
}

TEST_F(NotOursTest, OnThePageTheyAreNamedAndKeptBesideUnderNewNamesThatOurRemovalLeaves)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(TypeDirectory(page, folder));
    // No: another directory may be chosen; nothing changed.
    std::string text = ContinueIntoABox(page, IDNO);
    EXPECT_NE(text.find("Uninstall.exe"), std::string::npos) << text;
    EXPECT_NE(text.find("Italian (before Quenlit).dic"), std::string::npos) << text;
    EXPECT_FALSE(Exists(folder + "\\Italian (before Quenlit).dic"));
    // Yes: they are kept beside when the install runs.
    ContinueIntoABox(page, IDYES);
    HWND ready = NextPage(&installer, page, &page) == PageKind::Ready ? page : nullptr;
    ASSERT_TRUE(ready);
    EXPECT_FALSE(Exists(folder + "\\Italian (before Quenlit).dic"));
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(ready));
    ExpectInstalled(folder);
    EXPECT_EQ(Content(folder + "\\Uninstall (before Quenlit).exe"), "another program's uninstaller");
    EXPECT_EQ(Content(folder + "\\Italian (before Quenlit).dic"), "the user's own words");

    RemoveByQuietCommand();
    ExpectGone(folder + "\\Uninstall.exe");
    EXPECT_FALSE(Exists(folder + "\\Italian.dic"));
    EXPECT_EQ(Content(folder + "\\Uninstall (before Quenlit).exe"), "another program's uninstaller");
    EXPECT_EQ(Content(folder + "\\Italian (before Quenlit).dic"), "the user's own words");
    ExpectNoProductKeys();
}

TEST_F(DoorTest, ASecondDirectoryIsRefusedSilentlyAndOnThePageAndOneInstallIsLeft)
{
    ASSERT_EQ(SilentInstall("C:\\Q1"), 0u);
    DWORD exitCode = SilentInstall("C:\\Q2");
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitFailed)) << SystemText(exitCode);
    EXPECT_FALSE(Exists("C:\\Q2"));
    ExpectInstalled("C:\\Q1");

    HWND page = ReachDirectoryPage("/D=C:\\Q2");
    ASSERT_TRUE(page);
    std::string text = ContinueIntoABox(page);
    EXPECT_NE(text.find("already installed in C:\\Q1"), std::string::npos) << text;
    KillInstaller(&installer);
    EXPECT_FALSE(Exists("C:\\Q2"));

    RemoveByQuietCommand();
    ExpectGone("C:\\Q1");
    EXPECT_FALSE(Exists("C:\\Q2"));
    ExpectNoProductKeys();
}
