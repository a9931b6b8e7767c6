// What a standard user could leave where the elevated installer works: a
// link or a second name of some other file at a side name or at the run
// log's name, before an install and before a Retry, and an install
// directory that others can change. Nothing outside the install directory
// may change. The links are Linux's own (tests/unix_links.h); Wine follows
// a file's symbolic link and reports the target's attributes.
#include "tests/e2e/install_flow_fixture.h"

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"
#include "tests/unix_links.h"

namespace {

const std::string Directory = "C:\\Planted";
constexpr char Victim[] = "C:\\victim.txt";
constexpr char VictimBytes[] = "a file that is no business of the installer";
constexpr char Nowhere[] = "C:\\nowhere.txt";

std::string Contents(const std::string &path)
{
    std::string bytes;
    return Exists(path) && ReadWholeFile(path, &bytes) ? bytes : "<missing>";
}

std::string SideName(const std::string &path, const char *extension)
{
    return path.substr(0, path.size() - 3) + extension;
}

enum class Planted { PlainFile, SymbolicLink, HardLink, DanglingLink };

const char *PlantedName(Planted planted)
{
    switch (planted) {
    case Planted::PlainFile: return "a plain file";
    case Planted::SymbolicLink: return "a symbolic link to a file outside";
    case Planted::HardLink: return "a second name of a file outside";
    default: return "a symbolic link to a missing file outside";
    }
}

bool Plant(Planted planted, const std::string &at)
{
    switch (planted) {
    case Planted::PlainFile: return MakeFile(at.c_str(), "left by a killed run");
    case Planted::SymbolicLink: return MakeUnixSymlink(at, Victim);
    case Planted::HardLink: return CreateHardLinkA(at.c_str(), Victim, nullptr) != 0;
    default: return MakeUnixSymlink(at, Nowhere);
    }
}

} // namespace

class PlantedNameTest : public FlowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FlowTest::SetUp());
        ASSERT_TRUE(MakeFile(Victim, VictimBytes));
    }

    DWORD RunSilent(const std::string &arguments)
    {
        DWORD exitCode = 99;
        EXPECT_TRUE(Start(FlowInstallerPath(), arguments));
        EXPECT_TRUE(WaitForExit(&installer, &exitCode));
        return exitCode;
    }

    void ExpectNothingOutsideChanged()
    {
        EXPECT_EQ(Contents(Victim), VictimBytes);
        EXPECT_FALSE(Exists(Nowhere));
    }
};

// A fresh install finds the side names of the dictionary: what a killed
// run left (a plain file) is cleaned up; anything else is left where it
// is, and the file it stands in the way of is not installed.
TEST_F(PlantedNameTest, ASideNameBeforeAnInstall)
{
    const struct {
        Planted planted;
        const char *extension;
        DWORD exitCode;
    } cases[] = {
        {Planted::PlainFile, TemporaryExtension, ExitSuccess},   {Planted::SymbolicLink, TemporaryExtension, ExitFailed},
        {Planted::HardLink, TemporaryExtension, ExitFailed},     {Planted::DanglingLink, TemporaryExtension, ExitFailed},
        {Planted::SymbolicLink, KeptExtension, ExitSuccess},     {Planted::HardLink, KeptExtension, ExitSuccess},
    };
    // A folder of each row's own: a tree with links in it is not deleted
    // under Wine, which would delete what the links lead to.
    int number = 0;
    for (const auto &row : cases) {
        const std::string directory = Directory + std::to_string(++number);
        const std::string dictionary = directory + "\\" + Product::DictionaryEntry;
        const std::string side = SideName(dictionary, row.extension);
        SCOPED_TRACE(std::string(PlantedName(row.planted)) + " at " + side);
        ASSERT_TRUE(MakeDirectories(directory));
        ASSERT_TRUE(Plant(row.planted, side));

        EXPECT_EQ(RunSilent("/S /D=" + directory), static_cast<DWORD>(row.exitCode));
        ExpectNothingOutsideChanged();
        if (row.planted == Planted::PlainFile) {
            EXPECT_FALSE(Exists(side));
        } else {
            // Still the planted name: it leads where it led.
            EXPECT_EQ(Contents(side), row.planted == Planted::DanglingLink ? "<missing>" : VictimBytes);
        }
        if (row.exitCode == ExitSuccess)
            ExpectFileFromPackage(directory, Product::DictionaryEntry);
        else
            EXPECT_FALSE(Exists(dictionary));
        KillInstaller(&installer);
        // One install on the computer: the next row's directory would be
        // refused while this one is listed.
        if (row.exitCode == ExitSuccess)
            RemoveByQuietCommand();
    }
}

