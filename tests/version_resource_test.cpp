// The version resources of the shipped programs, read the way the system's
// file properties read them: the translation first, then each text of the
// block it names, and the fixed record with the version numbers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/product_version.h"

namespace {

struct Program {
    const char *unixPath;
    const char *description;
    const char *fileName;
    const char *italianDescription;
};

const Program Programs[] = {
    {INSTALLER_UNIX_PATH, PRODUCT_INSTALLER_DESCRIPTION, PRODUCT_INSTALLER_FILE, PRODUCT_INSTALLER_DESCRIPTION_IT},
    {UNINSTALLER_UNIX_PATH, PRODUCT_UNINSTALLER_DESCRIPTION, PRODUCT_UNINSTALLER_FILE,
     PRODUCT_UNINSTALLER_DESCRIPTION_IT},
};

// The Linux root is drive Z: under Wine.
std::string WindowsPath(const char *unixPath)
{
    std::string path = std::string("Z:") + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool LoadVersionInfo(const char *unixPath, std::vector<char> *info)
{
    std::string path = WindowsPath(unixPath);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return false;
    info->assign(size, 0);
    return GetFileVersionInfoA(path.c_str(), 0, size, info->data()) != 0;
}

// The string block named by the first translation, as "\StringFileInfo\llllcccc\".
bool StringBlockPath(std::vector<char> &info, std::string *path)
{
    struct Translation {
        WORD language;
        WORD codePage;
    } *translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                        &length) ||
        length < sizeof(Translation))
        return false;
    char text[64];
    snprintf(text, sizeof text, "\\StringFileInfo\\%04x%04x\\", translations->language, translations->codePage);
    *path = text;
    return true;
}

std::string QueryString(std::vector<char> &info, const std::string &path)
{
    char *text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void **>(&text), &length) || !text)
        return "(missing)";
    return text;
}

} // namespace

TEST(VersionResourceTest, TextsSayWhatEachProgramIs)
{
    for (const Program &program : Programs) {
        SCOPED_TRACE(program.fileName);
        std::vector<char> info;
        ASSERT_TRUE(LoadVersionInfo(program.unixPath, &info)) << "error " << GetLastError();
        std::string block;
        ASSERT_TRUE(StringBlockPath(info, &block));
        const struct {
            const char *name;
            const char *expected;
        } texts[] = {
            {"CompanyName", PRODUCT_COMPANY},
            {"FileDescription", program.description},
            {"FileVersion", PRODUCT_VERSION_TEXT},
            {"InternalName", program.fileName},
            {"LegalCopyright", PRODUCT_COPYRIGHT},
            {"OriginalFilename", program.fileName},
            {"ProductName", PRODUCT_NAME},
            {"ProductVersion", PRODUCT_VERSION_TEXT},
        };
        for (const auto &text : texts) {
            SCOPED_TRACE(text.name);
            EXPECT_EQ(QueryString(info, block + text.name), text.expected);
        }
    }
}

TEST(VersionResourceTest, FixedRecordHoldsTheVersionNumbersOfTheText)
{
    for (const Program &program : Programs) {
        SCOPED_TRACE(program.fileName);
        std::vector<char> info;
        ASSERT_TRUE(LoadVersionInfo(program.unixPath, &info)) << "error " << GetLastError();
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
        ASSERT_GE(length, sizeof *fixed);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, DWORD(PRODUCT_VERSION_MAJOR) << 16 | PRODUCT_VERSION_MINOR);
        EXPECT_EQ(fixed->dwFileVersionLS, DWORD(PRODUCT_VERSION_PATCH) << 16);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
        // Neither a debug build nor a pre-release.
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

        char numbers[32];
        snprintf(numbers, sizeof numbers, "%u.%u.%u", unsigned(HIWORD(fixed->dwFileVersionMS)),
                 unsigned(LOWORD(fixed->dwFileVersionMS)), unsigned(HIWORD(fixed->dwFileVersionLS)));
        EXPECT_STREQ(numbers, PRODUCT_VERSION_TEXT);
    }
}

// The translation lists US English first and Italian second, each naming a
// block of its own; the Italian one describes the program in Italian and
// repeats every other text.
TEST(VersionResourceTest, ItalianBlockDescribesEachProgramInItalian)
{
    for (const Program &program : Programs) {
        SCOPED_TRACE(program.fileName);
        std::vector<char> info;
        ASSERT_TRUE(LoadVersionInfo(program.unixPath, &info)) << "error " << GetLastError();
        const WORD *translations = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                                   reinterpret_cast<void **>(const_cast<WORD **>(&translations)), &length));
        ASSERT_EQ(length, 4 * sizeof(WORD));
        EXPECT_EQ(translations[0], 0x0409);
        EXPECT_EQ(translations[2], 0x0410);
        EXPECT_EQ(translations[3], 1200);
        const std::string italian = "\\StringFileInfo\\041004b0\\";
        EXPECT_EQ(QueryString(info, italian + "FileDescription"), program.italianDescription);
        EXPECT_NE(QueryString(info, italian + "FileDescription"), program.description);
        for (const char *name : {"CompanyName", "FileVersion", "OriginalFilename", "ProductName"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(QueryString(info, italian + name), QueryString(info, "\\StringFileInfo\\040904b0\\" + std::string(name)));
        }
    }
}
