// Each of the install actions made to fail: the error page names the
// cause, what the earlier actions wrote stays while the page is up,
// Continue while the cause stands fails again at the same place, and
// Continue after the cause is removed completes the install with no kept
// file left. Leaving the page by Cancel, the close box or Back instead
// rolls the run back: a first install leaves nothing of ours, and an
// upgrade leaves the earlier install exactly as it was.
//
// Real causes where Wine enforces them; for the values, which nothing
// outside the program can refuse, the test copy of the installer with the
// fault seam (INSTALLER_FAULT) makes RegSetValueEx fail with a real code.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"

namespace {

// `path` with its three-letter extension replaced, as the installer names a
// file on its way in or an earlier file it keeps aside.
std::string SideName(const std::string &path, const char *extension)
{
    return path.substr(0, path.size() - 3) + extension;
}

enum class Cause {
    FileInDirectoryChain, // a file where a directory of the chain should be
    DirectoryNamedLikeFile, // a directory where an entry's file should be
    FileHeldOpen,         // the entry's file held open without sharing
    VolatileParentKey,    // the parent key volatile: no non-volatile child
    InjectedSetValue,     // the fault seam refuses RegSetValueEx
};

struct FaultCase {
    const char *name;
    int action;
    Cause cause;
    // The entry's file name, the parent key under HKLM, or the value name.
    const char *subject;
    // The key the failing action creates under the parent key.
    const char *childKey;
};

const FaultCase FaultCases[] = {
    {"InstallDirectory", 1, Cause::FileInDirectoryChain, nullptr, nullptr},
    {"DictionaryIsADirectory", 2, Cause::DirectoryNamedLikeFile, "Italian.dic", nullptr},
    {"DictionaryHeldOpen", 2, Cause::FileHeldOpen, "Italian.dic", nullptr},
    {"UninstallerIsADirectory", 3, Cause::DirectoryNamedLikeFile, "Uninstall.exe", nullptr},
    {"UninstallerHeldOpen", 3, Cause::FileHeldOpen, "Uninstall.exe", nullptr},
    {"UninstallKey", 4, Cause::VolatileParentKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit"},
    {"DisplayName", 5, Cause::InjectedSetValue, "DisplayName", nullptr},
    {"UninstallString", 6, Cause::InjectedSetValue, "UninstallString", nullptr},
    {"Contact", 7, Cause::InjectedSetValue, "Contact", nullptr},
    {"Publisher", 8, Cause::InjectedSetValue, "Publisher", nullptr},
    {"HelpLink", 9, Cause::InjectedSetValue, "HelpLink", nullptr},
    {"URLInfoAbout", 10, Cause::InjectedSetValue, "URLInfoAbout", nullptr},
    {"DisplayVersion", 11, Cause::InjectedSetValue, "DisplayVersion", nullptr},
    {"EstimatedSize", 16, Cause::InjectedSetValue, "EstimatedSize", nullptr},
    {"ProductKey", 19, Cause::VolatileParentKey, "Software\\Orlenby", "Software\\Orlenby\\Quenlit"},
};

// The product's files and the names they take on the way in and aside.
std::vector<std::string> OurFileNames()
{
    std::vector<std::string> names;
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName}) {
        names.push_back(name);
        names.push_back(SideName(name, TemporaryExtension));
        names.push_back(SideName(name, KeptExtension));
    }
    return names;
}

void ExpectNoSideFiles(const std::string &directory)
{
    for (const std::string &name : OurFileNames())
        if (name.back() == '~')
            EXPECT_FALSE(Exists(directory + "\\" + name)) << name;
}

// The ways out of the error page that roll the install back, and Continue.
enum class Leave { Cancel, CloseBox, Back, ContinueOnceRemoved };

const char *LeaveName(Leave leave)
{
    switch (leave) {
    case Leave::Cancel:
        return "Cancel";
    case Leave::CloseBox:
        return "CloseBox";
    case Leave::Back:
        return "Back";
    default:
        return "ContinueOnceRemoved";
    }
}

