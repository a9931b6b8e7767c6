// Libraries planted where an installer is usually started from (beside it,
// in a downloads folder, and in its current directory) are never loaded:
// every library the installer has loaded comes from the system directory,
// or from the system's side-by-side store for the common controls of
// version 6 that its manifest asks for.
//
// A first run, walked to the ready page, gives the names of the libraries
// loaded so far, the system's own delayed loads included (listed with the
// system's module snapshot). A DLL that leaves a marker file when it is
// loaded is then planted under each of those names, and under the names
// the installer asks for at run time, in both folders; a second run walks
// the whole install, and no marker may appear.
#include "tests/e2e/install_flow_fixture.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "system/library_loading.h"
#include "tests/folder_names.h"

namespace {

constexpr char DownloadsFolder[] = "C:\\Downloads";
constexpr char CopiedInstaller[] = "C:\\Downloads\\installer.exe";
constexpr char CurrentFolder[] = "C:\\Current";
constexpr char MarkerFolder[] = "C:\\planted-markers";

std::string WinePath(const char *unixPath)
{
    std::string path = std::string("Z:") + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string SystemDirectory()
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, sizeof path);
    EXPECT_GT(length, 0u);
    return Lower(std::string(path, length));
}

// The full paths of the modules loaded in the installer's process, except
// the installer itself.
std::set<std::string> LoadedModules(const Installer &installer)
{
    std::set<std::string> paths;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, installer.processId);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    if (snapshot == INVALID_HANDLE_VALUE)
        return paths;
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
        std::string path = Lower(module.szExePath);
        if (path.size() < 4 || path.substr(path.size() - 4) != ".exe")
            paths.insert(path);
    }
    CloseHandle(snapshot);
    return paths;
}

std::string BaseName(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::set<std::string> Markers()
{
    return NamesIn(MarkerFolder);
}

std::string SideBySideStore()
{
    char path[MAX_PATH];
    UINT length = GetWindowsDirectoryA(path, sizeof path);
    EXPECT_GT(length, 0u);
    return Lower(std::string(path, length)) + "\\winsxs\\";
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The common controls come from the side-by-side store (the activation
// context maps comctl32.dll to version 6 there), every other library from
// the system directory.
void ExpectAllFromTheSystem(const std::set<std::string> &modules)
{
    std::string system = SystemDirectory() + "\\";
    std::string store = SideBySideStore();
    for (const std::string &path : modules) {
        if (BaseName(path) == "comctl32.dll")
            EXPECT_TRUE(StartsWith(path, store)) << path << " is not from " << store;
        else
            EXPECT_TRUE(StartsWith(path, system)) << path << " is not from " << system;
    }
}

} // namespace

class PlantedLibraryTest : public FlowTest {};

TEST_F(PlantedLibraryTest, PlantedCopiesAreNotLoadedAndTheInstallCompletes)
{
    ASSERT_TRUE(MakeDirectories(DownloadsFolder));
    ASSERT_TRUE(MakeDirectories(CurrentFolder));
    ASSERT_TRUE(CopyFileA(FlowInstallerPath().c_str(), CopiedInstaller, FALSE));
    ASSERT_TRUE(SetCurrentDirectoryA(CurrentFolder));

    // First run, nothing planted: which libraries are loaded by the ready
    // page, each a system one (a run-time library shipped beside the
    // installer would show here). Cancel leaves nothing installed.
    ASSERT_TRUE(Start(CopiedInstaller));
    HWND ready = ReachFlowPage(&installer, PageKind::Ready);
    ASSERT_NE(ready, nullptr);
    std::set<std::string> firstRun = LoadedModules(installer);
    ASSERT_FALSE(firstRun.empty());
    ExpectAllFromTheSystem(firstRun);
    ASSERT_TRUE(Click(&installer, ready, IDCANCEL));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDYES));
    ExpectCancelled();
    KillInstaller(&installer);

    // The names the installer asks for itself, and those of the first run.
    std::set<std::string> names = {Lower(ShellLibraryFile), "comctl32.dll"};
    for (const std::string &path : firstRun)
        names.insert(BaseName(path));
    std::string planted = WinePath(PLANTED_LIBRARY_UNIX_PATH);
    for (const std::string &name : names)
        for (const char *folder : {DownloadsFolder, CurrentFolder}) {
            std::string target = std::string(folder) + "\\" + name;
            EXPECT_TRUE(CopyFileA(planted.c_str(), target.c_str(), FALSE)) << target;
        }
    // The marker DLL works where it is planted: under a name the system
    // has no library of, a load by that bare name finds it in the current
    // directory, and it leaves its marker. (Wine loads its own copy for the
    // names of its system libraries whatever the search finds, so this is
    // the only name that shows the planting itself works.)
    const std::string control = "planted-control.dll";
    ASSERT_TRUE(CopyFileA(planted.c_str(), (std::string(CurrentFolder) + "\\" + control).c_str(), FALSE));
    HMODULE loaded = LoadLibraryA(control.c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    ASSERT_EQ(Markers(), std::set<std::string>{control});
    ASSERT_TRUE(DeleteFileA((std::string(MarkerFolder) + "\\" + control).c_str()));

    // Second run among the planted copies: the whole install, to the end.
    ASSERT_TRUE(Start(CopiedInstaller));
    HWND finish = ReachFlowPage(&installer, PageKind::Finish);
    ASSERT_NE(finish, nullptr);
    // Wine names a library of its own by the path where the search found a
    // file of that name, even when it loads its own code: so the planted
    // copies' paths appear for the libraries loaded before the installer's
    // first line, and only the markers tell what was really loaded.
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, finish, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    ExpectInstalled(DefaultInstallDirectory());
    EXPECT_TRUE(Markers().empty()) << "planted libraries were loaded: " << Markers().size();
    for (const std::string &name : Markers())
        ADD_FAILURE() << "loaded: " << name;
}
