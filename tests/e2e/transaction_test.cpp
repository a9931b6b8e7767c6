// The install as a transaction, against what the action table cannot
// show: the installer ended from outside (TerminateProcess) at each step of
// an upgrade, inside extraction too, and a file that another process holds
// open while the install is rolled back.
//
// The test copy of the installer pauses at the step INSTALLER_PAUSE names
// (every wrapper that changes something is a step), so that the kill lands
// exactly there.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"

namespace {

constexpr char EarlierDictionary[] = "the earlier version's dictionary\r\n";
constexpr char EarlierUninstaller[] = "the earlier version's uninstaller\r\n";
constexpr char SeamClearedFile[] = "C:\\fault seam cleared";

std::string SideName(const std::string &path, const char *extension)
{
    return path.substr(0, path.size() - 3) + extension;
}

std::string Contents(const std::string &path)
{
    std::string bytes;
    return Exists(path) && ReadWholeFile(path, &bytes) ? bytes : "<missing>";
}

// Whether a window of the process holds the finish page. Asked without a
// message to the installer, whose thread may be waiting for ever.
bool ShowsFinishPage(DWORD processId)
{
    for (HWND window : TopLevelWindowsOf(processId))
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IdentifyPage(child) == PageKind::Finish)
                return true;
    return false;
}

bool IsWholeRecord(const std::string &bytes)
{
    // The installer's own code page is UTF-8 here: Wine honours the setting.
    std::string header = std::string(RecordUtf8Header) + "\r\n";
    std::string end = std::string(RecordEnd) + "\r\n";
    return bytes.size() > header.size() + end.size() && bytes.compare(0, header.size(), header) == 0 &&
           bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

} // namespace

class TransactionTest : public FlowTest {
protected:
    // A whole install, then the files replaced by an earlier version's.
    void InstallEarlierVersion()
    {
        ASSERT_NO_FATAL_FAILURE(InstallThroughThePages());
        ASSERT_TRUE(MakeFile(Path(Product::DictionaryEntry).c_str(), EarlierDictionary));
        ASSERT_TRUE(MakeFile(Path(Product::UninstallerEntry).c_str(), EarlierUninstaller));
        earlierRecord = Contents(Path(RecordFileName));
        ASSERT_TRUE(IsWholeRecord(earlierRecord));
        ASSERT_TRUE(ReadPackageEntry(Product::DictionaryEntry, &newDictionary));
        ASSERT_TRUE(ReadPackageEntry(Product::UninstallerEntry, &newUninstaller));
    }

    std::string Path(const char *name) const { return directory + "\\" + name; }

    // From the welcome page of an upgrade to the install, then Continue.
    HWND StartTheInstall(const std::string &program)
    {
        if (!Start(program))
            return nullptr;
        HWND page = ReachFlowPage(&installer, PageKind::Licence);
        page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
        if (page && !Click(&installer, page, IDOK))
            return nullptr;
        return page;
    }

    // Each product file under its real name holds the earlier bytes or the
    // new ones; a missing one has its earlier bytes kept aside.
    void ExpectEveryFileWhole()
    {
        struct Expected {
            const char *name;
            std::string earlier, later;
        } files[] = {{Product::DictionaryEntry, EarlierDictionary, newDictionary.data},
                     {Product::UninstallerEntry, EarlierUninstaller, newUninstaller.data},
                     {RecordFileName, earlierRecord, ""}};
        for (const Expected &file : files) {
            SCOPED_TRACE(file.name);
            std::string bytes = Contents(Path(file.name));
            if (bytes == "<missing>") {
                EXPECT_EQ(Contents(SideName(Path(file.name), KeptExtension)), file.earlier);
                continue;
            }
            bool whole = bytes == file.earlier || bytes == file.later ||
                         (file.later.empty() && IsWholeRecord(bytes));
            EXPECT_TRUE(whole) << bytes.size() << " bytes";
        }
    }

    void ExpectNoSideFiles()
    {
        for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName})
            for (const char *extension : {TemporaryExtension, KeptExtension})
                EXPECT_FALSE(Exists(SideName(Path(name), extension))) << name << " " << extension;
    }

    const std::string directory = DefaultInstallDirectory();
    std::string earlierRecord;
    PackageEntry newDictionary, newUninstaller;
};

// ---- Killed at each step

struct StepRange {
    int first, last;
};

