// The start-up check of the payload archive, under Wine: the archive as a
// whole against its recorded size and CRC-32, then the entries the
// installer needs. The fixtures are the installer's own package.zip with a
// few bytes changed here; the resource cases use this program's own
// PACKAGE and PACKAGECHECK resources (package_resource_test.rc) and a copy
// of the installer whose check record is removed or replaced.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "package/archive.h"
#include "tests/archive_walk.h"
#include "package/package_check.h"
#include "tests/system_text.h"

// The module OpenCheckedPackage looks in; the installer's own lives in the
// shell.
HINSTANCE AppInstance;

namespace {

const char *const Needed[] = {"licence.txt", "Italian.dic", "Uninstall.exe"};
constexpr size_t NeededCount = sizeof Needed / sizeof Needed[0];

std::vector<uint8_t> ReadBytes(const char *path)
{
    std::vector<uint8_t> bytes;
    FILE *file = fopen(path, "rb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return bytes;
    uint8_t buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    fclose(file);
    return bytes;
}

// What tools/make_package_check.py writes for `archive`.
std::vector<uint8_t> RecordOf(const std::vector<uint8_t> &archive)
{
    uint32_t size = static_cast<uint32_t>(archive.size());
    uint32_t crc = static_cast<uint32_t>(crc32(0, archive.data(), static_cast<uInt>(archive.size())));
    std::vector<uint8_t> record(PackageCheckRecordSize);
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<uint8_t>(size >> 8 * i);
        record[4 + i] = static_cast<uint8_t>(crc >> 8 * i);
    }
    return record;
}

size_t Find(const std::vector<uint8_t> &bytes, const std::string &text, size_t from = 0)
{
    auto at = std::search(bytes.begin() + from, bytes.end(), text.begin(), text.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

Status Check(const std::vector<uint8_t> &archive, const std::vector<uint8_t> &record)
{
    return CheckArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size()), record.data(),
                             static_cast<uint32_t>(record.size()), Needed, NeededCount);
}

bool ArchiveIsUnset()
{
    return ThePackage.base == nullptr && ThePackage.end == nullptr && ThePackage.centralDirectory == nullptr &&
           FindEntry(nullptr, nullptr, nullptr, nullptr) == nullptr;
}

std::string Hex(uint32_t value)
{
    char text[9];
    snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

class PackageCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        ThePackage = PackageArchive{};
        TheErrorReport = ErrorReport{};
        archive = ReadBytes(PACKAGE_ZIP_PATH);
        ASSERT_GT(archive.size(), 1000u);
        record = RecordOf(archive);
    }

    // The end record: the last signature in the archive.
    size_t EndRecord() const
    {
        static const std::string signature("PK\x05\x06", 4);
        size_t found = std::string::npos;
        for (size_t at = Find(archive, signature); at != std::string::npos; at = Find(archive, signature, at + 1))
            found = at;
        return found;
    }

    // The central directory header's copy of an entry's name: the last one
    // in the archive (the local header's copy comes first).
    size_t CentralName(const std::string &name) const
    {
        size_t found = std::string::npos;
        for (size_t at = Find(archive, name); at != std::string::npos; at = Find(archive, name, at + 1))
            found = at;
        return found;
    }

    std::vector<uint8_t> archive;
    std::vector<uint8_t> record;
};

TEST_F(PackageCheckTest, TheWholePackagePassesAndIsOpen)
{
    ASSERT_EQ(Check(archive, record), Ok) << TheErrorReport.text;
    EXPECT_EQ(ThePackage.base, archive.data());
    EXPECT_EQ(ThePackage.end, archive.data() + archive.size());
    for (const char *name : Needed) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindEntry(name, nullptr, nullptr, nullptr), nullptr);
    }
}

