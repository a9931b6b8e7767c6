// The command line of both programs, on the host under the sanitizers: what
// each line gives, and which lines are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/command_line.h"

namespace {

// The installer alone takes /D=.
constexpr unsigned Installer = OptionSilent | OptionLog | OptionDirectory;
// The uninstaller alone takes a record path and /REMOVE.
constexpr unsigned Uninstaller = OptionSilent | OptionLog | OptionRecord | OptionRemove;

// One expected parse. given is the set of option bits the parse reports, and the three strings are
// the buffers expected afterwards, checked on refused lines too.
struct Row {
    const char *line;
    unsigned accepted;
    bool valid;
    unsigned given;
    const char *log;
    const char *directory;
    const char *record;
};

// Parses from a heap block of exactly the text's size, so that the
// sanitizer sees any read past its end.
bool Parse(const std::string &line, unsigned accepted, CommandOptions *options)
{
    // A std::string may hold spare bytes past its NUL, which would hide an over-read; the vector
    // holds exactly the text and one NUL.
    std::vector<char> bytes(line.begin(), line.end());
    bytes.push_back('\0');
    return ParseCommandLine(bytes.data(), accepted, options);
}

} // namespace

// The rows show option names matched without regard to case and separated by spaces or tabs. /D=
// takes the rest of the line with trailing whitespace trimmed, and a quote is stripped only when
// closed. A refused line still reports each /S and /LOG= it saw, for example "/LOG=a /LOG=b" keeps
// "b".
TEST(CommandLineTest, LinesAndWhatTheyGive)
{
    const std::string longPath(259, 'p');
    static const Row rows[] = {
        {"", Installer, true, 0, "", "", ""},
        {"  \t ", Installer, true, 0, "", "", ""},
        {"/S", Installer, true, OptionSilent, "", "", ""},
        {"/s", Installer, true, OptionSilent, "", "", ""},
        {"\t/S\t", Installer, true, OptionSilent, "", "", ""},
        {"/S /LOG=C:\\l.txt", Installer, true, OptionSilent | OptionLog, "C:\\l.txt", "", ""},
        {"/log=\"C:\\my logs\\q.txt\" /S", Installer, true, OptionSilent | OptionLog, "C:\\my logs\\q.txt", "", ""},
        {"/D=C:\\Program Files\\Q", Installer, true, OptionDirectory, "", "C:\\Program Files\\Q", ""},
        {"/S /d=\"C:\\A B\\Q\"", Installer, true, OptionSilent | OptionDirectory, "", "C:\\A B\\Q", ""},
        // Everything after /D= is the directory, other options included.
        {"/D=C:\\Q /S", Installer, true, OptionDirectory, "", "C:\\Q /S", ""},
        {"/D=C:\\Q  \t", Installer, true, OptionDirectory, "", "C:\\Q", ""},
        {"/D=\"C:\\Q", Installer, true, OptionDirectory, "", "\"C:\\Q", ""},
        {"/D=\"\"", Installer, true, OptionDirectory, "", "", ""},
        {"/D=", Installer, true, OptionDirectory, "", "", ""},
        {"/D=C:\\\xC3\xA0 \xE8", Installer, true, OptionDirectory, "", "C:\\\xC3\xA0 \xE8", ""},
        // Refused: unknown, repeated, glued or empty options, stray words.
        {"/X", Installer, false, 0, "", "", ""},
        {"/SS", Installer, false, 0, "", "", ""},
        {"/S/S", Installer, false, 0, "", "", ""},
        {"/S /S", Installer, false, OptionSilent, "", "", ""},
        {"S", Installer, false, 0, "", "", ""},
        {"/", Installer, false, 0, "", "", ""},
        {"/LOG=", Installer, false, 0, "", "", ""},
        {"/LOG= /S", Installer, false, OptionSilent, "", "", ""},
        {"/LOG=\"\" /S", Installer, false, OptionSilent, "", "", ""},
        {"/LOG=\"a b", Installer, false, 0, "", "", ""},
        {"/LOG=\"a\"b", Installer, false, 0, "", "", ""},
        {"/LOG=a\"b\"", Installer, false, 0, "", "", ""},
        {"/LOG=a /LOG=b", Installer, false, OptionLog, "b", "", ""},
        {"/LOG=a /LOG=", Installer, false, 0, "", "", ""},
        // A /S and a /LOG= anywhere still count on a refused line.
        {"/X /S /LOG=l", Installer, false, OptionSilent | OptionLog, "l", "", ""},
        {"/REMOVE", Installer, false, 0, "", "", ""},
        {"C:\\D\\install.log", Installer, false, 0, "", "", ""},
        // The uninstaller's lines.
        {"\"C:\\P F\\install.log\"", Uninstaller, true, OptionRecord, "", "", "C:\\P F\\install.log"},
        {"\"C:\\P F\\install.log\" /S /LOG=u.txt", Uninstaller, true, OptionRecord | OptionSilent | OptionLog, "u.txt",
         "", "C:\\P F\\install.log"},
        {"/REMOVE \"C:\\D\\install.log\" /S", Uninstaller, true, OptionRemove | OptionRecord | OptionSilent, "", "",
         "C:\\D\\install.log"},
        {"a b", Uninstaller, false, 0, "", "", ""},
        {"/D=C:\\Q", Uninstaller, false, 0, "", "", ""},
        {"/REMOVE=1 x", Uninstaller, false, 0, "", "", ""},
    };
    // Each row parses into a fresh options, so no result carries over from the row before.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        CommandOptions options;
        EXPECT_EQ(Parse(row.line, row.accepted, &options), row.valid);
        EXPECT_EQ(options.given, row.given);
        EXPECT_STREQ(options.log, row.log);
        EXPECT_STREQ(options.directory, row.directory);
        EXPECT_STREQ(options.record, row.record);
    }
}

// A path fits only if it leaves room for its NUL, so with a size of 260, 259 characters pass and
// 260 are refused. The limit is the same quoted or unquoted, and for the uninstaller's record
// path.
TEST(CommandLineTest, PathsUpToTheBufferFitAndLongerOnesAreRefused)
{
    for (size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        const std::string path(length, 'p');
        bool fits = length < PathTextSize;
        CommandOptions options;
        // The same options is reused here, since each call is checked only for acceptance.
        EXPECT_EQ(Parse("/LOG=" + path, Installer, &options), fits);
        EXPECT_EQ(Parse("/D=" + path, Installer, &options), fits);
        EXPECT_EQ(Parse("/D=\"" + path + "\"", Installer, &options), fits);
        EXPECT_EQ(Parse("\"" + path + "\"", Uninstaller, &options), fits);
    }
}

// A quoted program name ends at its closing quote even with no space after it, and an unquoted one
// ends at the first space. The separator stays in the rest, as in " /S", and an unclosed quote
// swallows the whole line.
TEST(CommandLineTest, ProgramNameIsSkippedAsTheSystemReadsIt)
{
    static const struct {
        const char *line;
        const char *rest;
    } rows[] = {
        {"\"C:\\Program Files\\i.exe\" /S", " /S"},
        {"i.exe /S", " /S"},
        {"\"C:\\a b\\i.exe\"/S", "/S"},
        {"\"unclosed /S", ""},
        {"i.exe", ""},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_STREQ(SkipProgramName(row.line), row.rest);
    }
}
