// Both programs on a system that ignores the manifest's UTF-8 code page
// (before Windows 10 1903): copies whose manifest lacks the setting run in
// the Western code page (1252) here, as today's programs did. A folder of
// that code page installs and is removed as before; a name outside it
// cannot reach the programs and is refused with nothing changed; and a
// record that a system with UTF-8 wrote is still read.
#include "tests/e2e/install_flow_fixture.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/product.h"

namespace {

constexpr char ActiveCodePage[] = "<activeCodePage";

BOOL CALLBACK TakeLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR into)
{
    *reinterpret_cast<WORD *>(into) = language;
    return FALSE;
}

// The program's manifest without the activeCodePage element.
bool DropCodePageSetting(const std::string &program)
{
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    std::string manifest;
    if (loaded)
        manifest.assign(static_cast<const char *>(LockResource(loaded)), SizeofResource(module, found));
    WORD language = 0;
    EnumResourceLanguagesA(module, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), TakeLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    if (module)
        FreeLibrary(module);
    size_t start = manifest.find(ActiveCodePage);
    size_t end = manifest.find("</activeCodePage>", start);
    if (start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << program << ": no activeCodePage in its manifest";
        return false;
    }
    manifest.erase(start, end + strlen("</activeCodePage>") - start);
    HANDLE update = BeginUpdateResourceA(program.c_str(), FALSE);
    return update &&
           UpdateResourceA(update, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), language, &manifest[0],
                           static_cast<DWORD>(manifest.size())) &&
           EndUpdateResourceA(update, FALSE);
}

class LegacyCodePageTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // This program has no manifest: the prefix's own code page.
        ASSERT_EQ(GetACP(), 1252u);
        ASSERT_TRUE(CreateDirectoryA("C:\\legacy", nullptr));
        ASSERT_TRUE(CopyFileA(FlowInstallerPath().c_str(), Legacy, FALSE));
        ASSERT_TRUE(DropCodePageSetting(Legacy));
    }

    DWORD Install(const std::string &installer, const std::string &directoryUtf8)
    {
        return RunWide("\"" + installer + "\" /S /D=" + directoryUtf8);
    }

    std::string Record()
    {
        std::string record;
        EXPECT_TRUE(ReadWholeFile(std::string(Perche) + "\\install.log", &record));
        return record;
    }

    static constexpr char Legacy[] = "C:\\legacy\\installer.exe";
    // C:\Perché in code page 1252, and in UTF-8 for the wide command line.
    static constexpr char Perche[] = "C:\\Perch\xE9";
    static constexpr char PercheUtf8[] = "C:\\Perch\xC3\xA9";
};

} // namespace

TEST_F(LegacyCodePageTest, WesternFolderInstallsWithTheFirstHeaderAndIsRemoved)
{
    DWORD exitCode = Install(Legacy, PercheUtf8);
    ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
    ExpectInstalled(Perche);
    EXPECT_EQ(Record().rfind("Quenlit install record 1\r\n", 0), 0u);
    EXPECT_NE(Record().find(std::string("\r\ndir:") + Perche + "\r\n"), std::string::npos);
    // Its own uninstaller as well, without the setting.
    ASSERT_TRUE(DropCodePageSetting(std::string(Perche) + "\\Uninstall.exe"));
    RemoveByQuietCommand();
    EXPECT_FALSE(Exists(Perche));
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
}

TEST_F(LegacyCodePageTest, NameOutsideTheCodePageIsRefusedAndChangesNothing)
{
    // C:\Словарь reaches the program as "C:\???????".
    const std::string cyrillic = "C:\\\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C";
    DWORD exitCode = Install(Legacy, cyrillic);
    EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine)) << SystemText(exitCode);
    EXPECT_EQ(GetFileAttributesW(Wide(cyrillic).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
}

TEST_F(LegacyCodePageTest, RecordInUtf8IsReadForAnUpgrade)
{
    DWORD exitCode = Install(FlowInstallerPath(), PercheUtf8);
    ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
    ASSERT_EQ(Record().rfind("Quenlit install record 2\r\n", 0), 0u);
    exitCode = Install(Legacy, PercheUtf8);
    ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
    ExpectInstalled(Perche);
    // The folder the first install made is still known as made by us.
    EXPECT_EQ(Record().rfind("Quenlit install record 1\r\n", 0), 0u);
    EXPECT_NE(Record().find(std::string("\r\nmade:") + Perche + "\r\n"), std::string::npos);
    RemoveByQuietCommand();
    EXPECT_FALSE(Exists(Perche));
}
