// Entry extraction under Wine. The archives come from
// tools/make_extract_fixtures.py (Python's zipfile, with a few bytes changed
// for the damaged ones), made at build time and read here through Z:\; each
// test writes into a folder of its own under C:\extract-test.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>
#include <zlib.h>

#include "package/archive.h"
#include "package/extract.h"
#include "system/status.h"
#include "tests/folder_names.h"

#ifndef EXTRACT_FIXTURES
#error EXTRACT_FIXTURES must name the folder of the test archives
#endif

#include "tests/system_text.h"

namespace {


std::string ExpectedText(int32_t code, const char *callName, const std::string &detail)
{
    return FailureText(code, callName, detail.c_str());
}

// The whole file, or "<missing>".
std::string ReadWholeFile(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string contents;
    std::vector<char> chunk(65536);
    DWORD got = 0;
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got != 0)
        contents.append(chunk.data(), got);
    CloseHandle(file);
    return contents;
}

std::string Fixture(const std::string &name)
{
    return std::string(EXTRACT_FIXTURES) + "/" + name;
}

std::string Raw(const std::string &entryName)
{
    return ReadWholeFile(Fixture(entryName + ".raw"));
}

void PutFile(const std::string &path, const std::string &contents)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr));
    CloseHandle(file);
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct Time {
    WORD year, month, day, hour, minute, second;
};

// The time as a FILETIME count, taken as UTC.
uint64_t UtcFileTime(const Time &time)
{
    SYSTEMTIME system = {};
    system.wYear = time.year;
    system.wMonth = time.month;
    system.wDay = time.day;
    system.wHour = time.hour;
    system.wMinute = time.minute;
    system.wSecond = time.second;
    FILETIME file;
    EXPECT_TRUE(SystemTimeToFileTime(&system, &file));
    return uint64_t{file.dwHighDateTime} << 32 | file.dwLowDateTime;
}

uint64_t LastWriteTime(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// The time every entry of damaged.zip carries.
constexpr Time DamagedTime = {2020, 1, 1, 10, 0, 0};

class ExtractTest : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA("C:\\extract-test", nullptr);
        folder = std::string("C:\\extract-test\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        TheErrorReport = ErrorReport{};
    }

    // Loads the archive into memory (kept until the process ends, like the
    // resource) and opens it.
    void OpenFixture(const char *name)
    {
        static std::string bytes;
        bytes = ReadWholeFile(Fixture(name));
        ASSERT_NE(bytes, "<missing>") << Fixture(name);
        ASSERT_EQ(OpenArchiveBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size())),
                  Ok);
    }

    std::string In(const std::string &name) const { return folder + "\\" + name; }

    std::string folder;
};

// ---- Sound entries

TEST_F(ExtractTest, EntriesAreWrittenExactlyWithTheirTimes)
{
    OpenFixture("entries.zip");
    static const struct {
        const char *name;
        Time time;
    } cases[] = {
        {"stored.txt", {2024, 5, 17, 13, 45, 30}},
        // 240,000 bytes: several passes of the 32 KiB buffer, the last short.
        {"deflated.bin", {2019, 12, 31, 23, 59, 58}},
        // An empty stored entry still gives a file, with the entry's time.
        {"empty.txt", {2001, 2, 3, 4, 5, 6}},
        {"small.txt", {1999, 7, 1, 0, 0, 0}},
        {"Italian.dic", {2026, 11, 2, 12, 0, 0}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtractEntry(row.name, folder.c_str()), Ok) << TheErrorReport.text;
        std::string written = ReadWholeFile(In(row.name));
        std::string expected = Raw(row.name);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        // The MS-DOS time is taken as UTC, with no shift from local time.
        EXPECT_EQ(LastWriteTime(In(row.name)), UtcFileTime(row.time));
    }
}

