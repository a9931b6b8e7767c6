// The install actions made to fail (each of the first eleven, a string and a
// DWORD value of the later ones, and the product key): the error page names
// the cause, what the earlier actions wrote stays, Continue while the cause
// stands fails again at the same place, and Continue after the cause is
// removed completes the install.
//
// Real causes where Wine enforces them; for the values, which nothing
// outside the program can refuse, the test copy of the installer with the
// fault seam (INSTALLER_FAULT) makes RegSetValueEx fail with a real code.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>

#include "resources/resource_ids.h"
#include "shell/product.h"

namespace {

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
            ASSERT_TRUE(MakeDirectories(SubjectFile()));
            DWORD code = CodeOfRewriting(SubjectFile(), CREATE_NEW);
            ASSERT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
            expectedText = ErrorText(code, "CreateFile", SubjectFile());
            break;
        }
        case Cause::FileHeldOpen: {
            ASSERT_TRUE(MakeDirectories(directory));
            held = Hold(SubjectFile());
            ASSERT_TRUE(held);
            DWORD code = CodeOfRewriting(SubjectFile(), TRUNCATE_EXISTING);
            ASSERT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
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
}

INSTANTIATE_TEST_SUITE_P(Actions, FlowFaultTest, testing::ValuesIn(FaultCases), FaultCaseName);