// One changed byte anywhere fails the check before anything is looked up;
// the archive is left unset, so nothing can be read from it.
TEST_F(PackageCheckTest, OneDamagedByteAnywhereFails)
{
    struct Place {
        const char *what;
        size_t offset;
    };
    ASSERT_EQ(OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())), Ok);
    const uint8_t *licence = nullptr;
    uint32_t licenceLength = 0;
    ViewEntry("licence.txt", &licence, &licenceLength);
    ASSERT_NE(licence, nullptr);
    const Place places[] = {
        {"the first byte (a local header's signature)", 0},
        {"the licence text", static_cast<size_t>(licence - archive.data()) + licenceLength / 2},
        {"the middle of the archive", archive.size() / 2},
        {"a central directory name", CentralName("Italian.dic")},
        {"the end record's directory offset", EndRecord() + 16},
        {"the last byte", archive.size() - 1},
    };
    const uint32_t expectedCrc = static_cast<uint32_t>(crc32(0, archive.data(), static_cast<uInt>(archive.size())));
    for (const Place &place : places) {
        SCOPED_TRACE(place.what);
        ASSERT_LT(place.offset, archive.size());
        std::vector<uint8_t> damaged = archive;
        damaged[place.offset] ^= 0x20;
        uint32_t crc = static_cast<uint32_t>(crc32(0, damaged.data(), static_cast<uInt>(damaged.size())));
        ThePackage = PackageArchive{};
        EXPECT_EQ(Check(damaged, record), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, 0);
        EXPECT_EQ(std::string(TheErrorReport.text), "The installer's package is damaged: its CRC-32 is " + Hex(crc) +
                                                         " instead of the " + Hex(expectedCrc) + " it was built with");
        EXPECT_TRUE(ArchiveIsUnset());
    }
}

TEST_F(PackageCheckTest, ATruncatedPackageFails)
{
    for (size_t kept : {archive.size() - 1, archive.size() - 22, archive.size() / 2, size_t{1}}) {
        SCOPED_TRACE(kept);
        std::vector<uint8_t> truncated(archive.begin(), archive.begin() + kept);
        ThePackage = PackageArchive{};
        EXPECT_EQ(Check(truncated, record), &TheErrorReport);
        EXPECT_EQ(std::string(TheErrorReport.text), "The installer's package has " + std::to_string(kept) +
                                                         " bytes instead of the " + std::to_string(archive.size()) +
                                                         " it was built with");
        EXPECT_TRUE(ArchiveIsUnset());
    }
}

// Archives that match their record, as a packager's broken archive would:
// the structure is still checked, and the entries the installer needs.
TEST_F(PackageCheckTest, AMatchingRecordStillNeedsEveryEntryAndTheEndRecord)
{
    struct Damage {
        const char *what;
        size_t offset;
        uint8_t value;
        std::string expected;
    };
    const size_t uninstallName = CentralName("Uninstall.exe");
    const size_t dictionaryLocal = Find(archive, "Italian.dic") - 30;
    const Damage damages[] = {
        {"the end record's signature", EndRecord() + 3, 0x07,
         "The installer's package is damaged: no end of central directory record"},
        {"a needed entry renamed in the directory", uninstallName + 12, 'f',
         "The installer's package has no entry Uninstall.exe"},
        {"a local header's signature", dictionaryLocal + 2, 0x07,
         "The installer's package entry Italian.dic is damaged: its local header or data is missing"},
        {"a local header's size running past the end", dictionaryLocal + 21, 0x7F,
         "The installer's package entry Italian.dic is damaged: its local header or data is missing"},
        {"a directory offset past the end", EndRecord() + 19, 0x7F, "The installer's package has no entry licence.txt"},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> damaged = archive;
        ASSERT_LT(damage.offset, damaged.size());
        damaged[damage.offset] = damage.value;
        ThePackage = PackageArchive{};
        EXPECT_EQ(Check(damaged, RecordOf(damaged)), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, 0);
        EXPECT_EQ(std::string(TheErrorReport.text), damage.expected);
        EXPECT_TRUE(ArchiveIsUnset());
    }
}

TEST_F(PackageCheckTest, ADamagedOrForeignRecordFails)
{
    std::vector<uint8_t> shortRecord(record.begin(), record.end() - 1);
    EXPECT_EQ(Check(archive, shortRecord), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text),
              "The installer's package check record is damaged: 7 bytes instead of 8");
    EXPECT_TRUE(ArchiveIsUnset());

    // The record of another archive of the same size.
    std::vector<uint8_t> other = archive;
    other[100] ^= 1;
    EXPECT_EQ(Check(archive, RecordOf(other)), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text).find("The installer's package is damaged: its CRC-32 is "), 0u);
    EXPECT_TRUE(ArchiveIsUnset());
}

