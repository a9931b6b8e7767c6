// Texts in UTF-8 and in a legacy code page, on the host under the
// sanitizers: what the system counts, where a cut may fall, which names
// compare equal, and how the directory rule, the record and the journal
// take names in any script. Each test says which code page the program is
// in (TextIsUtf8), as the programs set it from the system at their start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/install_record.h"
#include "install/journal.h"
#include "install/journal_file.h"
#include "base/product.h"
#include "system/utf8_text.h"

namespace {

// Sets TextIsUtf8 for one scope. The destructor always sets it back to false, not to the value it
// found, so every check outside such a scope runs in the legacy code page.
class CodePage {
public:
    explicit CodePage(bool utf8) { TextIsUtf8 = utf8; }
    ~CodePage() { TextIsUtf8 = false; }
};

const std::string Cyrillic = "\xD0\x9F\xD1\x80\xD0\xBE"; // Про: 3 characters, 6 bytes
const std::string Chinese = "\xE8\xAF\x8D\xE5\x85\xB8"; // 词典: 2 characters, 6 bytes
const std::string Emoji = "\xF0\x9F\x93\x96";           // 📖: 2 units (a surrogate pair), 4 bytes

TEST(Utf8TextTest, UnitsTheSystemCounts)
{
    static const struct {
        std::string text;
        size_t utf8Units;
    } rows[] = {
        {"", 0}, {"C:\\Quenlit", 10}, {Cyrillic, 3}, {Chinese, 2}, {Emoji, 2}, {"C:\\" + Cyrillic + Emoji, 8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        {
            CodePage utf8(true);
            EXPECT_EQ(TextUnits(row.text.data(), row.text.size()), row.utf8Units);
        }
        // A legacy code page: a byte each.
        EXPECT_EQ(TextUnits(row.text.data(), row.text.size()), row.text.size());
    }
}

// In UTF-8, WholeCharactersIn drops only a character cut at the end. The Chinese row's first 7
// bytes are C:\, one three-byte character and one byte of the next, so 6 remain. Invalid bytes
// that are not cut are kept: the lone continuation and overlong rows give their full size, and
// only IsWholeText refuses them.
TEST(Utf8TextTest, WholeTextAndCuts)
{
    static const struct {
        const char *name;
        std::string text;
        bool whole;
        size_t cutAt7; // WholeCharactersIn of the first min(7, size) bytes
    } rows[] = {
        {"ASCII", "C:\\Quenlit", true, 7},
        {"Cyrillic", "C:\\" + Cyrillic, true, 7},
        {"a cut after a lead byte", "C:\\A" + Cyrillic.substr(0, 5), false, 6},
        {"Chinese cut inside", "C:\\" + Chinese, true, 6},
        {"emoji cut inside", "C:\\a" + Emoji, true, 4},
        {"a whole emoji", "C:\\" + Emoji, true, 7},
        {"a lone continuation byte", "C:\\\x80", false, 4},
        {"an overlong slash", "C:\\\xC0\xAF", false, 5},
        {"a surrogate", "C:\\\xED\xA0\x80", false, 6},
        {"beyond U+10FFFF", "C:\\\xF4\x90\x80\x80", false, 7},
        {"Latin-1 byte of code page 1252", "C:\\Perch\xE9", false, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        {
            CodePage utf8(true);
            EXPECT_EQ(IsWholeText(row.text.data(), row.text.size()), row.whole);
            size_t length = row.text.size() < 7 ? row.text.size() : 7;
            EXPECT_EQ(WholeCharactersIn(row.text.data(), length), row.cutAt7);
        }
        // In the legacy code page every text is whole, and no cut falls inside a character.
        EXPECT_TRUE(IsWholeText(row.text.data(), row.text.size()));
        EXPECT_EQ(WholeCharactersIn(row.text.data(), 3), 3u);
    }
}

TEST(Utf8TextTest, StartOfAtMostSoManyUnits)
{
    static const struct {
        std::string text;
        size_t units;
        size_t utf8Bytes;
    } rows[] = {
        {"C:\\Quenlit", 4, 4},    {"C:\\Quenlit", 40, 10},  {"C:\\" + Cyrillic, 4, 5},
        {"C:\\" + Cyrillic, 5, 7}, {"C:\\" + Emoji, 4, 3},   {"C:\\" + Emoji, 5, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text + " " + std::to_string(row.units));
        {
            CodePage utf8(true);
            EXPECT_EQ(BytesOfUnits(row.text.data(), row.text.size(), row.units), row.utf8Bytes);
        }
        EXPECT_EQ(BytesOfUnits(row.text.data(), row.text.size(), row.units), std::min(row.units, row.text.size()));
    }
}

// Only ASCII letters fold their case; any other byte must match as it is. Each pair is compared in
// both orders.
TEST(Utf8TextTest, NamesCompareByAsciiLetterCaseOnly)
{
    static const struct {
        const char *left;
        const char *right;
        bool same;
    } rows[] = {
        {"Uninstall.exe", "UNINSTALL.EXE", true},
        {"Uninstall.exe", "Uninstall.ex", false},
        {"\xE2\x84\xAA", "k", false},                  // the Kelvin sign is no "k"
        {"\xC4\xB1nstall.log", "install.log", false},  // nor a dotless i an "i"
        {"\xC3\xA9", "\xC3\x89", false},               // é and É: not ASCII, so not folded
        {"\xD0\x9F", "\xD0\x9F", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.left) + " / " + row.right);
        EXPECT_EQ(SameAsciiText(row.left, row.right), row.same);
        EXPECT_EQ(SameAsciiText(row.right, row.left), row.same);
    }
}

// Each step adds exactly one unit: a two-byte character, or a separator when the count ends in 99.
// So the loop stops on MaxDirectoryLength, as the assert confirms. One more character or an emoji
// then goes over.
TEST(Utf8TextTest, DirectoryRuleCountsCharactersInUtf8)
{
    // 244 characters is the longest directory; in Cyrillic about 480 bytes.
    std::string longest = "C:\\";
    size_t badName = 0;
    {
        CodePage utf8(true);
        while (TextUnits(longest.data(), longest.size()) < MaxDirectoryLength)
            longest += TextUnits(longest.data(), longest.size()) % 100 == 99 ? "\\" : "\xD0\x96";
        ASSERT_EQ(TextUnits(longest.data(), longest.size()), MaxDirectoryLength);
        EXPECT_EQ(CheckDirectory(longest.c_str(), false, &badName), DirectoryClean);
        EXPECT_EQ(CheckDirectory((longest + "\xD0\x96").c_str(), false, &badName), DirectoryTooLong);
        EXPECT_EQ(CheckDirectory((longest + Emoji).c_str(), false, &badName), DirectoryTooLong);
    }
    // The same bytes in a legacy code page are 488 characters.
    EXPECT_EQ(CheckDirectory(longest.c_str(), false, &badName), DirectoryTooLong);
}

// The same bytes get different verdicts by code page. In UTF-8, bytes that form no whole character
// make a bad name, and so do the superscript rows after COM and LPT. In the legacy code page only
// the single-byte row after COM is refused.
TEST(Utf8TextTest, DirectoryRuleForNamesInAnyScript)
{
    static const struct {
        std::string path;
        DirectoryProblem inUtf8;
        DirectoryProblem inLegacy;
    } rows[] = {
        {"C:\\" + Cyrillic + "\\" + Chinese, DirectoryClean, DirectoryClean},
        {"C:\\Quenlit " + Emoji, DirectoryClean, DirectoryClean},
        {"C:\\Perch\xE9", DirectoryBadName, DirectoryClean},            // 1252's é is no UTF-8
        {"C:\\" + Cyrillic.substr(0, 5) + "\\Q", DirectoryBadName, DirectoryClean},
        {"C:\\COM\xC2\xB9", DirectoryBadName, DirectoryClean},          // COM¹ in UTF-8
        {"C:\\LPT\xC2\xB3.txt", DirectoryBadName, DirectoryClean},
        {"C:\\COM\xB9", DirectoryBadName, DirectoryBadName},            // COM¹ in 1252 (no UTF-8 at all)
        {"C:\\COM\xC2\xBC", DirectoryClean, DirectoryClean},            // COM¼ is no device
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        size_t badName = 0;
        {
            CodePage utf8(true);
            EXPECT_EQ(CheckDirectory(row.path.c_str(), false, &badName), row.inUtf8);
        }
        EXPECT_EQ(CheckDirectory(row.path.c_str(), false, &badName), row.inLegacy);
    }
}

// A directory made only of non-ASCII names. The record rows use it both as the directory they name
// and as the directory handed to the parser.
const std::string Directory = "C:\\" + Cyrillic + "\\" + Chinese;

std::string RecordIn(const std::string &header, const std::string &directory)
{
    return header + "\r\nmade:" + directory + "\r\ndir:" + directory + "\r\nfile:" + directory +
           "\\Italian.dic\r\nkey:" + Product::UninstallKey + "\r\nend\r\n";
}

// The program runs in UTF-8 here, and a record of either header must already be UTF-8. Bytes left
// in a legacy code page, or a lone lead byte inserted at byte 40, give RecordBadText.
TEST(Utf8TextTest, RecordOfEitherHeader)
{
    CodePage utf8(true);
    static const struct {
        const char *name;
        std::string text;
        RecordProblem problem;
    } rows[] = {
        {"UTF-8", RecordIn(RecordUtf8Header, Directory), RecordValid},
        // A legacy record reaches the reader turned into UTF-8 already.
        {"legacy, turned", RecordIn(RecordHeader, Directory), RecordValid},
        {"a broken character", RecordIn(RecordUtf8Header, Directory).insert(40, "\xD0"), RecordBadText},
        {"legacy bytes left as they were", RecordIn(RecordHeader, "C:\\Perch\xE9"), RecordBadText},
        {"another version", RecordIn("Quenlit install record 3", Directory), RecordNotOurs},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The vector holds exactly the record's bytes, without the terminating NUL that a
        // std::string keeps after them.
        std::vector<char> bytes(row.text.begin(), row.text.end());
        InstallRecord record;
        EXPECT_EQ(ParseInstallRecord(Directory.c_str(), bytes.data(), bytes.size(), &record), row.problem)
            << RecordProblemText(ParseInstallRecord(Directory.c_str(), bytes.data(), bytes.size(), &record));
        if (row.problem == RecordValid)
            EXPECT_EQ(record.files, 1u);
    }
    // Only the first 30 bytes are passed. They tell the UTF-8 header from the legacy one, and
    // IsRecordOfOurs still accepts the legacy header.
    EXPECT_TRUE(IsUtf8Record(RecordIn(RecordUtf8Header, Directory).data(), 30));
    EXPECT_FALSE(IsUtf8Record(RecordIn(RecordHeader, Directory).data(), 30));
    EXPECT_TRUE(IsRecordOfOurs(RecordIn(RecordHeader, Directory).data(), 30));
    EXPECT_STREQ(OwnRecordHeader(), RecordUtf8Header);
}

// A character cut on an earlier line, here the dir line, refuses the file with JournalBadText. The
// same cut on the last line reads as valid. Each row is committed so that the next starts from an
// empty journal.
TEST(Utf8TextTest, JournalOfEitherHeader)
{
    CodePage utf8(true);
    const std::string start = "dir:" + Directory + "\r\nnew:" + Directory + "\\Italian.dic\r\n";
    static const struct {
        const char *name;
        std::string text;
        JournalProblem problem;
    } rows[] = {
        {"UTF-8", std::string(JournalUtf8Header) + "\r\n" + start, JournalValid},
        {"legacy, turned", std::string(JournalHeader) + "\r\n" + start, JournalValid},
        {"a broken character before the last line",
         std::string(JournalUtf8Header) + "\r\ndir:C:\\\xD0\r\n" + start.substr(start.find("new:")), JournalBadText},
        // The last line is the one being written when the run stopped.
        {"a last line cut inside a character", std::string(JournalUtf8Header) + "\r\n" + start + "new:C:\\\xD0",
         JournalValid},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        char directory[PathTextSize];
        int line = 0;
        EXPECT_EQ(LoadJournal(row.text.data(), row.text.size(), directory, &line), row.problem);
        CommitJournal([](const JournalEntry *) {});
    }
    // In UTF-8 the writer starts a journal with the UTF-8 header, then the dir line, each closed
    // by CR LF.
    char text[JournalLineSize];
    size_t length = FormatJournalStart(Directory.c_str(), text);
    EXPECT_TRUE(IsUtf8Journal(text, length));
    EXPECT_EQ(std::string(text, length), std::string(JournalUtf8Header) + "\r\ndir:" + Directory + "\r\n");
}

} // namespace
