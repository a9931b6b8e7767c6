// Directory listings and the chooser's start path under Wine: each test
// lists a folder of its own under C:\listing-test, made by the fixture with
// the plain system calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chooser/chooser_path.h"
#include "chooser/dir_listing.h"
#include "system/files.h"

#include "tests/system_text.h"

namespace {

void MakeDirectory(const std::string &path, DWORD attributes = 0)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    if (attributes)
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

void PutFile(const std::string &path, const std::string &contents, DWORD attributes = 0)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr));
    CloseHandle(file);
    if (attributes)
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

// A listing and its release.
struct Listing {
    int count = -1;
    char *pool = nullptr;
    ListingEntry *records = nullptr;
    Status status = Ok;

    Listing(const std::string &directory, unsigned flags)
    {
        status = ListDirectory(&count, &pool, &records, directory.c_str(), flags);
    }
    ~Listing() { FreeListing(&pool, &records); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(pool + records[i].nameOffset);
        return names;
    }
    std::vector<std::string> SortedNames()
    {
        SortListing(count, pool, records);
        return Names();
    }
};

class DirListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA("C:\\listing-test", nullptr);
        folder = std::string("C:\\listing-test\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        TheErrorReport = ErrorReport{};
    }

    std::string In(const std::string &relative) const { return folder + "\\" + relative; }

    std::string folder;
};

} // namespace

TEST_F(DirListingTest, AFolderWithOnlyDotEntriesListsNothing)
{
    Listing listing(folder, 0);
    EXPECT_EQ(listing.status, Ok);
    EXPECT_EQ(listing.count, 0);
    EXPECT_NE(listing.pool, nullptr);
    EXPECT_NE(listing.records, nullptr);
}

TEST_F(DirListingTest, FiltersLeaveOutWhatTheirFlagsName)
{
    MakeDirectory(In("plain"));
    MakeDirectory(In("hidden"), FILE_ATTRIBUTE_HIDDEN);
    MakeDirectory(In("system"), FILE_ATTRIBUTE_SYSTEM);
    // Wine drops read-only on a directory; on Windows it stays and the
    // directory is still listed with flags 7.
    MakeDirectory(In("readonly"), FILE_ATTRIBUTE_READONLY);
    PutFile(In("file.txt"), "x");
    PutFile(In("locked.txt"), "x", FILE_ATTRIBUTE_READONLY);
    PutFile(In("secret.txt"), "x", FILE_ATTRIBUTE_HIDDEN);

    static const struct {
        unsigned flags;
        std::vector<std::string> names;
    } cases[] = {
        {0, {"file.txt", "hidden", "locked.txt", "plain", "readonly", "secret.txt", "system"}},
        {OnlyDirectories | SkipHidden | SkipSystem, {"plain", "readonly"}},
        {OnlyDirectories, {"hidden", "plain", "readonly", "system"}},
        {SkipHidden, {"file.txt", "locked.txt", "plain", "readonly", "system"}},
        {SkipSystem, {"file.txt", "hidden", "locked.txt", "plain", "readonly", "secret.txt"}},
        {SkipReadOnly, {"file.txt", "hidden", "plain", "readonly", "secret.txt", "system"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        Listing listing(folder, c.flags);
        EXPECT_EQ(listing.status, Ok);
        EXPECT_EQ(listing.SortedNames(), c.names);
    }
}

TEST_F(DirListingTest, RecordsCarryKindSizeAndAttributes)
{
    MakeDirectory(In("dir"));
    PutFile(In("five.txt"), "12345", FILE_ATTRIBUTE_READONLY);
    Listing listing(folder, 0);
    ASSERT_EQ(listing.status, Ok);
    ASSERT_EQ(listing.SortedNames(), (std::vector<std::string>{"dir", "five.txt"}));
    EXPECT_EQ(listing.records[0].kind, Directory);
    EXPECT_TRUE(listing.records[0].attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(listing.records[1].kind, File);
    EXPECT_EQ(listing.records[1].fileSize, 5u);
    EXPECT_TRUE(listing.records[1].attributes & FILE_ATTRIBUTE_READONLY);
}

TEST_F(DirListingTest, TheRecordsGrowWhenTheLastRecordFillsThem)
{
    // 63 entries leave one record free; the 64th fills the 64 and so grows
    // the records to 128.
    static const struct {
        int entries;
        size_t records;
    } cases[] = {{63, 64}, {64, 128}, {65, 128}};
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries);
        for (; made < c.entries; ++made)
            MakeDirectory(In("d" + std::to_string(made)));
        Listing listing(folder, OnlyDirectories);
        ASSERT_EQ(listing.status, Ok);
        EXPECT_EQ(listing.count, c.entries);
        EXPECT_EQ(BufferCapacity(listing.records), c.records * sizeof(ListingEntry));
    }
}

TEST_F(DirListingTest, ThePoolGrowsWhenTheNamesFillItExactly)
{
    // 16 names of 127 characters fill 2048 bytes with their NULs; one
    // character less in the last name leaves a byte free.
    static const struct {
        size_t lastName;
        size_t pool;
    } cases[] = {{126, 2048}, {127, 4096}};
    for (int i = 0; i < 15; ++i)
        MakeDirectory(In(std::string(1, 'a' + i) + std::string(126, 'x')));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastName);
        std::string last = In("z" + std::string(c.lastName - 1, 'x'));
        MakeDirectory(last);
        Listing listing(folder, 0);
        ASSERT_EQ(listing.status, Ok);
        EXPECT_EQ(listing.count, 16);
        EXPECT_EQ(BufferCapacity(listing.pool), c.pool);
        // Every name is whole.
        for (const std::string &name : listing.Names())
            EXPECT_EQ(name.size(), name[0] == 'z' ? c.lastName : 127u) << name;
        ASSERT_TRUE(RemoveDirectoryA(last.c_str()));
    }
}