// The view shown on the licence page: the stored bytes only when they match
// their CRC-32.
TEST_F(PackageCheckTest, TheLicenceIsViewedOnlyWhenItsBytesMatch)
{
    ASSERT_EQ(OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())), Ok);
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ViewCheckedEntry("licence.txt", &data, &length), Ok) << TheErrorReport.text;
    const uint8_t *viewed = nullptr;
    uint32_t viewedLength = 0;
    ViewEntry("licence.txt", &viewed, &viewedLength);
    EXPECT_EQ(data, viewed);
    EXPECT_EQ(length, viewedLength);
    ASSERT_GT(length, 0u);

    std::vector<uint8_t> damaged = archive;
    damaged[data - archive.data() + length / 2] ^= 0x20;
    ASSERT_EQ(OpenArchiveBytes(damaged.data(), static_cast<uint32_t>(damaged.size())), Ok);
    const uint8_t *damagedData = nullptr;
    EXPECT_EQ(ViewCheckedEntry("licence.txt", &damagedData, &length), &TheErrorReport);
    EXPECT_EQ(damagedData, nullptr);
    EXPECT_EQ(std::string(TheErrorReport.text),
              "The installer's package entry licence.txt is damaged: its CRC-32 does not match");

    EXPECT_EQ(ViewCheckedEntry("no-licence.txt", &damagedData, &length), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text), "The installer's package has no entry no-licence.txt");
    EXPECT_EQ(damagedData, nullptr);
}

// ---- The resources of a module

TEST_F(PackageCheckTest, ThisProgramsResourcesPass)
{
    AppInstance = GetModuleHandleA(nullptr);
    ASSERT_EQ(OpenCheckedPackage(Needed, NeededCount), Ok) << TheErrorReport.text;
    ASSERT_EQ(ThePackage.size, archive.size());
    EXPECT_EQ(memcmp(ThePackage.base, archive.data(), archive.size()), 0);
}

BOOL CALLBACK KeepLanguage(HMODULE, LPCSTR, LPCSTR, WORD found, LONG_PTR out)
{
    *reinterpret_cast<WORD *>(out) = found;
    return FALSE;
}

// The language the resource compiler gave the record, which an update must
// name to replace or remove it.
WORD RecordLanguage(const std::string &path)
{
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module, nullptr);
    WORD language = 0;
    EnumResourceLanguagesA(module, RT_RCDATA, "PACKAGECHECK", KeepLanguage, reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(module);
    return language;
}

// A copy of the installer whose PACKAGECHECK resource is removed, or
// replaced by the record of another archive, loaded as data.
TEST_F(PackageCheckTest, AMissingOrMismatchedRecordResourceFails)
{
    const std::string copy = "C:\\package-check-installer.exe";
    struct Case {
        const char *what;
        bool remove;
    };
    for (const Case &row : {Case{"removed", true}, Case{"another archive's", false}}) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(CopyFileA(INSTALLER_PATH, copy.c_str(), FALSE));
        WORD language = RecordLanguage(copy);
        std::vector<uint8_t> other = archive;
        other[10] ^= 1;
        std::vector<uint8_t> otherRecord = RecordOf(other);
        // Wine keeps a resource that UpdateResource is asked to delete (no
        // data), so the removal starts from no resources and puts the
        // package back alone.
        HANDLE update = BeginUpdateResourceA(copy.c_str(), row.remove);
        ASSERT_NE(update, nullptr);
        if (row.remove)
            ASSERT_TRUE(UpdateResourceA(update, "PACKAGE", "PACKAGE", language, archive.data(),
                                        static_cast<DWORD>(archive.size())));
        else
            ASSERT_TRUE(UpdateResourceA(update, RT_RCDATA, "PACKAGECHECK", language, otherRecord.data(),
                                        static_cast<DWORD>(otherRecord.size())));
        ASSERT_TRUE(EndUpdateResourceA(update, FALSE));

        HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        // The system's own answer for the same lookup, to compare with.
        SetLastError(0);
        bool found = FindResourceA(module, "PACKAGECHECK", RT_RCDATA) != nullptr;
        DWORD code = GetLastError();
        EXPECT_EQ(found, !row.remove);

        AppInstance = module;
        ThePackage = PackageArchive{};
        EXPECT_EQ(OpenCheckedPackage(Needed, NeededCount), &TheErrorReport);
        if (row.remove)
            EXPECT_EQ(std::string(TheErrorReport.text),
                      FailureText(static_cast<int32_t>(code), "FindResource", "(PACKAGECHECK)"));
        else
            EXPECT_EQ(std::string(TheErrorReport.text).find("The installer's package is damaged: its CRC-32 is "), 0u);
        EXPECT_TRUE(ArchiveIsUnset());
        FreeLibrary(module);
    }
}

} // namespace