TEST_F(ExtractTest, AnExistingFileIsTruncatedAndRewritten)
{
    OpenFixture("entries.zip");
    PutFile(In("stored.txt"), std::string(100000, 'x'));
    PutFile(In("deflated.bin"), std::string(300000, 'y'));
    for (const char *name : {"stored.txt", "deflated.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExtractEntry(name, folder.c_str()), Ok) << TheErrorReport.text;
        EXPECT_TRUE(ReadWholeFile(In(name)) == Raw(name));
    }
}

TEST_F(ExtractTest, TheFileTakesTheNameAsTheCallerWroteIt)
{
    OpenFixture("entries.zip");
    EXPECT_EQ(ExtractEntry("ITALIAN.DIC", folder.c_str()), Ok) << TheErrorReport.text;
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"ITALIAN.DIC"});
    EXPECT_TRUE(ReadWholeFile(In("ITALIAN.DIC")) == Raw("Italian.dic"));
}

// A missing entry, no archive at all, or no local header where the
// directory points: the install action fails with a text that names what is
// missing, and nothing is written.
TEST_F(ExtractTest, AMissingEntryFailsAndWritesNothing)
{
    OpenFixture("entries.zip");
    const std::string expected = "The installer's package has no entry nothing.txt: get the installer again";
    EXPECT_EQ(ExtractEntry("nothing.txt", folder.c_str()), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_EQ(std::string(TheErrorReport.text), expected);
    // The lookup comes first: no file is tried for a folder that does not
    // exist either.
    TheErrorReport = ErrorReport{};
    EXPECT_EQ(ExtractEntry("nothing.txt", "C:\\no\\such\\folder"), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text), expected);
    EXPECT_TRUE(NamesIn(folder).empty());
}

TEST_F(ExtractTest, WithoutAnArchiveNothingIsWritten)
{
    EXPECT_EQ(ExtractEntry("stored.txt", folder.c_str()), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text),
              "The installer's package has no entry stored.txt: get the installer again");
    EXPECT_TRUE(NamesIn(folder).empty());
}

TEST_F(ExtractTest, NoLocalHeaderFailsAndWritesNothing)
{
    OpenFixture("entries.zip");
    EXPECT_EQ(WriteEntryFile(ThePackage.base + 1, In("stray.bin").c_str()), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_EQ(std::string(TheErrorReport.text), "The installer's package entry for " + In("stray.bin") +
                                                     " is damaged: its local header or data is missing; get the "
                                                     "installer again");
    EXPECT_FALSE(Exists(In("stray.bin")));
}

// ---- Damaged entries

TEST_F(ExtractTest, ATruncatedStreamFailsAndKeepsTheEarlierOutput)
{
    OpenFixture("damaged.zip");
    Status status = ExtractEntry("truncated.bin", folder.c_str());
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_STREQ(TheErrorReport.text, "Decompression failed code -5");

    std::string written = ReadWholeFile(In("truncated.bin"));
    std::string whole = Raw("truncated.bin");
    // A third of the compressed bytes: more than one pass, less than all.
    EXPECT_GT(written.size(), 32768u);
    EXPECT_LT(written.size(), whole.size());
    EXPECT_TRUE(whole.compare(0, written.size(), written) == 0);
    EXPECT_NE(LastWriteTime(In("truncated.bin")), UtcFileTime(DamagedTime));
}

TEST_F(ExtractTest, AnInvalidStreamFailsWithTheInflateCode)
{
    OpenFixture("damaged.zip");
    EXPECT_EQ(ExtractEntry("badblock.bin", folder.c_str()), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_EQ(std::string(TheErrorReport.text), "Decompression failed code " + std::to_string(Z_DATA_ERROR));
    EXPECT_EQ(ReadWholeFile(In("badblock.bin")), "");
}

TEST_F(ExtractTest, ASizeOrCrcMismatchIsAFailureNamingTheEntry)
{
    OpenFixture("damaged.zip");
    std::string flipped = Raw("badcrc-stored.txt");
    flipped[100] ^= 0x20;
    static const struct {
        const char *name;
        const char *why;
    } cases[] = {
        {"badcrc-stored.txt", "a stored byte changed"},
        {"badcrc-deflated.bin", "the local CRC-32 changed"},
        {"longer.bin", "the stream ends before the declared size"},
        {"overrun.txt", "the stored sizes run into the next header"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string(row.name) + ": " + row.why);
        TheErrorReport = ErrorReport{};
        EXPECT_EQ(ExtractEntry(row.name, folder.c_str()), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, 0);
        EXPECT_EQ(std::string(TheErrorReport.text),
                  std::string("The package entry ") + row.name + " is damaged (size or CRC-32 does not match)");
        // The file stays as written, without the entry's time.
        EXPECT_TRUE(Exists(In(row.name)));
        EXPECT_NE(LastWriteTime(In(row.name)), UtcFileTime(DamagedTime));
    }
    EXPECT_TRUE(ReadWholeFile(In("badcrc-stored.txt")) == flipped);
    EXPECT_TRUE(ReadWholeFile(In("badcrc-deflated.bin")) == Raw("badcrc-deflated.bin"));
    EXPECT_TRUE(ReadWholeFile(In("longer.bin")) == Raw("longer.bin"));
    std::string overrun = ReadWholeFile(In("overrun.txt"));
    EXPECT_EQ(overrun.size(), Raw("overrun.txt").size() + 10);
    EXPECT_EQ(overrun.compare(0, Raw("overrun.txt").size(), Raw("overrun.txt")), 0);
}

// ---- The file in the way, and paths

TEST_F(ExtractTest, ADirectoryInTheWayFailsTheOpen)
{
    OpenFixture("entries.zip");
    ASSERT_TRUE(CreateDirectoryA(In("stored.txt").c_str(), nullptr));
    EXPECT_EQ(ExtractEntry("stored.txt", folder.c_str()), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, ERROR_FILE_EXISTS);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_EXISTS, "CreateFile", In("stored.txt")));
}