void PrintTo(const StepRange &range, std::ostream *stream)
{
    *stream << "steps " << range.first << " to " << range.last;
}

class KillTest : public TransactionTest, public testing::WithParamInterface<StepRange> {};

TEST_P(KillTest, KilledAtEachStepEveryFileIsWholeAndTheNextRunCleansUpAndInstalls)
{
    ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion());
    // Each run starts with the cleanup of the kill before it.
    int step = GetParam().first;
    for (; step <= GetParam().last; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        std::string marker = "C:\\paused at " + std::to_string(step);
        ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_PAUSE", (std::to_string(step) + "|" + marker).c_str()));
        ASSERT_TRUE(StartTheInstall(FaultInstallerPath()));
        bool finished = false;
        ASSERT_TRUE(WaitUntil(&installer, "the pause or the finish page", [&] {
            finished = ShowsFinishPage(installer.processId);
            return finished || Exists(marker);
        }));
        KillInstaller(&installer);
        if (finished)
            break;
        ExpectEveryFileWhole();
        if (HasFailure())
            return;
    }
    printf("killed at steps %d to %d\n", GetParam().first, step - 1);

    // A run that is not ended cleans up what the last kill left, and
    // installs.
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_PAUSE", nullptr));
    HWND page = StartTheInstall(FlowInstallerPath());
    ASSERT_TRUE(page);
    HWND finish = WaitForPage(&installer, PageKind::Finish);
    ASSERT_TRUE(finish);
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, finish, &exitCode));
    ExpectInstalled(directory);
    ExpectNoSideFiles();
}

INSTANTIATE_TEST_SUITE_P(Steps, KillTest,
                         testing::Values(StepRange{1, 20}, StepRange{21, 40}, StepRange{41, 100}),
                         [](const testing::TestParamInfo<StepRange> &info) {
                             return "From" + std::to_string(info.param.first);
                         });

// ---- A file in use while the install is rolled back

TEST_F(TransactionTest, AFileInUseDuringRollbackIsNamedAndItsEarlierCopyKeptUntilTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion());
    // The last value fails: both files have been replaced by then.
    std::string setting = std::string("RegSetValueEx|URLInfoAbout|5|") + SeamClearedFile;
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", setting.c_str()));
    ASSERT_TRUE(StartTheInstall(FaultInstallerPath()));
    HWND page = WaitForPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    ASSERT_TRUE(MakeFile(SeamClearedFile, ""));
    ASSERT_EQ(Contents(Path(Product::DictionaryEntry)), newDictionary.data);

    // Another process holds the new dictionary open without sharing.
    HANDLE held = CreateFileA(Path(Product::DictionaryEntry).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    heldFiles.push_back(held);
    ASSERT_TRUE(Click(&installer, page, IDCANCEL));
    ASSERT_TRUE(AnswerStopQuestion(&installer, nullptr, IDYES));

    // The step is retried for a few seconds, then one message names the
    // kept copy.
    DWORD start = GetTickCount();
    HWND box = WaitForMessageBox(&installer);
    ASSERT_TRUE(box);
    printf("the message came after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    std::string kept = SideName(Path(Product::DictionaryEntry), KeptExtension);
    std::string text = ReadItemText(box, 0xFFFF);
    printf("it says: %s\n", text.c_str());
    EXPECT_EQ(text.find("The installation could not be undone completely"), 0u) << text;
    EXPECT_NE(text.find(kept), std::string::npos) << text;
    ASSERT_TRUE(Click(&installer, box, IDOK));
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(&installer, &exitCode));

    // Nothing was deleted: the earlier bytes are kept aside, the new ones
    // still held; everything else was put back.
    Release(held);
    EXPECT_EQ(Contents(kept), EarlierDictionary);
    EXPECT_EQ(Contents(Path(Product::DictionaryEntry)), newDictionary.data);
    EXPECT_EQ(Contents(Path(Product::UninstallerEntry)), EarlierUninstaller);
    EXPECT_FALSE(Exists(SideName(Path(Product::UninstallerEntry), KeptExtension)));

    // The next install puts the kept copy back first, then installs.
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", nullptr));
    ASSERT_TRUE(StartTheInstall(FlowInstallerPath()));
    HWND finish = WaitForPage(&installer, PageKind::Finish);
    ASSERT_TRUE(finish);
    ASSERT_TRUE(FinishAndExit(&installer, finish, &exitCode));
    ExpectInstalled(directory);
    ExpectNoSideFiles();
}