// Leaves the error page by Cancel or the close box (answering Yes: the
// installer ends) or by Back (the ready page comes).
bool LeaveErrorPage(Installer *installer, HWND page, Leave leave)
{
    if (leave == Leave::Back)
        return Go(installer, page, IDC_ERROR_BACK, PageKind::Ready) != nullptr;
    if (leave == Leave::Cancel) {
        if (!Click(installer, page, IDCANCEL) || !AnswerStopQuestion(installer, nullptr, IDYES))
            return false;
    } else if (!CloseMainWindow(installer) || !AnswerStopQuestion(installer, FindMainWindow(*installer), IDYES)) {
        return false;
    }
    // Nothing of the run is left: the user cancelled.
    DWORD exitCode = 99;
    return WaitForExit(installer, &exitCode) && exitCode == ExitCancelled;
}

// The seam's failures last until this file exists.
constexpr char SeamClearedFile[] = "C:\\fault seam cleared";
constexpr DWORD InjectedCode = ERROR_ACCESS_DENIED;

std::string FaultCaseName(const testing::TestParamInfo<FaultCase> &info)
{
    return info.param.name;
}

void PrintTo(const FaultCase &fault, std::ostream *stream)
{
    *stream << "action " << fault.action << " (" << fault.name << ")";
}

} // namespace

class FlowFaultTest : public FlowTest, public testing::WithParamInterface<FaultCase> {
protected:
    // The first directory of the install directory's chain that is missing
    // in a fresh prefix ("C:\Program Files\Orlenby").
    std::string ChainDirectory() const { return directory.substr(0, directory.rfind('\\')); }
    std::string SubjectFile() const { return directory + "\\" + GetParam().subject; }

    // Puts the cause in place; the error page's text for it goes to
    // `expectedText`, built from the system's own answer to the same call.
    void MakeCause()
    {
        const FaultCase &fault = GetParam();
        switch (fault.cause) {
        case Cause::FileInDirectoryChain: {
            ASSERT_TRUE(MakeFile(ChainDirectory().c_str(), "in the way"));
            BOOL made = CreateDirectoryA(directory.c_str(), nullptr);
            DWORD code = GetLastError();
            ASSERT_FALSE(made);
            expectedText = ErrorText(code, "Create Directory", directory);
            break;
        }
        case Cause::DirectoryNamedLikeFile: {
            // The entry is written beside its name, then renamed over it;
            // the failure names the product's file, not the side file.
            ASSERT_TRUE(MakeDirectories(SubjectFile()));
            std::string probe = directory + "\\probe";
            ASSERT_TRUE(MakeFile(probe.c_str(), "probe"));
            BOOL renamed = MoveFileExA(probe.c_str(), SubjectFile().c_str(), MOVEFILE_REPLACE_EXISTING);
            DWORD code = GetLastError();
            ASSERT_FALSE(renamed);
            ASSERT_TRUE(DeleteFileA(probe.c_str()));
            expectedText = ErrorText(code, "MoveFileEx", SubjectFile());
            break;
        }
        case Cause::FileHeldOpen: {
            // Before anything of it is kept, the earlier file must be free
            // to go: opened for deletion.
            ASSERT_TRUE(ClaimAsOurs(directory));
            held = Hold(SubjectFile());
            ASSERT_TRUE(held);
            HANDLE opened = CreateFileA(SubjectFile().c_str(), DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
            DWORD code = GetLastError();
            if (opened != INVALID_HANDLE_VALUE)
                CloseHandle(opened);
            ASSERT_EQ(opened, INVALID_HANDLE_VALUE);
            expectedText = ErrorText(code, "CreateFile", SubjectFile());
            break;
        }
        case Cause::VolatileParentKey: {
            ASSERT_TRUE(RemakeKey(fault.subject, true));
            HKEY key;
            LONG code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, fault.childKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
            if (code == ERROR_SUCCESS)
                RegCloseKey(key);
            ASSERT_EQ(code, ERROR_CHILD_MUST_BE_VOLATILE);
            expectedText = ErrorText(static_cast<DWORD>(code), "RegCreateKey", fault.childKey);
            break;
        }
        case Cause::InjectedSetValue: {
            std::string setting = std::string("RegSetValueEx|") + fault.subject + "|" +
                                  std::to_string(InjectedCode) + "|" + SeamClearedFile;
            ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", setting.c_str()));
            expectedText = ErrorText(InjectedCode, "RegSetValueEx", fault.subject);
            break;
        }
        }
    }

    void RemoveCause()
    {
        const FaultCase &fault = GetParam();
        switch (fault.cause) {
        case Cause::FileInDirectoryChain:
            ASSERT_TRUE(DeleteFileA(ChainDirectory().c_str()));
            break;
        case Cause::DirectoryNamedLikeFile:
            ASSERT_TRUE(RemoveDirectoryA(SubjectFile().c_str()));
            break;
        case Cause::FileHeldOpen:
            Release(held);
            break;
        case Cause::VolatileParentKey:
            ASSERT_TRUE(RemakeKey(fault.subject, false));
            break;
        case Cause::InjectedSetValue:
            ASSERT_TRUE(MakeFile(SeamClearedFile, ""));
            break;
        }
    }

    const std::string directory = DefaultInstallDirectory();
    std::string expectedText;
    HANDLE held = nullptr;
};

TEST_P(FlowFaultTest, ErrorPageNamesTheCauseAndContinueCompletesOnceItIsRemoved)
{
    const FaultCase &fault = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeCause());
    ASSERT_TRUE(Start(fault.cause == Cause::InjectedSetValue ? FaultInstallerPath() : FlowInstallerPath()));

