// The install record reader and the uninstaller's command line, on the host
// under the sanitizers. The record is untrusted input: every table row is a
// record the installer never writes, and none may name anything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "payload/uninstall_command.h"
#include "base/product.h"
#include "install/install_record.h"

namespace {

// The install directory named by every record these tests build. Its three levels below the drive
// root are what the made: lines and the levels count refer to.
const std::string D = "C:\\Program Files\\Orlenby\\Quenlit";

// The registry paths of an install by the first version, which wrote six
// values of the uninstall key.
const std::vector<std::string> EarlierKeys = {
    Product::UninstallKey,  Product::DisplayNamePath, Product::UninstallStringPath, Product::ContactPath,
    Product::PublisherPath, Product::HelpLinkPath,    Product::URLInfoAboutPath,    Product::ProductKey};

// A record as the installer writes it for D after making its last two
// levels, with `extra` lines (each with its CR LF) before the end line;
// with the registry paths `keys` (all of them by default).
std::string Record(const std::string &extra = "", std::vector<std::string> keys = {})
{
    // An empty key list stands for all sixteen registry paths, so a caller cannot ask for a record
    // with no key lines. EarlierKeys passes eight instead.
    if (keys.empty())
        keys = {Product::UninstallKey,           Product::DisplayNamePath,     Product::UninstallStringPath,
                Product::ContactPath,            Product::PublisherPath,       Product::HelpLinkPath,
                Product::URLInfoAboutPath,       Product::DisplayVersionPath,  Product::InstallLocationPath,
                Product::DisplayIconPath,        Product::QuietUninstallStringPath, Product::InstallDatePath,
                Product::EstimatedSizePath,      Product::NoModifyPath,        Product::NoRepairPath,
                Product::ProductKey};
    std::string text = std::string(RecordHeader) + "\r\n";
    // The first level, C:\Program Files, has no made line, so made[0] stays false.
    text += "made:C:\\Program Files\\Orlenby\r\n";
    text += "made:" + D + "\r\n";
    text += "dir:" + D + "\r\n";
    // record.files holds one bit per known file: Italian.dic alone gives 1, and these two together
    // give 3.
    text += "file:" + D + "\\Italian.dic\r\n";
    text += "file:" + D + "\\Uninstall.exe\r\n";
    for (const std::string &key : keys)
        text += "key:" + key + "\r\n";
    return text + extra + RecordEnd + "\r\n";
}

// Parses from a heap block of exactly the text's size, so that the
// sanitizer sees any read past its end.
RecordProblem Parse(const std::string &text, InstallRecord *record, const std::string &directory = D)
{
    // The vector holds exactly text.size() bytes and no terminating NUL. A read past the length
    // therefore hits the sanitizer instead of stopping on std::string's own NUL.
    std::vector<char> bytes(text.begin(), text.end());
    return ParseInstallRecord(directory.c_str(), bytes.data(), bytes.size(), record);
}

// True when no level, file or key bit is set. Every refused record must look like this, so that a
// problem cannot leave part of the entries filled in.
bool NamesNothing(const InstallRecord &record)
{
    for (bool made : record.made)
        if (made)
            return false;
    return record.files == 0 && record.keys == 0;
}

} // namespace

TEST(InstallRecordTest, RecordAsTheInstallerWritesItNamesItsEntries)
{
    InstallRecord record;
    ASSERT_EQ(Parse(Record(), &record), RecordValid);
    // levels counts the directory's levels below the drive root: C:\Program Files, its child, and
    // D itself.
    EXPECT_EQ(record.levels, 3);
    EXPECT_FALSE(record.made[0]); // C:\Program Files was there before
    EXPECT_TRUE(record.made[1]);
    EXPECT_TRUE(record.made[2]);
    EXPECT_EQ(record.files, 3u);
    // One bit per registry path, and every one of the RecordKeyCount bits is set.
    EXPECT_EQ(record.keys, (1u << RecordKeyCount) - 1);
    // problemLine is 0 when the record has no problem.
    EXPECT_EQ(record.problemLine, 0);
}

