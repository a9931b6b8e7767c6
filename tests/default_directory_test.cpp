// The default install directory and the shell version it depends on.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <string>

#include "pages/directory_page.h"
#include "system/status.h"

static std::string ShellProgramFiles()
{
    char path[MAX_PATH] = "";
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path), S_OK);
    return path;
}

TEST(ShellVersionTest, SystemShellIsReadFromTheSystemDirectory)
{
    uint32_t version = ReadShellVersion("Shell32.dll");
    EXPECT_GE(version, 0x00050000u) << std::hex << version;
}

TEST(ShellVersionTest, MissingLibraryOrExportGivesZero)
{
    EXPECT_EQ(ReadShellVersion("no-such-library.dll"), 0u);
    // kernel32 exports no DllGetVersion.
    EXPECT_EQ(ReadShellVersion("kernel32.dll"), 0u);
}

TEST(ShellVersionTest, CopyPlantedInTheCurrentDirectoryIsNotLoaded)
{
    // A library found by a bare name in the current directory would be
    // loaded by a plain LoadLibrary; the shell version must not come from it.
    char system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryA(system, sizeof system), 0u);
    std::string original = std::string(system) + "\\shell32.dll";
    ASSERT_TRUE(CreateDirectoryA("C:\\planted", nullptr));
    ASSERT_TRUE(CopyFileA(original.c_str(), "C:\\planted\\planted.dll", FALSE));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\planted"));

    HMODULE control = LoadLibraryA("planted.dll");
    EXPECT_NE(control, nullptr) << "the planted copy should be loadable by its bare name";
    if (control)
        FreeLibrary(control);
    EXPECT_EQ(ReadShellVersion("planted.dll"), 0u);
}

TEST(DefaultDirectoryTest, OldOrUnknownShellGivesTheFixedFolder)
{
    static const uint32_t versions[] = {0, 0x00040000, 0x0004FFFF};
    for (uint32_t version : versions) {
        SCOPED_TRACE(version);
        ShellVersion = version;
        TheErrorReport = ErrorReport{1234, "untouched"};
        char buffer[260];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetDefaultDirectory(buffer, sizeof buffer, "\\Orlenby\\Quenlit"), Ok);
        EXPECT_STREQ(buffer, "C:\\Program Files\\Orlenby\\Quenlit");
        EXPECT_EQ(TheErrorReport.code, 1234);
    }
}

TEST(DefaultDirectoryTest, RealShellNamesTheProgramFilesFolder)
{
    ShellVersion = ReadShellVersion("Shell32.dll");
    char buffer[260];
    EXPECT_EQ(GetDefaultDirectory(buffer, sizeof buffer, "\\Orlenby\\Quenlit"), Ok);
    EXPECT_EQ(std::string(buffer), ShellProgramFiles() + "\\Orlenby\\Quenlit");

    char folder[260];
    EXPECT_EQ(GetProgramFilesFolder(nullptr, folder), Ok);
    EXPECT_EQ(std::string(folder), ShellProgramFiles());
}

TEST(DefaultDirectoryTest, SuffixThatDoesNotFitIsRefusedAndTheFolderKept)
{
    ShellVersion = 0;
    std::string suffix = "\\" + std::string(250, 'q');
    char buffer[260];
    Status status = GetDefaultDirectory(buffer, sizeof buffer, suffix.c_str());
    EXPECT_NE(status, Ok);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_STREQ(buffer, "C:\\Program Files");
    EXPECT_NE(strstr(TheErrorReport.text, "C:\\Program Files"), nullptr) << TheErrorReport.text;
}