    HWND page = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expectedText);
    printf("the error page says: %s\n", ReadItemText(page, IDC_ERROR_TEXT).c_str());
    ExpectActionsBefore(directory, fault.action);

    // While the cause stands, the whole sequence runs again and stops at
    // the same action.
    page = Go(&installer, page, IDOK, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expectedText);
    ExpectActionsBefore(directory, fault.action);

    ASSERT_NO_FATAL_FAILURE(RemoveCause());
    page = Go(&installer, page, IDOK, PageKind::Finish);
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, page, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    ExpectInstalled(directory);
    ExpectNoSideFiles(directory);
}

INSTANTIATE_TEST_SUITE_P(Actions, FlowFaultTest, testing::ValuesIn(FaultCases), FaultCaseName);

// ---- Rollback of a first install

class FirstInstallRollbackTest : public FlowFaultTest {};

TEST_P(FirstInstallRollbackTest, LeavingTheErrorPageLeavesNothingOfOurs)
{
    const FaultCase &fault = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeCause());
    ASSERT_TRUE(Start(FaultInstallerPath()));
    HWND page = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expectedText);

    for (Leave leave : {Leave::Back, Leave::Cancel}) {
        SCOPED_TRACE(LeaveName(leave));
        ASSERT_TRUE(LeaveErrorPage(&installer, page, leave));
        // What the test put there stays: the cause (a file or folder of
        // the subject's name, the held file's own bytes, the parent key).
        for (const std::string &name : OurFileNames()) {
            std::string path = directory + "\\" + name;
            if (fault.subject && name == fault.subject) {
                if (fault.cause == Cause::FileHeldOpen) {
                    // Read through the test's own handle: no one else can.
                    char bytes[16] = {};
                    DWORD count = 0;
                    SetFilePointer(held, 0, nullptr, FILE_BEGIN);
                    EXPECT_TRUE(ReadFile(held, bytes, sizeof bytes, &count, nullptr));
                    EXPECT_EQ(std::string(bytes, count), "held open") << name;
                }
                continue;
            }
            // The record of ours that the test wrote to claim the held file.
            if (fault.cause == Cause::FileHeldOpen && name == RecordFileName)
                continue;
            EXPECT_FALSE(Exists(path)) << name;
        }
        bool testMadeTheDirectory =
            fault.cause == Cause::DirectoryNamedLikeFile || fault.cause == Cause::FileHeldOpen;
        if (!testMadeTheDirectory) {
            DWORD attributes = GetFileAttributesA(ChainDirectory().c_str());
            EXPECT_TRUE(attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                << ChainDirectory();
        }
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
        if (fault.cause != Cause::VolatileParentKey || strcmp(fault.subject, "Software\\Orlenby") != 0)
            EXPECT_FALSE(RegistryKeyExists("HKLM\\Software\\Orlenby\\"));
        if (leave == Leave::Back) {
            // From the ready page the install runs again and fails again.
            HWND ready = WaitForPage(&installer, PageKind::Ready);
            ASSERT_TRUE(ready);
            page = Go(&installer, ready, IDOK, PageKind::Error);
            ASSERT_TRUE(page);
            EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), expectedText);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, FirstInstallRollbackTest, testing::ValuesIn(FaultCases), FaultCaseName);