TEST_F(DirListingTest, AMissingDirectoryFailsWithTheSearchText)
{
    std::string missing = In("missing");
    std::string pattern = missing + "\\*.*";
    WIN32_FIND_DATAA found;
    ASSERT_EQ(FindFirstFileA(pattern.c_str(), &found), INVALID_HANDLE_VALUE);
    DWORD code = GetLastError();

    Listing listing(missing, 7);
    EXPECT_EQ(listing.status, &TheErrorReport);
    EXPECT_EQ(listing.count, 0);
    EXPECT_EQ(TheErrorReport.code, static_cast<int32_t>(code));
    EXPECT_EQ(TheErrorReport.text, FailureText(code, "FindFirstFile", pattern.c_str()).substr(0, ErrorTextSize - 1));
}

TEST_F(DirListingTest, AFileIsNotADirectoryToList)
{
    PutFile(In("file.txt"), "x");
    Listing listing(In("file.txt"), 7);
    EXPECT_EQ(listing.status, &TheErrorReport);
    EXPECT_EQ(listing.count, 0);
    EXPECT_NE(std::string(TheErrorReport.text).find("(FindFirstFile)"), std::string::npos) << TheErrorReport.text;
}

TEST_F(DirListingTest, ASearchTextThatDoesNotFitFailsWithoutSearching)
{
    // "\*.*" and the NUL take 5 of the 260 bytes.
    static const struct {
        size_t length;
        bool fits;
    } cases[] = {{255, true}, {256, false}, {300, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        std::string directory = folder + "\\" + std::string(c.length - folder.size() - 1, 'n');
        TheErrorReport = ErrorReport{};
        Listing listing(directory, 0);
        EXPECT_EQ(listing.status, &TheErrorReport);
        EXPECT_EQ(listing.count, 0);
        if (c.fits) {
            // Searched: the system's own failure for a missing directory.
            EXPECT_NE(TheErrorReport.code, ERROR_FILENAME_EXCED_RANGE);
        } else {
            EXPECT_EQ(TheErrorReport.code, ERROR_FILENAME_EXCED_RANGE);
            EXPECT_EQ(TheErrorReport.text,
                      FailureText(ERROR_FILENAME_EXCED_RANGE, "FindFirstFile", directory.c_str())
                          .substr(0, ErrorTextSize - 1));
        }
    }
}

TEST_F(DirListingTest, ANameOf255CharactersIsListedWhole)
{
    std::string name = std::string(254, 'n') + "e";
    std::wstring wide = L"\\\\?\\" + std::wstring(folder.begin(), folder.end()) + L"\\" +
                        std::wstring(name.begin(), name.end());
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
    MakeDirectory(In("short"));
    Listing listing(folder, 7);
    EXPECT_EQ(listing.status, Ok);
    EXPECT_EQ(listing.SortedNames(), (std::vector<std::string>{name, "short"}));
}

TEST_F(DirListingTest, NamesSortWithLettersFoldedToLowerCase)
{
    for (const char *name : {"beta", "Alpha", "_x"})
        MakeDirectory(In(name));
    Listing listing(folder, 7);
    ASSERT_EQ(listing.status, Ok);
    EXPECT_EQ(listing.SortedNames(), (std::vector<std::string>{"_x", "Alpha", "beta"}));
}

TEST_F(DirListingTest, AWalkGivesTheEntriesThatMatchThePatternThenTheEnd)
{
    PutFile(In("one.txt"), "1");
    PutFile(In("two.txt"), "22");
    PutFile(In("other.dat"), "3");
    MakeDirectory(In("sub.txt"));

    std::vector<std::string> names;
    ResetDirSearch();
    for (;;) {
        DirEntry entry;
        int end = -1;
        Status status = NextDirEntry(folder.c_str(), &entry, "*.txt", &end);
        ASSERT_EQ(status, Ok);
        if (end)
            break;
        ASSERT_LT(names.size(), 10u);
        names.push_back(std::string(entry.name) + ":" + std::to_string(entry.kind) + ":" +
                        std::to_string(entry.kind == File ? entry.fileSize : 0));
    }
    EXPECT_EQ(EndDirSearch(), Ok);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt:1:1", "sub.txt:2:0", "two.txt:1:2"}));

    // The search closed itself at the end: the next call starts afresh.
    DirEntry entry;
    int end = -1;
    EXPECT_EQ(NextDirEntry(folder.c_str(), &entry, "one.txt", &end), Ok);
    EXPECT_EQ(end, 0);
    EXPECT_STREQ(entry.name, "one.txt");
    EXPECT_EQ(EndDirSearch(), Ok);
}

TEST_F(DirListingTest, TheStartPathIsTheLongestExistingRun)
{
    MakeDirectory(In("a"));
    MakeDirectory(In("a\\b"));
    PutFile(In("a\\file.txt"), "x");
    static const struct {
        std::string start;
        std::string path;
    } cases[] = {
        {folder + "\\a\\b\\missing\\c", folder + "\\a\\b"},
        {folder + "\\a\\b", folder + "\\a\\b"},
        {folder + "\\\\a\\\\b\\", folder + "\\a\\b"},
        // The chooser hands over a directory: a file ends the run.
        {folder + "\\a\\file.txt\\x", folder + "\\a"},
        {folder + "\\a\\file.txt", folder + "\\a"},
        {folder + "\\missing\\a", folder},
        {"C:\\", "C:\\"},
        {"Q:\\Program Files", "Q:\\"},
        {"", "c:\\"},
        {"\\listing-test", "c:\\"},
        {"listing-test", "c:\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        char path[ChooserPathSize];
        NormaliseStartPath(path, c.start.c_str());
        EXPECT_EQ(std::string(path), c.path);
    }
}
