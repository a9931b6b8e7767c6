// The chooser's path helpers, on the host under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chooser/chooser_path.h"

// The loop drives SplitPathComponent as a cursor. Each call fills component and returns where the
// next call starts, or nullptr once nothing is left. The cases show that an empty path gives no
// component, a lone backslash gives one empty component, a doubled backslash gives an empty
// component between its halves, and a trailing backslash adds none.
TEST(ChooserPathTest, SplitGivesEachComponentAndNoneAtTheEnd)
{
    static const struct {
        const char *path;
        std::vector<std::string> components;
    } cases[] = {
        {"C:\\Windows\\System", {"C:", "Windows", "System"}},
        {"C:\\", {"C:"}},
        {"C:\\Windows\\", {"C:", "Windows"}},
        {"C:\\\\Windows", {"C:", "", "Windows"}},
        {"", {}},
        {"\\", {""}},
        {"\\\\server\\share", {"", "", "server", "share"}},
        {"relative", {"relative"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> components;
        char component[ChooserPathSize];
        const char *cursor = c.path;
        while ((cursor = SplitPathComponent(cursor, component, sizeof component)) != nullptr) {
            components.push_back(component);
            // The loop stops here if the cursor never reaches nullptr; no case expects more than
            // four components.
            ASSERT_LE(components.size(), 10u);
        }
        EXPECT_EQ(components, c.components);
    }
}

// With a 4-byte buffer, "Windows" keeps only "Win" and its NUL, yet the cursor moves past the
// whole component and its backslash, so the cut-off rest is never read as a component of its own.
TEST(ChooserPathTest, SplitCutsAComponentToItsBufferAndStillMovesPastIt)
{
    const char *path = "Windows\\x";
    char component[4] = "???";
    const char *next = SplitPathComponent(path, component, sizeof component);
    EXPECT_STREQ(component, "Win");
    // "Windows" takes indexes 0 to 6 and the backslash is at 7, so index 8 is the 'x'.
    EXPECT_EQ(next, path + 8);
    // The end ended a component: the cursor is on the NUL, then none.
    next = SplitPathComponent(next, component, sizeof component);
    EXPECT_EQ(next, path + 9);
    EXPECT_STREQ(component, "x");
    // The last call also leaves an empty string in the buffer, not the previous component.
    EXPECT_EQ(SplitPathComponent(next, component, sizeof component), nullptr);
    EXPECT_STREQ(component, "");
}

// Only a letter followed by ":\" counts as a root, and depth is the number of components after it.
// A trailing backslash adds no level, while a doubled one counts the empty component between, so
// "C:\a\\b" is 3. Every path without such a root gives 0.
TEST(ChooserPathTest, DepthCountsLevelsBelowADriveRoot)
{
    static const struct {
        const char *path;
        int depth;
    } cases[] = {
        {"C:\\", 0},          {"C:\\Windows", 1},   {"C:\\Windows\\System", 2}, {"C:\\Windows\\", 1},
        {"z:\\a\\b\\c", 3},   {"C:", 0},            {"C:x\\y", 0},              {"\\Windows\\x", 0},
        {"relative\\x", 0},   {"", 0},              {"1:\\x", 0},               {"\\\\server\\share", 0},
        {"C:\\a\\\\b", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Starting at -1 shows that PathDepth writes 0 for the rootless paths rather than leaving
        // the output untouched.
        int depth = -1;
        PathDepth(c.path, &depth);
        EXPECT_EQ(depth, c.depth);
    }
}

namespace {
// The paths that exist for NormalisePathWith, compared as given.
std::set<std::string> Existing;
// Asked records every path FakeExists is queried with, so a test can check the length of each
// query.
std::vector<std::string> Asked;

// Answers from Existing instead of the file system, and logs each query first.
bool FakeExists(const char *path)
{
    Asked.push_back(path);
    return Existing.count(path) != 0;
}
} // namespace

// The result grows one component at a time from the drive root and keeps the longest prefix the
// callback reports as existing. Doubled backslashes collapse, and any start that is not a letter,
// a colon and a backslash gives the lowercase "c:\".
TEST(ChooserPathTest, NormaliseKeepsTheLongestExistingLeadingRun)
{
    static const struct {
        const char *start;
        const char *path;
    } cases[] = {
        {"C:\\Program Files\\Orlenby\\Quenlit", "C:\\Program Files"},
        {"C:\\Program Files", "C:\\Program Files"},
        {"C:\\Program Files\\", "C:\\Program Files"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"C:\\nothing\\Program Files", "C:\\"},
        // A file counts as existing.
        {"C:\\Program Files\\readme.txt\\x", "C:\\Program Files\\readme.txt"},
        // Doubled backslashes collapse; no trailing backslash below the root.
        {"C:\\\\Program Files\\\\\\readme.txt", "C:\\Program Files\\readme.txt"},
        {"C:\\Program Files\\\\", "C:\\Program Files"},
        // A root that does not exist stays; nothing below it is asked.
        {"Q:\\Program Files", "Q:\\"},
        // "." and ".." end the walk.
        {"C:\\Program Files\\..\\Windows", "C:\\Program Files"},
        {"C:\\.\\Program Files", "C:\\"},
        // Not a drive path.
        {"", "c:\\"},
        {"\\Program Files", "c:\\"},
        {"\\\\server\\share", "c:\\"},
        {"Program Files", "c:\\"},
        {"C:Program Files", "c:\\"},
        {"CD:\\x", "c:\\"},
        {"1:\\x", "c:\\"},
        {"C:/Program Files", "c:\\"},
    };
    // "C:\Program Files\.." and "C:\." are listed as existing, so the "." and ".." cases show that
    // the walk stops on those names by rule and not because the callback said no.
    Existing = {"C:\\", "C:\\Program Files", "C:\\Program Files\\readme.txt",
                "C:\\Program Files\\..", "C:\\Program Files\\..\\Windows", "C:\\.", "C:\\.\\Program Files"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        // Filling the buffer with "junk" first shows that the result replaces whatever was there.
        char path[ChooserPathSize] = "junk";
        NormalisePathWith(path, c.start, FakeExists);
        EXPECT_STREQ(path, c.path);
    }
    char path[ChooserPathSize];
    // A null start gives the same default as an empty one.
    NormalisePathWith(path, nullptr, FakeExists);
    EXPECT_STREQ(path, "c:\\");
}

TEST(ChooserPathTest, NormaliseStopsBeforeAComponentThatWouldNotFit)
{
    // "C:\" + N - 5 = N - 2 bytes with the NUL; one more level does not fit.
    constexpr size_t N = ChooserPathSize;
    std::string level(N - 5, 'a');
    std::string fits = "C:\\" + level;
    static const struct {
        std::string start;
        std::string path;
    } cases[] = {
        {fits, fits},
        {fits + "\\x", fits},                    // N - 2 + "\x" + NUL = N + 1
        {"C:\\" + std::string(N - 4, 'a'), "C:\\" + std::string(N - 4, 'a')}, // N bytes with the NUL
        {"C:\\" + std::string(N - 3, 'a'), "C:\\"},
        {"C:\\" + std::string(N + 40, 'a'), "C:\\"}, // cut by the component buffer: never asked
    };
    // fits + "\x" is listed as existing, so its refusal below shows the size limit at work and not
    // the callback.
    Existing = {"C:\\", fits, fits + "\\x", "C:\\" + std::string(N - 4, 'a'), "C:\\" + std::string(N - 1, 'a')};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.size());
        Asked.clear();
        char path[ChooserPathSize + 1];
        path[ChooserPathSize] = 'x';
        NormalisePathWith(path, c.start.c_str(), FakeExists);
        EXPECT_EQ(std::string(path), c.path);
        EXPECT_EQ(path[ChooserPathSize], 'x');
        // Each query must fit in ChooserPathSize bytes with its NUL; the longest case is cut by
        // the component buffer and never queried at all.
        for (const std::string &asked : Asked)
            EXPECT_LT(asked.size(), ChooserPathSize);
    }
}
