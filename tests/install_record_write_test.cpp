// Where the uninstaller's record comes from: which levels of the directory
// chain InstallDirectory notes as made, and what WriteInstallRecord writes
// (and refuses to write). Files go to C:\QuenlitRecord\<test name>.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/product.h"
#include "install/install_actions.h"
#include "install/record_writer.h"
#include "install/journal.h"
#include "install/transaction.h"
#include "install/install_record.h"

namespace {

std::string TestDirectory()
{
    CreateDirectoryA("C:\\QuenlitRecord", nullptr);
    std::string directory =
        std::string("C:\\QuenlitRecord\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(directory.c_str(), nullptr);
    return directory;
}

std::vector<char> Modifiable(const std::string &text)
{
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

Status Install(const std::string &directory)
{
    std::vector<char> text = Modifiable(directory);
    return InstallDirectory(text.data());
}

// The directories journalled since `before`, newest first.
std::vector<std::string> CreatedSince(const JournalEntry *before)
{
    std::vector<std::string> created;
    for (const JournalEntry *entry = TheJournal; entry && entry != before; entry = entry->older)
        if (entry->kind == JournalDirectory)
            created.push_back(entry->path);
    return created;
}

std::string ReadText(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string text(RecordSizeLimit + 1, '\0');
    DWORD count = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &count, nullptr);
    CloseHandle(file);
    text.resize(count);
    return text;
}

void WriteText(const std::string &path, const std::string &text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Header()
{
    return std::string(RecordHeader) + "\r\n";
}

std::string End()
{
    return std::string(RecordEnd) + "\r\n";
}

} // namespace

TEST(InstallRecordWriteTest, OnlyTheLevelsThatWereMissingAreNotedAsMade)
{
    const std::string base = TestDirectory();
    const std::string directory = base + "\\a\\b";
    const JournalEntry *before = TheJournal;
    ASSERT_EQ(Install(directory), Ok);
    EXPECT_EQ(CreatedSince(before), (std::vector<std::string>{directory, base + "\\a"}));

    before = TheJournal;
    ASSERT_EQ(Install(directory), Ok);
    EXPECT_TRUE(CreatedSince(before).empty());
}

TEST(InstallRecordWriteTest, EveryMissingLevelIsJournalledBeforeItIsMadeAndRollBackRemovesThem)
{
    const std::string base = TestDirectory();
    const JournalEntry *before = TheJournal;
    // The system refuses a name with a question mark; the level above it
    // has been made by then. Each missing level was journalled before the
    // chain was made, the ones that never came too.
    EXPECT_NE(Install(base + "\\a\\b?c\\d"), Ok);
    EXPECT_EQ(CreatedSince(before),
              (std::vector<std::string>{base + "\\a\\b?c\\d", base + "\\a\\b?c", base + "\\a"}));
    EXPECT_NE(GetFileAttributesA((base + "\\a").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RollBackInstall(), Ok) << TheErrorReport.text;
    EXPECT_EQ(GetFileAttributesA((base + "\\a").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(TheJournal, nullptr);
}

TEST(InstallRecordWriteTest, RecordHoldsTheLastRunAndEveryLevelMadeOnTheWay)
{
    const std::string base = TestDirectory();
    const std::string directory = base + "\\a\\Quenlit";
    // A first run makes the directories and fails after the dictionary; the
    // retry finds them in place and succeeds.
    ASSERT_EQ(Install(directory), Ok);
    AppendRecordLine("file:%s\\%s", directory.c_str(), Product::DictionaryEntry);
    ASSERT_EQ(Install(directory), Ok);
    AppendRecordLine("file:%s\\%s", directory.c_str(), Product::DictionaryEntry);
    AppendRecordLine("key:%s", Product::ProductKey);

    ASSERT_EQ(WriteInstallRecord(directory.c_str()), Ok);
    const std::string text = ReadText(directory + "\\install.log");
    EXPECT_EQ(text, Header() + "made:" + base + "\\a\r\nmade:" + directory + "\r\ndir:" + directory + "\r\nfile:" +
                        directory + "\\Italian.dic\r\nkey:" + Product::ProductKey + "\r\n" + End());

    InstallRecord record;
    ASSERT_EQ(ParseInstallRecord(directory.c_str(), text.data(), text.size(), &record), RecordValid);
    EXPECT_EQ(record.files, 1u);
    EXPECT_EQ(record.keys, 1u << RecordProductKey);
}

TEST(InstallRecordWriteTest, ReinstallKeepsTheLevelsOurEarlierRecordNames)
{
    const std::string base = TestDirectory();
    const std::string directory = base + "\\Quenlit";
    const std::string path = directory + "\\install.log";
    const std::string earlierLevels = "made:" + base + "\r\nmade:" + directory + "\r\n";
    struct Row {
        const char *what;
        std::string earlier;
        std::string carried;
    } rows[] = {
        {"valid", Header() + earlierLevels + "dir:" + directory + "\r\n" + End(), earlierLevels},
        // A record of ours that is not valid is rewritten, and vouches for
        // nothing.
        {"naming a level outside", Header() + earlierLevels + "made:C:\\windows\r\ndir:" + directory + "\r\n" + End(),
         ""},
        {"of another directory", Header() + "made:" + base + "\r\ndir:" + base + "\r\n" + End(), ""},
        {"cut short", Header() + earlierLevels, ""},
    };
    CreateDirectoryA(directory.c_str(), nullptr);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteText(path, row.earlier);
        ASSERT_EQ(Install(directory), Ok);
        ASSERT_EQ(WriteInstallRecord(directory.c_str()), Ok);
        EXPECT_EQ(ReadText(path), Header() + row.carried + "dir:" + directory + "\r\n" + End());
    }
}

TEST(InstallRecordWriteTest, WhatTheInstallerDidNotWriteIsNeverOverwritten)
{
    const std::string directory = TestDirectory();
    const std::string path = directory + "\\install.log";
    WriteText(path, "my own notes");
    ASSERT_EQ(Install(directory), Ok);
    Status status = WriteInstallRecord(directory.c_str());
    ASSERT_NE(status, Ok);
    EXPECT_EQ(status->code, 0);
    EXPECT_STREQ(status->text,
                 (path + " was not written by this installer, so it is left as it is. Move or rename it, then retry.")
                     .c_str());
    EXPECT_EQ(ReadText(path), "my own notes");

    ASSERT_TRUE(DeleteFileA(path.c_str()));
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    status = WriteInstallRecord(directory.c_str());
    ASSERT_NE(status, Ok);
    EXPECT_STREQ(status->text,
                 ("The install record " + path + " cannot be written: a folder of that name is in the way.").c_str());
    DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// The record's bound: a last run whose record comes to RecordSizeLimit bytes
// is written whole; one byte more is refused, and the record already there
// stays as it was.
TEST(InstallRecordWriteTest, ARecordOfTheSizeLimitIsWrittenAndOneByteMoreIsRefused)
{
    const std::string directory = TestDirectory();
    const std::string path = directory + "\\install.log";
    DeleteFileA(path.c_str());
    const size_t fixed = Header().size() + ("dir:" + directory + "\r\n").size() + End().size();
    for (size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        ASSERT_EQ(Install(directory), Ok);
        // Lines "key:x...x" CR LF of 7 to 500 bytes fill the rest.
        size_t left = RecordSizeLimit - fixed + extra;
        while (left > 0) {
            size_t line = std::min<size_t>(left, 500);
            if (left - line > 0 && left - line < 7)
                line -= 7;
            AppendRecordLine("key:%s", std::string(line - 6, 'x').c_str());
            left -= line;
        }
        Status status = WriteInstallRecord(directory.c_str());
        if (extra == 0) {
            EXPECT_EQ(status, Ok);
        } else {
            ASSERT_NE(status, Ok);
            EXPECT_EQ(status->code, 0);
            EXPECT_STREQ(status->text, ("The install record " + path + " would be larger than 65536 bytes.").c_str());
        }
        const std::string text = ReadText(path);
        EXPECT_EQ(text.size(), RecordSizeLimit);
        EXPECT_EQ(text.substr(text.size() - End().size()), End());
    }
}

// Path texts are compared with ASCII letter case aside and nothing more:
// code-page letters keep their case, and no other pair of bytes that differ
// by a letter's case bit counts as equal.
TEST(InstallRecordWriteTest, PathTextsFoldAsciiLettersOnly)
{
    static const struct {
        const char *left;
        const char *right;
        bool same;
    } cases[] = {
        {"C:\\Orlenby\\quenlit", "c:\\ORLENBY\\Quenlit", true},
        {"C:\\Orlenby", "C:\\Orlenby\\", false},
        {"C:\\\xC9t\xE9", "C:\\\xE9t\xE9", false}, // E acute, upper and lower case in code page 1252
        {"C:\\\xC0", "C:\\\xE0", false},           // A grave
        {"C:\\[x]", "C:\\{x}", false},
        {"C:\\@", "C:\\`", false},
        {"C:\\\xC9", "C:\\\xC9", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string(row.left) + " / " + row.right);
        EXPECT_EQ(SamePathText(row.left, row.right), row.same);
        EXPECT_EQ(SamePathText(row.right, row.left), row.same);
    }
}
