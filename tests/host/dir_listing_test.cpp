// The directory listing's pure half: growable buffers, path texts and the
// sort order, on the host under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chooser/dir_listing.h"

TEST(DirListingTest, ReserveGrowsWhenFullAndShrinksWhenMoreThanOneBlockIsSpare)
{
    static const struct {
        size_t capacity;
        size_t needed;
        size_t block;
        size_t after;
    } cases[] = {
        {2048, 2047, 2048, 2048}, // room left: stays
        {2048, 2048, 2048, 4096}, // exactly full: grows
        {2048, 2049, 2048, 4096},
        {2048, 5000, 2048, 6144}, // more than a block beyond: straight to fit
        {4096, 2048, 2048, 4096}, // one block spare: stays
        {4096, 2047, 2048, 2048}, // more than one spare: shrinks
        {6144, 0, 2048, 2048},
        {100, 0, 2048, 100},      // any size counts as a capacity, not only blocks
        {63 * 16, 64 * 16, 64 * 16, 128 * 16},
        {64 * 16, 64 * 16, 64 * 16, 128 * 16},
        {64 * 16, 63 * 16, 64 * 16, 64 * 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " for " + std::to_string(c.needed));
        void *buffer = nullptr;
        ASSERT_EQ(BufferAllocate(&buffer, c.capacity), Ok);
        ASSERT_EQ(BufferCapacity(buffer), c.capacity);
        memset(buffer, 0x5a, c.capacity);
        EXPECT_EQ(BufferReserve(&buffer, c.needed, c.block), Ok);
        EXPECT_EQ(BufferCapacity(buffer), c.after);
        // The bytes that both sizes hold are kept, and every byte of the new
        // size can be written (AddressSanitizer checks the bound).
        size_t kept = std::min(c.capacity, c.after);
        EXPECT_EQ(std::count(static_cast<char *>(buffer), static_cast<char *>(buffer) + kept, 0x5a),
                  static_cast<ptrdiff_t>(kept));
        memset(buffer, 0, c.after);
        BufferFree(&buffer);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(DirListingTest, AFailedReserveReportsAndLeavesTheBufferAsItWas)
{
    void *buffer = nullptr;
    ASSERT_EQ(BufferAllocate(&buffer, 16), Ok);
    void *before = buffer;
    TheErrorReport = ErrorReport{};
    Status status = BufferReserve(&buffer, SIZE_MAX - 8, 4096);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 8);
    EXPECT_NE(strstr(TheErrorReport.text, "(realloc) (8)"), nullptr) << TheErrorReport.text;
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(BufferCapacity(buffer), 16u);
    BufferFree(&buffer);

    // A block of zero bytes cannot make room.
    ASSERT_EQ(BufferAllocate(&buffer, 16), Ok);
    EXPECT_NE(BufferReserve(&buffer, 16, 0), Ok);
    EXPECT_EQ(BufferCapacity(buffer), 16u);
    BufferFree(&buffer);
}

TEST(DirListingTest, ResizeKeepsTheContentsAndAllocatesANullBuffer)
{
    void *buffer = nullptr;
    ASSERT_EQ(BufferResize(&buffer, 4), Ok);
    memcpy(buffer, "abc", 4);
    ASSERT_EQ(BufferResize(&buffer, 5000), Ok);
    EXPECT_STREQ(static_cast<char *>(buffer), "abc");
    EXPECT_EQ(BufferCapacity(buffer), 5000u);
    BufferFree(&buffer);
    EXPECT_EQ(BufferFree(&buffer), Ok); // a null buffer is left alone
}

TEST(DirListingTest, JoinPathAddsOneBackslashWhenItFits)
{
    static const struct {
        const char *path;
        size_t capacity;
        const char *tail;
        const char *joined; // null: does not fit
    } cases[] = {
        {"C:\\", 260, "*.*", "C:\\*.*"},
        {"C:\\Windows", 260, "*.*", "C:\\Windows\\*.*"},
        {"", 260, "*.*", "\\*.*"},
        {"C:\\Windows", 15, "*.*", "C:\\Windows\\*.*"},
        {"C:\\Windows", 14, "*.*", nullptr},
        {"C:\\", 7, "*.*", "C:\\*.*"},
        {"C:\\", 6, "*.*", nullptr},
        {"a/", 260, "b", "a/\\b"},
        {"a", 260, "", "a\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.tail + " in " + std::to_string(c.capacity));
        std::vector<char> path(c.capacity + 1, 'x');
        strcpy(path.data(), c.path);
        char *result = JoinPath(path.data(), c.capacity, c.tail);
        if (c.joined) {
            EXPECT_EQ(result, path.data());
            EXPECT_STREQ(path.data(), c.joined);
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(path.data(), c.path);
        }
        EXPECT_EQ(path[c.capacity], 'x');
    }
}

TEST(DirListingTest, FileNamePartTakesTheLastSeparatorOfTheFirstKindFound)
{
    static const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"a\\b/c", "b/c"}, {"a/b", "b"},         {"C:x", "x"},  {"plain", "plain"},
        {"C:\\", ""},      {"C:\\dir\\f.txt", "f.txt"}, {"", ""}, {"a/b:c", "b:c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const char *name = FileNamePart(c.path);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(name, c.path + strlen(c.path) - strlen(c.name));
    }
}

TEST(DirListingTest, IsDotNameOnlyForTheTwoDotEntries)
{
    static const struct {
        const char *name;
        bool dot;
    } cases[] = {
        {".", true}, {"..", true}, {"...", false}, {".a", false}, {"..a", false}, {"a.", false}, {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDotName(c.name), c.dot);
    }
}

namespace {
// Sorts `names` as a listing and gives them back in the new order.
std::vector<std::string> Sorted(const std::vector<std::string> &names)
{
    std::string pool;
    std::vector<ListingEntry> records;
    for (const std::string &name : names) {
        records.push_back({2, 0, 0x10, static_cast<uint32_t>(pool.size())});
        pool += name;
        pool += '\0';
    }
    SortListing(static_cast<int>(records.size()), pool.data(), records.data());
    std::vector<std::string> order;
    for (const ListingEntry &record : records)
        order.push_back(pool.data() + record.nameOffset);
    return order;
}
} // namespace

TEST(DirListingTest, SortFoldsAsciiLettersOnlyAndComparesBytesUnsigned)
{
    static const struct {
        std::vector<std::string> names;
        std::vector<std::string> order;
    } cases[] = {
        {{"beta", "Alpha", "_x"}, {"_x", "Alpha", "beta"}},
        // '_' (0x5F) lies between the upper and lower case letters.
        {{"b", "_", "A"}, {"_", "A", "b"}},
        // Bytes from 0x80 up sort after every ASCII byte; a signed char would
        // put them first.
        {{"\xe9t\xe9", "zeta", "\x80", "Zulu"}, {"zeta", "Zulu", "\x80", "\xe9t\xe9"}},
        // Only A to Z fold: \xc9 and \xe9 stay different bytes.
        {{"\xe9", "\xc9"}, {"\xc9", "\xe9"}},
        // The shorter name first.
        {{"abc", "AB", "a"}, {"a", "AB", "abc"}},
        {{"Program Files", "ProgramData", "program"}, {"program", "Program Files", "ProgramData"}},
        {{}, {}},
        {{"only"}, {"only"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        EXPECT_EQ(Sorted(c.names), c.order);
    }
}

TEST(DirListingTest, CompareNamesFoldsCaseAndOrdersPrefixesFirst)
{
    EXPECT_EQ(CompareNames("Windows", "wINDOWS"), 0);
    EXPECT_LT(CompareNames("a", "ab"), 0);
    EXPECT_GT(CompareNames("ab", "A"), 0);
    // '[' (0x5B) lies above 'Z' but below 'a', where upper case letters go.
    EXPECT_LT(CompareNames("[", "A"), 0);
    EXPECT_LT(CompareNames("[", "a"), 0);
}