TEST(InstallRecordTest, RecordOfTheFirstVersionWithoutTheLaterValuesStaysValid)
{
    InstallRecord record;
    ASSERT_EQ(Parse(Record("", EarlierKeys), &record), RecordValid);
    // The uninstall key and its first six values, and the product key.
    EXPECT_EQ(record.keys, 0x7fu | 1u << RecordProductKey);
    EXPECT_EQ(record.files, 3u);
}

TEST(InstallRecordTest, PathsMatchLetterCaseAsideAndWithEitherSeparator)
{
    InstallRecord record;
    const std::string lower = "c:\\program files\\orlenby\\quenlit";
    // Lower-case paths, trailing separators, forward slashes and doubled separators must all still
    // match. The key line keeps its trailing backslash; the same key without it is refused as
    // foreign in HostileRecordsNameNothing.
    std::string text = std::string(RecordHeader) + "\r\ndir:" + lower + "\\\r\nmade:C:/Program Files//Orlenby\r\n" +
                       "file:" + lower + "\\ITALIAN.DIC\r\nkey:hklm\\software\\orlenby\\quenlit\\\r\nend\r\n";
    ASSERT_EQ(Parse(text, &record), RecordValid);
    EXPECT_TRUE(record.made[1]);
    EXPECT_EQ(record.files, 1u);
    EXPECT_EQ(record.keys, 1u << RecordProductKey);
}

