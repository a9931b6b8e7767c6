// Install directories in any script: Cyrillic, Greek, Chinese and an emoji,
// given by a deployment tool through the system's wide command line, typed
// on the directory page, and read back from the registry as the system
// stores them (UTF-16). Also a temporary folder of such letters, and an
// install whose record a build before UTF-8 wrote in the Western code page.
//
// This program declares UTF-8 as its own code page (any_script_test.rc), so
// the shared helpers' 8-bit calls take these paths too; what a deployment
// tool does (start a program with CreateProcessW, read the program list's
// values) goes through the wide calls.
#include "tests/e2e/install_flow_fixture.h"

#include "tests/e2e/chooser_fixture.h"

#include <cstring>

#include "resources/resource_ids.h"
#include "base/product.h"

namespace {

std::string Utf8(const std::wstring &wide)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], bytes, nullptr, nullptr);
    return text;
}

bool ExistsWide(const std::string &path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A string value of the uninstall key, read wide, as UTF-8.
std::string UninstallValue(const wchar_t *name)
{
    std::wstring key = Wide(Product::UninstallKey);
    // The key's path without its root.
    key = key.substr(key.find(L'\\') + 1);
    wchar_t data[2048] = L"";
    DWORD size = sizeof data - sizeof(wchar_t);
    LSTATUS result =
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size);
    EXPECT_EQ(result, ERROR_SUCCESS) << Utf8(name);
    return Utf8(data);
}

// The directories, in UTF-8: each holds letters of no 8-bit code page but
// UTF-8, the emoji a character beyond the first 65536 (a surrogate pair).
const char *const Directories[] = {
    "C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B\\\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2"
    "\xD0\xB0\xD1\x80\xD1\x8C",                                              // C:\Программы\Словарь
    "C:\\\xCE\x9B\xCE\xB5\xCE\xBE\xCE\xB9\xCE\xBA\xCF\x8C",                  // C:\Λεξικό
    "C:\\\xE8\xAF\x8D\xE5\x85\xB8\\\xE6\x84\x8F\xE5\xA4\xA7\xE5\x88\xA9\xE8\xAF\xAD", // C:\词典\意大利语
    "C:\\Quenlit \xF0\x9F\x93\x96",                                         // C:\Quenlit 📖
};

class AnyScriptTest : public FlowTest {
protected:
    // Installed there and listed with that directory, read wide.
    void ExpectInstalledAndListed(const std::string &directory)
    {
        ExpectInstalled(directory);
        EXPECT_TRUE(ExistsWide(directory + "\\Italian.dic"));
        EXPECT_EQ(UninstallValue(L"InstallLocation"), directory);
        EXPECT_EQ(UninstallValue(L"QuietUninstallString"), UninstallCommand(directory) + " /S");
    }

    // The stored quiet command, run through the wide call, removes
    // everything (the uninstaller's own folders may take a moment longer);
    // a directory that was there before the install stays, empty.
    void ExpectRemovedByQuietCommand(const std::string &directory, const wchar_t *environment = nullptr,
                                     bool directoryWasThere = false)
    {
        DWORD exitCode = RunWide(UninstallValue(L"QuietUninstallString"), environment);
        EXPECT_EQ(exitCode, 0u) << SystemText(exitCode);
        for (const char *name : {"\\Italian.dic", "\\Uninstall.exe", "\\install.log"})
            for (int i = 0; i < 20 && ExistsWide(directory + name); ++i)
                Sleep(50);
        for (int i = 0; i < 20 && ExistsWide(directory) != directoryWasThere; ++i)
            Sleep(50);
        EXPECT_EQ(ExistsWide(directory), directoryWasThere) << directory;
        EXPECT_TRUE(RemoveDirectoryW(Wide(directory).c_str()) == directoryWasThere) << directory << ": not empty";
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        EXPECT_FALSE(RegistryKeyExists(Product::ProductKey));
    }

    DWORD SilentInstall(const std::string &directory)
    {
        return RunWide("\"" + FlowInstallerPath() + "\" /S /D=" + directory);
    }

