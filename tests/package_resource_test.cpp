// OpenPackage on a module that carries the PACKAGE resource (this test
// program, see package_resource_test.rc.in) and on one that does not.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "package/archive.h"
#include "tests/archive_walk.h"

// The module OpenPackage looks in; the installer's own lives in the shell.
HINSTANCE AppInstance;

namespace {

// Reads the whole file in binary mode into a string, 4096 bytes at a time. If the file cannot be
// opened, it records a non-fatal failure naming the path and returns an empty string, so the
// caller's size comparison fails instead of reading from a null file.
std::string ReadFileBytes(const char *path)
{
    std::string bytes;
    FILE *file = fopen(path, "rb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return bytes;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    fclose(file);
    return bytes;
}

// Opening this program's own module must leave ThePackage pointing at the resource bytes
// themselves. They must have the same size and content as package.zip on disk, with end one past
// the last byte and both directory pointers set.
TEST(PackageResourceTest, OpensTheArchiveOfAppInstanceInPlace)
{
    ThePackage = PackageArchive{};
    AppInstance = GetModuleHandleA(nullptr);
    ASSERT_EQ(OpenPackage(), Ok);

    std::string archive = ReadFileBytes(PACKAGE_ZIP_PATH);
    ASSERT_EQ(ThePackage.size, archive.size());
    EXPECT_EQ(memcmp(ThePackage.base, archive.data(), archive.size()), 0);
    EXPECT_EQ(ThePackage.end, ThePackage.base + ThePackage.size);
    EXPECT_NE(ThePackage.endRecord, nullptr);
    EXPECT_NE(ThePackage.centralDirectory, nullptr);

    for (const char *name : {"licence.txt", "Italian.dic", "Uninstall.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindEntry(name, nullptr, nullptr, nullptr), nullptr);
    }

    const uint8_t *data = nullptr;
    uint32_t length = 0;
    // The name is asked for in upper case and still finds "licence.txt", so the lookup is expected
    // to ignore case. The view it returns must lie wholly between base and end.
    ViewEntry("LICENCE.TXT", &data, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data, ThePackage.base);
    EXPECT_LE(length, static_cast<uint32_t>(ThePackage.end - data));
#ifdef LICENCE_PATH
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), length), ReadFileBytes(LICENCE_PATH));
#endif
}

TEST(PackageResourceTest, AModuleWithoutTheResourceFailsAndFindsNothing)
{
    ThePackage = PackageArchive{};
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);

    // The system's own answer for the same lookup, to compare the record with.
    SetLastError(0);
    ASSERT_EQ(FindResourceA(kernel, "PACKAGE", "PACKAGE"), nullptr);
    DWORD expectedCode = GetLastError();
    ASSERT_NE(expectedCode, 0u);

    AppInstance = kernel;
    // A non-null dummy goes into endRecord before the failing open. The later null check then
    // shows that OpenPackage clears the field on failure, not merely that the reset left it null.
    ThePackage.endRecord = reinterpret_cast<const uint8_t *>(&expectedCode);
    EXPECT_EQ(OpenPackage(), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, static_cast<int32_t>(expectedCode));
    std::string text = TheErrorReport.text;
    // Only the tail of the text is fixed: call name, code in decimal, then the resource name in
    // parentheses. Whatever comes before it is not checked here.
    std::string suffix = "(FindResource) (" + std::to_string(expectedCode) + ") ((PACKAGE))";
    ASSERT_GE(text.size(), suffix.size());
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);

    EXPECT_EQ(ThePackage.endRecord, nullptr);
    EXPECT_EQ(ThePackage.end, nullptr);
    EXPECT_EQ(ThePackage.centralDirectory, nullptr);
    EXPECT_EQ(FindEntry("licence.txt", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntry(nullptr, nullptr, nullptr, nullptr), nullptr);
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ViewEntry("licence.txt", &data, &length);
    EXPECT_EQ(data, nullptr);
}

} // namespace