TEST(InstallRecordTest, HostileRecordsNameNothing)
{
    // The line that Record puts before its end line: after the header, two
    // made:, dir:, two file: and sixteen key: lines.
    const int ExtraLine = 23;
    // "file:" plus RecordLineLimit characters is longer than the limit allows.
    const std::string longName(RecordLineLimit, 'x');
    // bareEnd is a full record without the CR LF after its end line.
    const std::string bareEnd = Record().substr(0, Record().size() - 2);
    static const struct Row {
        const char *what;
        std::string text;
        RecordProblem problem;
        int line;
    } rows[] = {
        {"drive root", Record("made:C:\\\r\n"), RecordPathOutside, ExtraLine},
        {"below the directory", Record("made:" + D + "\\sub\r\n"), RecordPathOutside, ExtraLine},
        {"other drive", Record("made:D:\\Program Files\\Orlenby\r\n"), RecordPathOutside, ExtraLine},
        {"UNC", Record("made:\\\\server\\share\\Orlenby\r\n"), RecordPathOutside, ExtraLine},
        {"dot dot at the end", Record("made:" + D + "\\..\r\n"), RecordPathOutside, ExtraLine},
        {"dot dot inside", Record("made:C:\\Program Files\\Orlenby\\..\\Orlenby\r\n"), RecordPathOutside, ExtraLine},
        {"dot", Record("made:C:\\Program Files\\.\\Orlenby\r\n"), RecordPathOutside, ExtraLine},
        {"file climbing out", Record("file:" + D + "\\..\\..\\x.dll\r\n"), RecordPathOutside, ExtraLine},
        {"system file", Record("file:C:\\windows\\system32\\kernel32.dll\r\n"), RecordPathOutside, ExtraLine},
        {"user's file", Record("file:" + D + "\\notes.txt\r\n"), RecordPathOutside, ExtraLine},
        {"stream", Record("file:" + D + "\\Italian.dic:secret\r\n"), RecordPathOutside, ExtraLine},
        {"device", Record("file:" + D + "\\CON\r\n"), RecordPathOutside, ExtraLine},
        {"long-path prefix", Record("file:\\\\?\\" + D + "\\Italian.dic\r\n"), RecordPathOutside, ExtraLine},
        {"file in a parent", Record("file:C:\\Program Files\\Orlenby\\Italian.dic\r\n"), RecordPathOutside, ExtraLine},
        {"path too long", Record("file:C:\\" + std::string(300, 'q') + "\r\n"), RecordPathOutside, ExtraLine},
        {"empty path", Record("file:\r\n"), RecordPathOutside, ExtraLine},
        {"foreign key", Record("key:HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\x\r\n"),
         RecordForeignKey, ExtraLine},
        {"parent key", Record("key:HKLM\\Software\\\r\n"), RecordForeignKey, ExtraLine},
        {"key prefix only", Record("key:HKLM\\Software\\Orlenby\\Quenlit\r\n"), RecordForeignKey, ExtraLine},
        {"other value of the uninstall key", Record(std::string("key:") + Product::UninstallKey + "Run\r\n"),
         RecordForeignKey, ExtraLine},
        {"other directory", Record("dir:C:\\Other\r\n"), RecordOtherDirectory, ExtraLine},
        {"unknown prefix", Record("del:" + D + "\r\n"), RecordUnknownLine, ExtraLine},
        {"prefix in capitals", Record("FILE:" + D + "\\Italian.dic\r\n"), RecordUnknownLine, ExtraLine},
        {"empty line", Record("\r\n"), RecordUnknownLine, ExtraLine},
        {"overlong line", Record("file:" + longName + "\r\n"), RecordLineTooLong, ExtraLine},
        {"NUL", Record(std::string("file:") + D + '\0' + "\\Italian.dic\r\n"), RecordNul, ExtraLine},
        {"LF alone", Record("made:" + D + "\n"), RecordBadLineEnd, ExtraLine},
        {"CR alone", Record("made:" + D + "\rmade:" + D + "\r\n"), RecordBadLineEnd, ExtraLine},
        {"end without CR LF", bareEnd, RecordBadLineEnd, ExtraLine},
        {"no end", Record().substr(0, Record().size() - 5), RecordIncomplete, ExtraLine},
        {"after the end", Record() + "made:" + D + "\r\n", RecordAfterEnd, ExtraLine + 1},
        {"empty line after the end", Record() + "\r\n", RecordAfterEnd, ExtraLine + 1},
        {"no header", Record().substr(sizeof RecordHeader + 1), RecordNotOurs, 1},
        {"header in other case", "quenlit install record 1\r\nend\r\n", RecordNotOurs, 1},
        {"other version", "Quenlit install record 3\r\ndir:" + D + "\r\nend\r\n", RecordNotOurs, 1},
        {"header without CR LF", RecordHeader, RecordNotOurs, 1},
        {"empty file", "", RecordNotOurs, 1},
        {"no dir line", std::string(RecordHeader) + "\r\nmade:" + D + "\r\nend\r\n", RecordNoDirectory, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        InstallRecord record;
        EXPECT_EQ(Parse(row.text, &record), row.problem);
        EXPECT_EQ(record.problemLine, row.line);
        EXPECT_TRUE(NamesNothing(record));
        // Every problem, not only the valid case, must come with some text to show.
        EXPECT_STRNE(RecordProblemText(row.problem), "");
    }
}

// Each problem has its own text, the last one included; a value outside the
// list (one the enumeration can hold) reads as a record that is not valid,
// not as a neighbour's text.
TEST(InstallRecordTest, ProblemTexts)
{
    EXPECT_STREQ(RecordProblemText(RecordValid), "");
    EXPECT_STREQ(RecordProblemText(RecordTooLarge), "the file is too large");
    EXPECT_STREQ(RecordProblemText(RecordBadDirectory), "the install directory is not a plain local path");
    EXPECT_STREQ(RecordProblemText(RecordBadText), "it holds a character this system cannot read");
    // RecordBadText + 1 is an int, cast back so that the enumeration holds a value that has no
    // entry.
    for (int outside : {RecordBadText + 1})
        EXPECT_STREQ(RecordProblemText(static_cast<RecordProblem>(outside)), "it is not valid");
}

TEST(InstallRecordTest, HugeRecordIsRefusedWhole)
{
    std::string text = Record();
    // Each made line is inserted before the last five bytes, so the record stays well formed while
    // only its size grows past RecordSizeLimit.
    while (text.size() <= RecordSizeLimit)
        text.insert(text.size() - 5, "made:" + D + "\r\n");
    InstallRecord record;
    // Size alone is enough for refusal; no line is read into the record.
    EXPECT_EQ(Parse(text, &record), RecordTooLarge);
    EXPECT_TRUE(NamesNothing(record));
    // Just within the limit, the same lines are read.
    while (text.size() > RecordSizeLimit)
        text.erase(text.size() - 5 - (D.size() + 7), D.size() + 7);
    EXPECT_EQ(Parse(text, &record), RecordValid);
}

TEST(InstallRecordTest, InstallDirectoryMustBeAPlainLocalPath)
{
    static const struct {
        const char *directory;
        bool clean;
    } rows[] = {
        {"C:\\Program Files\\Orlenby\\Quenlit", true},
        {"c:\\x", true},
        {"C:\\COM10", true},
        {"C:\\nul_not", true},
        {"C:\\", false},
        {"C:", false},
        {"C:x", false},
        {"1:\\x", false},
        {"\\\\server\\share\\x", false},
        {"\\\\?\\C:\\x", false},
        {"C:\\a\\..\\b", false},
        {"C:\\a\\.", false},
        {"C:\\a\\\\b", false},
        {"C:\\a\\", false},
        {"C:\\con", false},
        {"C:\\x\\NUL.txt", false},
        {"C:\\LPT1", false},
        {"C:\\com1.log", false},
        {"C:\\CONIN$", false},
        {"C:\\a:b", false},
        {"C:\\a*", false},
        {"C:\\a?", false},
        {"C:\\a\"b", false},
        {"C:\\a ", false},
        {"C:\\a.", false},
        {"C:\\a\tb", false},
        {"C:\\a/b", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.directory);
        // The rule and the parser must agree. Any directory refused here makes an otherwise valid
        // record come back as RecordBadDirectory.
        EXPECT_EQ(IsCleanDirectory(row.directory), row.clean);
        InstallRecord record;
        if (!row.clean)
            EXPECT_EQ(Parse(Record(), &record, row.directory), RecordBadDirectory);
    }
    // "C:\" plus MaxDirectoryLength - 3 letters is exactly MaxDirectoryLength characters and is
    // accepted; one more letter is refused.
    std::string longest = "C:\\" + std::string(MaxDirectoryLength - 3, 'a');
    EXPECT_TRUE(IsCleanDirectory(longest.c_str()));
    longest += 'a';
    EXPECT_FALSE(IsCleanDirectory(longest.c_str()));
}

// The installer's door and the uninstaller share this rule: what it says
// of each form, as typed (dot levels still to be resolved) and resolved.
TEST(InstallRecordTest, WhatIsWrongWithADirectory)
{
    static const struct {
        const char *path;
        DirectoryProblem typed;
        DirectoryProblem resolved;
        // An offset into path, read only when the row's result is DirectoryBadName.
        size_t badName; // where the bad level starts, on DirectoryBadName
    } rows[] = {
        {"C:\\Q", DirectoryClean, DirectoryClean, 0},
        {"c:\\Program Files\\Orlenby\\Quenlit", DirectoryClean, DirectoryClean, 0},
        {"C:\\Windows\\..\\Q", DirectoryClean, DirectoryBadName, 11},
        {"C:\\Q\\.\\R", DirectoryClean, DirectoryBadName, 5},
        {"C:\\Q\\...", DirectoryBadName, DirectoryBadName, 5},
        {"C:\\", DirectoryDriveRoot, DirectoryDriveRoot, 0},
        {"C:", DirectoryNotFull, DirectoryNotFull, 0},
        {"C:Q", DirectoryNotFull, DirectoryNotFull, 0},
        {"Q\\R", DirectoryNotFull, DirectoryNotFull, 0},
        {"\\Q", DirectoryNotFull, DirectoryNotFull, 0},
        {"", DirectoryNotFull, DirectoryNotFull, 0},
        {"\\\\?\\C:\\Q", DirectoryDevicePath, DirectoryDevicePath, 0},
        {"\\\\.\\C:\\Q", DirectoryDevicePath, DirectoryDevicePath, 0},
        {"\\\\server\\share\\Q", DirectoryNetwork, DirectoryNetwork, 0},
        {"C:\\Q.", DirectoryBadName, DirectoryBadName, 3},
        {"C:\\Q \\R", DirectoryBadName, DirectoryBadName, 3},
        {"C:\\Q:stream", DirectoryBadName, DirectoryBadName, 3},
        {"C:\\Q\\R*", DirectoryBadName, DirectoryBadName, 5},
        {"C:\\Q\\R?", DirectoryBadName, DirectoryBadName, 5},
        {"C:\\Q\\CON", DirectoryBadName, DirectoryBadName, 5},
        {"C:\\Q\\aux.txt\\R", DirectoryBadName, DirectoryBadName, 5},
        {"C:\\Q\\", DirectoryBadName, DirectoryBadName, 5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        size_t typedAt = 0;
        size_t resolvedAt = 0;
        EXPECT_EQ(CheckDirectory(row.path, true, &typedAt), row.typed);
        EXPECT_EQ(CheckDirectory(row.path, false, &resolvedAt), row.resolved);
        // IsCleanDirectory follows the resolved check.
        EXPECT_EQ(IsCleanDirectory(row.path), row.resolved == DirectoryClean);
        if (row.typed == DirectoryBadName)
            EXPECT_EQ(typedAt, row.badName);
        // The offset is compared only where the bad name first shows up: in the typed check if it
        // fails there, otherwise in the resolved one.
        if (row.typed != DirectoryBadName && row.resolved == DirectoryBadName)
            EXPECT_EQ(resolvedAt, row.badName);
    }
    // Only the resolved form's length counts: dot levels may make the typed
    // text longer.
    std::string tooLong = "C:\\" + std::string(MaxDirectoryLength - 2, 'a');
    size_t at;
    // The text is MaxDirectoryLength + 1 characters: too long when resolved, still clean when
    // typed.
    EXPECT_EQ(CheckDirectory(tooLong.c_str(), false, &at), DirectoryTooLong);
    EXPECT_EQ(CheckDirectory(tooLong.c_str(), true, &at), DirectoryClean);
}

TEST(InstallRecordTest, NormalizedPaths)
{
    static const struct {
        const char *text;
        const char *normal; // null: refused
    } rows[] = {
        {"C:/a//b/", "C:\\a\\b"}, {"C:\\", "C:\\"}, {"C:/", "C:\\"}, {"C:\\a\\\\\\", "C:\\a"},
        {"\\\\server\\share", "\\\\server\\share"}, {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        char path[PathTextSize];
        // Forward slashes become backslashes, runs of separators collapse, and trailing ones go,
        // except the drive root's. Neither a drive nor any text at all is required, so a UNC path
        // and the empty text come back as they are.
        ASSERT_TRUE(NormalizePath(row.text, strlen(row.text), path));
        EXPECT_STREQ(path, row.normal);
    }
    char path[PathTextSize];
    std::string longest(PathTextSize - 1, 'a');
    // PathTextSize - 1 characters fit in the buffer with their NUL; one more is refused.
    EXPECT_TRUE(NormalizePath(longest.data(), longest.size(), path));
    longest += 'a';
    EXPECT_FALSE(NormalizePath(longest.data(), longest.size(), path));
    // Length 6 covers "C:\a", a NUL, and "b". A NUL inside the given length refuses the text.
    EXPECT_FALSE(NormalizePath("C:\\a\0b", 6, path));
}

TEST(InstallRecordTest, LevelsOfADirectory)
{
    size_t ends[MaxDirectoryLevels];
    // ends[i] is the length of the path up to the end of level i. The last entry equals the whole
    // length, and a drive root has no levels.
    ASSERT_EQ(DirectoryLevels(D.c_str(), ends), 3);
    EXPECT_EQ(D.substr(0, ends[0]), "C:\\Program Files");
    EXPECT_EQ(D.substr(0, ends[1]), "C:\\Program Files\\Orlenby");
    EXPECT_EQ(ends[2], D.size());
    EXPECT_EQ(DirectoryLevels("C:\\", ends), 0);
    // The deepest directory of 259 characters.
    std::string deepest = "C:";
    // Each "\a" adds one level, 128 in all, and all of them must be counted.
    while (deepest.size() + 2 < 260)
        deepest += "\\a";
    EXPECT_EQ(DirectoryLevels(deepest.c_str(), ends), 128);
}

TEST(InstallRecordTest, DirectoryOfARecordPath)
{
    static const struct {
        const char *path;
        const char *directory; // null: refused
    } rows[] = {
        {"C:\\D\\install.log", "C:\\D"},  {"C:\\D\\E\\INSTALL.LOG", "C:\\D\\E"}, {"C:\\install.log", nullptr},
        {"install.log", nullptr},         {"C:\\D\\install.log.txt", nullptr}, {"C:\\D\\other.log", nullptr},
        {"C:\\..\\install.log", nullptr}, {"\\\\s\\h\\install.log", nullptr},   {"C:\\con\\install.log", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        char directory[PathTextSize];
        // Only a last name of install.log, in any case, is accepted, and the directory before it
        // must itself be a clean directory. So a drive root, a bare name, a UNC path, a .. level
        // and a device name are all refused.
        bool named = RecordDirectory(row.path, directory);
        EXPECT_EQ(named, row.directory != nullptr);
        // row.directory is tested as well, so a null expectation is never compared once named and
        // the row disagree.
        if (named && row.directory)
            EXPECT_STREQ(directory, row.directory);
    }
}

TEST(InstallRecordTest, OursIsToldByTheHeaderLine)
{
    const std::string ours = std::string(RecordHeader) + "\r\n";
    // Only the start counts: the header line with its CR LF makes text ours, with or without the
    // rest of a record. One byte short of the CR LF does not.
    EXPECT_TRUE(IsRecordOfOurs(ours.data(), ours.size()));
    EXPECT_TRUE(IsRecordOfOurs(Record().data(), Record().size()));
    EXPECT_FALSE(IsRecordOfOurs(ours.data(), ours.size() - 1));
    EXPECT_FALSE(IsRecordOfOurs("my notes\r\n", 10));
    EXPECT_FALSE(IsRecordOfOurs("", 0));
}

TEST(UninstallCommandTest, WordsOfTheCommandLine)
{
    static const struct {
        const char *line;
        std::vector<std::string> words; // empty with count -1: refused
        int count;
    } rows[] = {
        {"\"C:\\P F\\Uninstall.exe\" \"C:\\P F\\install.log\"", {"C:\\P F\\Uninstall.exe", "C:\\P F\\install.log"}, 2},
        {"  a\tb  ", {"a", "b"}, 2},
        {"\"\" x", {"", "x"}, 2},
        {"u.exe /remove 123 \"C:\\D\\install.log\"", {"u.exe", "/remove", "123", "C:\\D\\install.log"}, 4},
        {"", {}, 0},
        {"a b c d e", {}, -1},
        {"\"unclosed", {}, -1},
        {"\"a\"b", {}, -1},
        {"a\"b\"", {}, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        CommandWord words[MaxCommandWords];
        // Words split on spaces and tabs. A quoted word may hold spaces or be empty. An unclosed
        // quote, a quote joined to other text, or five words, where four pass, all give -1.
        int count = SplitCommandLine(row.line, words);
        ASSERT_EQ(count, row.count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::string(words[i].text, words[i].length), row.words[i]);
    }
}