// A Retry runs without the cleanup: the side name planted while the error
// page showed is refused in the same way.
TEST_F(PlantedNameTest, ASideNameBeforeARetry)
{
    const std::string directory = DefaultInstallDirectory();
    const std::string dictionary = directory + "\\" + Product::DictionaryEntry;
    const std::string side = SideName(dictionary, TemporaryExtension);
    // A record of ours claims the held file: a file not ours would be
    // refused at the door.
    ASSERT_TRUE(ClaimAsOurs(directory));
    HANDLE held = Hold(directory + "\\" + Product::UninstallerEntry);
    ASSERT_TRUE(held);

    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Exists(dictionary));
    ASSERT_TRUE(MakeUnixSymlink(side, Victim));
    Release(held);

    page = Go(&installer, page, IDOK, PageKind::Error);
    ASSERT_TRUE(page);
    // The error page names the product's file, not its side name.
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), ErrorText(ERROR_FILE_EXISTS, "CreateFile", dictionary));
    ExpectNothingOutsideChanged();
    EXPECT_EQ(Contents(side), VictimBytes);
}

// The run log is opened at no name that leads elsewhere; the install runs
// without it.
TEST_F(PlantedNameTest, ALogNameThatLeadsElsewhereIsRefusedAndTheInstallRuns)
{
    int number = 0;
    for (Planted planted : {Planted::SymbolicLink, Planted::HardLink, Planted::DanglingLink}) {
        SCOPED_TRACE(PlantedName(planted));
        const std::string folder = "C:\\logs" + std::to_string(++number);
        const std::string log = folder + "\\run.log";
        ASSERT_TRUE(MakeDirectories(folder));
        ASSERT_TRUE(Plant(planted, log));

        EXPECT_EQ(RunSilent("/S /LOG=" + log), static_cast<DWORD>(ExitSuccess));
        ExpectInstalled(DefaultInstallDirectory());
        ExpectNothingOutsideChanged();
        KillInstaller(&installer);
    }
    // A plain file of that name is the log, appended to.
    const std::string log = "C:\\logs\\run.log";
    ASSERT_TRUE(MakeDirectories("C:\\logs"));
    ASSERT_TRUE(MakeFile(log.c_str(), "earlier\r\n"));
    EXPECT_EQ(RunSilent("/S /LOG=" + log), static_cast<DWORD>(ExitSuccess));
    EXPECT_EQ(Contents(log).compare(0, 9, "earlier\r\n"), 0);
    EXPECT_GT(Contents(log).size(), 9u);
}

// An install directory that others can change, or one inside a folder that
// others can change (and so move away), is refused before anything changes;
// the log says why. Wine reads a folder's descriptor back from its Linux
// mode: 777 gives everyone the right to change it.
TEST_F(PlantedNameTest, AFolderThatOthersCanChangeIsRefused)
{
    const std::string open = "C:\\Open";
    const std::string side = open + "\\" + SideName(Product::DictionaryEntry, TemporaryExtension);
    ASSERT_TRUE(MakeDirectories(open));
    ASSERT_TRUE(MakeFile(side.c_str(), "left by a killed run"));
    ASSERT_TRUE(ChangeUnixMode(open, "777"));

    for (const std::string &directory : {open, open + "\\Quenlit"}) {
        SCOPED_TRACE(directory);
        const std::string log = directory + ".log";
        EXPECT_EQ(RunSilent("/S /LOG=" + log + " /D=" + directory), static_cast<DWORD>(ExitFailed));
        EXPECT_TRUE(Exists(side)) << "the cleanup ran in a refused folder";
        EXPECT_FALSE(Exists(open + "\\Quenlit"));
        ExpectActionsBefore(directory, 1);
        std::string text = Contents(log);
        EXPECT_NE(text.find("Other users of this computer can change or move the folder " + open + ","),
                  std::string::npos)
            << text;
        KillInstaller(&installer);
    }

    // The same folder, no longer open to others, is installed into.
    ASSERT_TRUE(ChangeUnixMode(open, "755"));
    EXPECT_EQ(RunSilent("/S /D=" + open), static_cast<DWORD>(ExitSuccess));
    ExpectInstalled(open);
}