TEST_F(ExtractTest, AFileHeldWithoutSharingFailsTheOpen)
{
    OpenFixture("entries.zip");
    PutFile(In("deflated.bin"), "held");
    HANDLE holder =
        CreateFileA(In("deflated.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ExtractEntry("deflated.bin", folder.c_str()), &TheErrorReport);
    // The file is deleted before it is made new; the holder shares no
    // deleting.
    EXPECT_EQ(TheErrorReport.code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(std::string(TheErrorReport.text),
              ExpectedText(ERROR_SHARING_VIOLATION, "DeleteFile", In("deflated.bin")));
    CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(In("deflated.bin")), "held");
}

TEST_F(ExtractTest, APathLongerThanTheBufferIsRefused)
{
    OpenFixture("entries.zip");
    const std::string name = "stored.txt";
    // directory, '\', name and NUL in 260 bytes: 259 characters fit.
    for (size_t total : {259u, 260u, 400u}) {
        SCOPED_TRACE(total);
        TheErrorReport = ErrorReport{};
        std::string directory = folder + "\\";
        directory += std::string(total - directory.size() - 1 - name.size(), 'd');
        ASSERT_EQ(directory.size() + 1 + name.size(), total);
        Status status = ExtractEntry(name.c_str(), directory.c_str());
        EXPECT_EQ(status, &TheErrorReport);
        if (total <= 259) {
            // Not refused: the open is tried, and fails on the missing folder.
            EXPECT_NE(TheErrorReport.code, 0);
            EXPECT_NE(std::string(TheErrorReport.text).find("(CreateFile)"), std::string::npos);
        } else {
            EXPECT_EQ(TheErrorReport.code, 0);
            EXPECT_EQ(std::string(TheErrorReport.text), "The path " + (directory + "\\" + name).substr(0, 64) +
                                                             "... is too long: a path has at most 259 characters");
        }
    }
    // The lookup comes first: a name that matches no entry is refused as
    // missing, however long the path would be.
    TheErrorReport = ErrorReport{};
    EXPECT_EQ(ExtractEntry(std::string(300, 'n').c_str(), folder.c_str()), &TheErrorReport);
    EXPECT_EQ(std::string(TheErrorReport.text).find("The installer's package has no entry nnn"), 0u);
    EXPECT_TRUE(NamesIn(folder).empty());
}

} // namespace