// ---- Rollback of an upgrade

namespace {

struct UpgradeCase {
    const char *name;
    Cause cause;
    const char *subject; // the held file, or the value the seam refuses
};

// Failures at and after each file and value that an upgrade replaces.
const UpgradeCase UpgradeCases[] = {
    {"DictionaryHeldOpen", Cause::FileHeldOpen, "Italian.dic"},
    {"UninstallerHeldOpen", Cause::FileHeldOpen, "Uninstall.exe"},
    {"DisplayName", Cause::InjectedSetValue, "DisplayName"},
    {"UninstallString", Cause::InjectedSetValue, "UninstallString"},
    {"URLInfoAbout", Cause::InjectedSetValue, "URLInfoAbout"},
    {"ProductKey", Cause::InjectedSetValue, ""},
    {"RecordHeldOpen", Cause::FileHeldOpen, "install.log"},
};

using UpgradeParam = std::tuple<UpgradeCase, Leave>;

void PrintTo(const UpgradeCase &fault, std::ostream *stream)
{
    *stream << fault.name;
}

void PrintTo(Leave leave, std::ostream *stream)
{
    *stream << LeaveName(leave);
}

std::string UpgradeCaseName(const testing::TestParamInfo<UpgradeParam> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + LeaveName(std::get<1>(info.param));
}

// A file as the test reads it back: bytes, attributes and times.
struct FileState {
    bool exists;
    std::string bytes;
    DWORD attributes;
    FILETIME created, written;
};

FileState ReadFileState(const std::string &path)
{
    FileState state = {};
    WIN32_FILE_ATTRIBUTE_DATA data;
    state.exists = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0;
    if (state.exists) {
        state.attributes = data.dwFileAttributes;
        state.created = data.ftCreationTime;
        state.written = data.ftLastWriteTime;
        ReadWholeFile(path, &state.bytes);
    }
    return state;
}

void ExpectSameFile(const FileState &before, const FileState &after, const std::string &name)
{
    SCOPED_TRACE(name);
    ASSERT_EQ(before.exists, after.exists);
    EXPECT_TRUE(before.bytes == after.bytes) << "the bytes differ: " << before.bytes.size() << " bytes before, "
                                             << after.bytes.size() << " after";
    EXPECT_EQ(before.attributes, after.attributes);
    EXPECT_EQ(CompareFileTime(&before.written, &after.written), 0);
}

} // namespace

