// The journal of an install run, on the host under the sanitizers: its
// entries, the rule that a change is journalled once (the earliest earlier
// state wins), rollback newest first that goes on past a step it could not
// undo, and commit. The undo and finish steps are stand-ins that note what they saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/journal.h"

namespace {

std::vector<std::string> Seen;
// Paths whose undoing fails.
std::vector<std::string> Failing;

std::string Describe(const JournalEntry *entry)
{
    std::string text = std::to_string(entry->kind) + ":" + entry->path;
    if (entry->kind == JournalValue)
        text += entry->type == JournalAbsent
                    ? std::string("=absent")
                    : "=" + std::to_string(entry->type) + "/" +
                          std::string(reinterpret_cast<const char *>(entry->data), entry->size);
    return text;
}

Status UndoStandIn(const JournalEntry *entry)
{
    Seen.push_back(Describe(entry));
    for (const std::string &path : Failing)
        if (path == entry->path)
            return ReportOwnError("cannot undo %s", entry->path);
    return Ok;
}

void FinishStandIn(const JournalEntry *entry)
{
    Seen.push_back(Describe(entry));
}

std::vector<std::string> Entries()
{
    std::vector<std::string> list;
    for (const JournalEntry *entry = TheJournal; entry; entry = entry->older)
        list.push_back(Describe(entry));
    return list;
}

class JournalTest : public testing::Test {
protected:
    void SetUp() override
    {
        Seen.clear();
        Failing.clear();
    }
    void TearDown() override { CommitJournal([](const JournalEntry *) {}); }
};

// The changes of one install, in the order the actions record them.
void RecordAnInstall()
{
    ASSERT_EQ(Ok, JournalChange(JournalDirectory, "C:\\Q", 0, nullptr, 0));
    ASSERT_EQ(Ok, JournalChange(JournalFile, "C:\\Q\\Italian.dic", JournalReplaced, nullptr, 0));
    ASSERT_EQ(Ok, JournalChange(JournalKey, "HKLM\\Software\\Orlenby", 0, nullptr, 0));
    ASSERT_EQ(Ok, JournalChange(JournalValue, "HKLM\\Software\\Orlenby\\Name", 1, "old\0", 4));
    ASSERT_EQ(Ok, JournalChange(JournalValue, "HKLM\\Software\\Orlenby\\Size", JournalAbsent, nullptr, 0));
}

} // namespace

TEST_F(JournalTest, RollBackUndoesEveryChangeNewestFirstAndEmptiesTheJournal)
{
    RecordAnInstall();
    EXPECT_EQ(Ok, RollBackJournal(UndoStandIn));
    EXPECT_EQ(Seen, (std::vector<std::string>{"3:HKLM\\Software\\Orlenby\\Size=absent",
                                              std::string("3:HKLM\\Software\\Orlenby\\Name=1/old") + '\0',
                                              "2:HKLM\\Software\\Orlenby", "1:C:\\Q\\Italian.dic", "0:C:\\Q"}));
    EXPECT_EQ(TheJournal, nullptr);
}

TEST_F(JournalTest, AChangeIsRecordedOnceAndTheEarliestStateWins)
{
    // A retry reads the value it wrote itself, and finds the file it
    // created: neither may replace what the first attempt journalled.
    ASSERT_EQ(Ok, JournalChange(JournalValue, "HKLM\\K\\Name", 4, "\x01\x00\x00\x00", 4));
    ASSERT_EQ(Ok, JournalChange(JournalFile, "C:\\Q\\Italian.dic", JournalReplaced, nullptr, 0));
    ASSERT_EQ(Ok, JournalChange(JournalValue, "hklm\\k\\NAME", 1, "new\0", 4));
    ASSERT_EQ(Ok, JournalChange(JournalFile, "C:\\q\\italian.DIC", JournalCreated, nullptr, 0));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1:C:\\Q\\Italian.dic",
                                                   std::string("3:HKLM\\K\\Name=4/\x01") + std::string(3, '\0')}));
    const JournalEntry *file = FindChange(JournalFile, "C:\\Q\\ITALIAN.dic");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->type, JournalReplaced);
    // The same path as another kind of change is another entry.
    EXPECT_EQ(FindChange(JournalDirectory, "C:\\Q\\Italian.dic"), nullptr);
}

TEST_F(JournalTest, AFailedStepDoesNotStopTheOthersTheFirstFailureIsReportedAndTheJournalEnds)
{
    RecordAnInstall();
    Failing = {"C:\\Q\\Italian.dic", "HKLM\\Software\\Orlenby\\Name"};
    Status status = RollBackJournal(UndoStandIn);
    ASSERT_NE(status, Ok);
    // The first failure, in rollback order, is the value; its report
    // stands although the file failed after it.
    EXPECT_STREQ(TheErrorReport.text, "cannot undo HKLM\\Software\\Orlenby\\Name");
    EXPECT_EQ(Seen.size(), 5u);
    // Nothing is left for a later commit to finish (a kept file it would
    // delete stays for the next run's cleanup).
    EXPECT_EQ(TheJournal, nullptr);
    Seen.clear();
    CommitJournal(FinishStandIn);
    EXPECT_TRUE(Seen.empty());
}

TEST_F(JournalTest, CommitFinishesEveryChangeAndEndsTheJournal)
{
    RecordAnInstall();
    CommitJournal(FinishStandIn);
    EXPECT_EQ(Seen.size(), 5u);
    EXPECT_EQ(TheJournal, nullptr);
    EXPECT_EQ(Ok, RollBackJournal(UndoStandIn));
    EXPECT_EQ(Seen.size(), 5u);
}

TEST_F(JournalTest, AValueOfAnyTypeAndSizeKeepsItsBytes)
{
    std::string large(100000, 'x');
    large[0] = '\0';
    large.back() = '\xFF';
    ASSERT_EQ(Ok, JournalChange(JournalValue, "HKLM\\K\\Binary", 3, large.data(), static_cast<uint32_t>(large.size())));
    ASSERT_EQ(Ok, JournalChange(JournalValue, "HKLM\\K\\Empty", 1, nullptr, 0));
    const JournalEntry *binary = FindChange(JournalValue, "HKLM\\K\\Binary");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->type, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(binary->data), binary->size), large);
    const JournalEntry *empty = FindChange(JournalValue, "HKLM\\K\\Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
}