    // Types `text` into the directory page's edit box as a keyboard does:
    // each UTF-16 unit as its own key (KEYEVENTF_UNICODE), down and up, into
    // the focused box of the installer's window in front.
    bool TypeWithKeyboard(HWND page, const std::string &text)
    {
        HWND edit = GetDlgItem(page, IDC_DIRECTORY_EDIT);
        // The focus comes by Tab's way, which selects the whole text: the
        // first character typed replaces it.
        if (!FocusControl(&installer, page, IDC_DIRECTORY_EDIT) || !SetForegroundWindow(FindMainWindow(installer)))
            return false;
        std::vector<INPUT> keys;
        for (wchar_t unit : Wide(text))
            for (DWORD up : {0ul, static_cast<unsigned long>(KEYEVENTF_KEYUP)}) {
                INPUT key = {};
                key.type = INPUT_KEYBOARD;
                key.ki.wScan = unit;
                key.ki.dwFlags = KEYEVENTF_UNICODE | up;
                keys.push_back(key);
            }
        if (SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) != keys.size())
            return false;
        return WaitUntil(&installer, "the edit box to hold " + text, [&] { return ReadText(edit) == text; });
    }
};

} // namespace

TEST_F(AnyScriptTest, ProgramUsesUtf8AsItsCodePage)
{
    // Otherwise the helpers below would not take these paths either.
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST_F(AnyScriptTest, SilentInstallIntoEachScriptIsListedAndRemovedByItsQuietCommand)
{
    for (const char *directory : Directories) {
        SCOPED_TRACE(directory);
        DWORD exitCode = SilentInstall(directory);
        ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
        ExpectInstalledAndListed(directory);
        // The record says it is UTF-8 and names the directory as it is.
        std::string record;
        ASSERT_TRUE(ReadWholeFile(std::string(directory) + "\\install.log", &record));
        EXPECT_EQ(record.rfind("Quenlit install record 2\r\n", 0), 0u);
        EXPECT_NE(record.find("\r\ndir:" + std::string(directory) + "\r\n"), std::string::npos);
        ExpectRemovedByQuietCommand(directory);
    }
}

TEST_F(AnyScriptTest, DirectoryPageTakesEachScript)
{
    for (const char *directory : Directories) {
        SCOPED_TRACE(directory);
        ASSERT_TRUE(Start());
        HWND page = ReachFlowPage(&installer, PageKind::Directory);
        ASSERT_TRUE(page);
        ASSERT_TRUE(TypeWithKeyboard(page, directory));
        page = Go(&installer, page, IDOK, PageKind::Ready);
        ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
        KillInstaller(&installer);
        ExpectInstalledAndListed(directory);
        ExpectRemovedByQuietCommand(directory);
    }
}

TEST_F(AnyScriptTest, ChooserShowsSortsAndHandsBackSuchNames)
{
    // Folders of each script beside each other, and one to install into.
    const std::string tree = "C:\\Scripts";
    const std::vector<std::string> names = {"alpha",
                                            "Zeta",
                                            "\xCE\x9B\xCE\xB5\xCE\xBE\xCE\xB9\xCE\xBA\xCF\x8C",     // Λεξικό
                                            "\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C", // Словарь
                                            "\xE6\x84\x8F\xE5\xA4\xA7\xE5\x88\xA9\xE8\xAF\xAD",     // 意大利语
                                            "\xF0\x9F\x93\x96"};                                      // 📖
    ASSERT_TRUE(MakeDirectories(tree));
    for (const std::string &name : names)
        ASSERT_TRUE(MakeDirectories(tree + "\\" + name));
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    ASSERT_TRUE(TypeWithKeyboard(page, tree));
    ASSERT_TRUE(Click(&installer, page, IDC_DIRECTORY_BROWSE));
    HWND chooser = WaitForChooser(&installer);
    ASSERT_TRUE(chooser);
    HWND list = GetDlgItem(chooser, IDC_CHOOSER_LIST);
    // In the order of their characters, ASCII letters folded; each with
    // the closed folder's icon.
    std::vector<ShownItem> items = ShownItems(ReadListItems(list));
    ASSERT_EQ(items.size(), 2 + names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(items[2 + i].caption, names[i]);
        EXPECT_EQ(items[2 + i].icon, items[2].icon);
        EXPECT_GE(items[2 + i].icon, 0);
    }
    // Into the Cyrillic folder by a double click, then OK.
    const std::string chosen = tree + "\\" + names[3];
    ASSERT_TRUE(ClickListItem(&installer, list, 2 + 3, 2));
    ASSERT_TRUE(WaitUntil(&installer, "the chooser to show " + chosen,
                          [&] { return ReadItemText(chooser, IDC_CHOOSER_PATH) == chosen; }));
    ASSERT_TRUE(Click(&installer, chooser, IDOK));
    ASSERT_TRUE(WaitUntilGone(&installer, chooser, "the chooser"));
    ASSERT_TRUE(WaitUntil(&installer, "the page to show " + chosen,
                          [&] { return ReadItemText(page, IDC_DIRECTORY_EDIT) == chosen; }));
    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
    KillInstaller(&installer);
    ExpectInstalledAndListed(chosen);
    ExpectRemovedByQuietCommand(chosen, nullptr, true);
    // The folders of the user's stay.
    EXPECT_TRUE(ExistsWide(tree + "\\" + names[0]));
}

TEST_F(AnyScriptTest, TemporaryFolderOfSuchLettersDoesNotStopTheRemoval)
{
    const std::string directory = Directories[0];
    const std::string temporary = "C:\\\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xBD\xD0\xBE"; // Временно
    ASSERT_TRUE(CreateDirectoryW(Wide(temporary).c_str(), nullptr));
    DWORD exitCode = SilentInstall(directory);
    ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
    // The uninstaller's environment: this one's, with TEMP and TMP there.
    std::wstring block;
    for (const wchar_t *name : {L"TEMP=", L"TMP="})
        block += name + Wide(temporary) + L'\0';
    wchar_t *own = GetEnvironmentStringsW();
    for (const wchar_t *entry = own; *entry; entry += wcslen(entry) + 1)
        if (_wcsnicmp(entry, L"TEMP=", 5) != 0 && _wcsnicmp(entry, L"TMP=", 4) != 0)
            block += std::wstring(entry) + L'\0';
    FreeEnvironmentStringsW(own);
    block += L'\0';
    ExpectRemovedByQuietCommand(directory, block.c_str());
}

// A product that a build before UTF-8 installed into a folder of the
// Western code page: its record is in code page 1252, under the first
// header. Made here from a new install by writing the record as that build
// wrote it.
class LegacyRecordTest : public AnyScriptTest {
protected:
    void MakeLegacyInstall()
    {
        DWORD exitCode = SilentInstall(Directory);
        ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
        std::string record;
        const std::string recordPath = std::string(Directory) + "\\install.log";
        ASSERT_TRUE(ReadWholeFile(recordPath, &record));
        ASSERT_EQ(record.rfind(Utf8Header, 0), 0u);
        std::string legacy = LegacyHeader + record.substr(strlen(Utf8Header));
        // "é" in UTF-8, each time, becomes its one byte of code page 1252.
        for (size_t at; (at = legacy.find("\xC3\xA9")) != std::string::npos;)
            legacy.replace(at, 2, "\xE9");
        ASSERT_NE(legacy.find("\r\ndir:C:\\Perch\xE9\r\n"), std::string::npos);
        ASSERT_TRUE(DeleteFileW(Wide(recordPath).c_str()));
        ASSERT_TRUE(MakeFile(recordPath.c_str(), legacy.c_str()));
    }

    static constexpr char Directory[] = "C:\\Perch\xC3\xA9"; // C:\Perché
    static constexpr char Utf8Header[] = "Quenlit install record 2\r\n";
    static constexpr char LegacyHeader[] = "Quenlit install record 1\r\n";
};

TEST_F(LegacyRecordTest, ItIsUpgradedThenRemoved)
{
    ASSERT_NO_FATAL_FAILURE(MakeLegacyInstall());
    // The upgrade takes the earlier directory from the product key.
    DWORD exitCode = RunWide("\"" + FlowInstallerPath() + "\" /S");
    ASSERT_EQ(exitCode, 0u) << SystemText(exitCode);
    ExpectInstalledAndListed(Directory);
    std::string record;
    ASSERT_TRUE(ReadWholeFile(std::string(Directory) + "\\install.log", &record));
    EXPECT_EQ(record.rfind(Utf8Header, 0), 0u);
    // The folder the first install made is still known as made by us.
    EXPECT_NE(record.find(std::string("\r\nmade:") + Directory + "\r\n"), std::string::npos);
    ExpectRemovedByQuietCommand(Directory);
}

TEST_F(LegacyRecordTest, ItIsRemovedAsItStands)
{
    ASSERT_NO_FATAL_FAILURE(MakeLegacyInstall());
    ExpectRemovedByQuietCommand(Directory);
}