class UpgradeRollbackTest : public FlowTest, public testing::WithParamInterface<UpgradeParam> {
protected:
    // A whole install, then the dictionary's bytes (made read-only) and the
    // display name changed, as an earlier version would have left them.
    void InstallEarlierVersion()
    {
        ASSERT_NO_FATAL_FAILURE(InstallThroughThePages());
        std::string dictionary = directory + "\\" + Product::DictionaryEntry;
        ASSERT_TRUE(MakeFile(dictionary.c_str(), "the earlier version's dictionary\r\n"));
        ASSERT_TRUE(SetFileAttributesA(dictionary.c_str(), FILE_ATTRIBUTE_READONLY));
        HKEY key;
        std::string keyPath = std::string(Product::UninstallKey).substr(5);
        keyPath.pop_back();
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        static const char earlierName[] = "Orlenby's earlier Quenlit";
        ASSERT_EQ(RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE *>(earlierName),
                                 sizeof earlierName),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        for (const std::string &name : OurFileNames())
            files.push_back(ReadFileState(directory + "\\" + name));
        for (const ExpectedValue &value : ExpectedValues(directory))
            values.push_back(ReadRegistryPath(value.path));
    }

    void ExpectEarlierVersion()
    {
        std::vector<std::string> names = OurFileNames();
        for (size_t i = 0; i < names.size(); ++i)
            ExpectSameFile(files[i], ReadFileState(directory + "\\" + names[i]), names[i]);
        std::vector<ExpectedValue> expected = ExpectedValues(directory);
        for (size_t i = 0; i < expected.size(); ++i) {
            RegistryValue now = ReadRegistryPath(expected[i].path);
            EXPECT_EQ(now.result, values[i].result) << expected[i].path;
            EXPECT_EQ(now.type, values[i].type) << expected[i].path;
            EXPECT_EQ(now.bytes, values[i].bytes) << expected[i].path;
        }
    }

    const std::string directory = DefaultInstallDirectory();
    std::vector<FileState> files;
    std::vector<RegistryValue> values;
};

TEST_P(UpgradeRollbackTest, TheEarlierInstallComesBackByteForByteOrContinueCompletes)
{
    const UpgradeCase &fault = std::get<0>(GetParam());
    Leave leave = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion());
    HANDLE held = nullptr;
    if (fault.cause == Cause::FileHeldOpen) {
        // Read access only: the earlier dictionary is read-only.
        std::string path = directory + "\\" + fault.subject;
        held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
        heldFiles.push_back(held);
    } else {
        std::string setting = std::string("RegSetValueEx|") + fault.subject + "|" + std::to_string(InjectedCode) +
                              "|" + SeamClearedFile;
        ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", setting.c_str()));
    }

    // An upgrade: the directory page is left out.
    ASSERT_TRUE(Start(FaultInstallerPath()));
    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Ready);
    page = Go(&installer, page, IDOK, PageKind::Error);
    ASSERT_TRUE(page);
    printf("the error page says: %s\n", ReadItemText(page, IDC_ERROR_TEXT).c_str());

    if (leave == Leave::ContinueOnceRemoved) {
        if (held)
            Release(held);
        else
            ASSERT_TRUE(MakeFile(SeamClearedFile, ""));
        ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
        ExpectInstalled(directory);
        ExpectNoSideFiles(directory);
        return;
    }
    // The seam's refusal ends here, so that the rollback can write the
    // earlier value back; a held file stays held through the rollback.
    if (!held)
        ASSERT_TRUE(MakeFile(SeamClearedFile, ""));
    ASSERT_TRUE(LeaveErrorPage(&installer, page, leave));
    if (held)
        Release(held);
    ExpectEarlierVersion();
    if (leave == Leave::Back) {
        // The rolled-back attempt leaves no mark on the next one: it
        // completes and the installer ends as installed.
        HWND ready = WaitForPage(&installer, PageKind::Ready);
        ASSERT_TRUE(ready);
        ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(ready));
        ExpectInstalled(directory);
        ExpectNoSideFiles(directory);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, UpgradeRollbackTest,
                         testing::Combine(testing::ValuesIn(UpgradeCases),
                                          testing::Values(Leave::Cancel, Leave::CloseBox, Leave::Back,
                                                          Leave::ContinueOnceRemoved)),
                         UpgradeCaseName);
