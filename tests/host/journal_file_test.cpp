// The journal's file as the next run reads it back: untrusted input, under
// the sanitizers. A table of files, each with what the reader must make of
// it: the entries it honours (newest first, as the rollback undoes them),
// or the problem and its line. The writer's lines read back as they were
// written, and a file cut anywhere inside its last line reads as the
// entries before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/journal.h"
#include "install/journal_file.h"
#include "base/product.h"

namespace {

// Every valid row begins with this header line and its CR LF. A row cut inside the header, or
// inside the dir line after it, still reads as valid, with no directory and no entries.
const std::string Header = std::string(JournalHeader) + "\r\n";
const std::string Dir = "dir:C:\\Program Files\\Orlenby\\Quenlit\r\n";
// This is the shortest file that names a directory. The table test expects Folder as the loaded
// directory exactly when a row is valid and begins with all of Start.
const std::string Start = Header + Dir;
const std::string UninstallKey = Product::UninstallKey;

// Builds one comparable text per entry: the kind number, a colon and the path. A file adds =new
// for JournalCreated and =kept for any other type, so JournalReplaced shows as kept. A value adds
// =absent, or =type/ and its bytes, taken by size so that NULs stay in. Directory and key entries
// get no suffix. The expected strings show kinds 0 to 3 for made, new or kept, key and value
// lines.
std::string Describe(const JournalEntry *entry)
{
    std::string text = std::to_string(entry->kind) + ":" + entry->path;
    if (entry->kind == JournalFile)
        text += entry->type == JournalCreated ? "=new" : "=kept";
    if (entry->kind == JournalValue)
        text += entry->type == JournalAbsent
                    ? std::string("=absent")
                    : "=" + std::to_string(entry->type) + "/" +
                          std::string(reinterpret_cast<const char *>(entry->data), entry->size);
    return text;
}

// Holds what one read of a file leaves: the problem and its line (0 when valid), the directory as
// text, and the entries in the order TheJournal links them.
struct Loaded {
    JournalProblem problem;
    int line;
    std::string directory;
    std::vector<std::string> entries;
};

// Reads the text, copies out the directory and the entries, then ends the journal through
// CommitJournal with a finish step that does nothing. Because of that, no entry outlives the call,
// and the next Load or JournalChange starts from an empty global journal.
Loaded Load(const std::string &text)
{
    Loaded loaded;
    char directory[PathTextSize];
    loaded.problem = LoadJournal(text.data(), text.size(), directory, &loaded.line);
    loaded.directory = directory;
    for (const JournalEntry *entry = TheJournal; entry; entry = entry->older)
        loaded.entries.push_back(Describe(entry));
    CommitJournal([](const JournalEntry *) {});
    return loaded;
}

struct Case {
    const char *name;
    std::string text;
    JournalProblem problem;
    int line; // of the problem
    std::vector<std::string> entries;
};

// The directory that Dir names, without its dir: prefix and CR LF; the rows build their file paths
// under it.
const std::string Folder = "C:\\Program Files\\Orlenby\\Quenlit";

std::vector<Case> Cases()
{
    // The first row writes nine changes and expects the same nine reversed. A value line with no
    // bars reads as absent. After the second bar, each two lowercase hex digits give one byte, so
    // eight digits become the four bytes of the expected entry. Forward slashes and doubled
    // separators read back as single backslashes, with letter case kept.
    return {
        {"a whole run",
         Start + "made:C:\\Program Files\\Orlenby\r\nmade:" + Folder + "\r\nnew:" + Folder +
             "\\Italian.dic\r\nkept:" + Folder + "\\Uninstall.exe\r\nnew:" + Folder +
             "\\install.log\r\nkey:HKLM\\Software\\Orlenby\r\nkey:HKLM\\Software\\Orlenby\\Quenlit\r\nvalue:" +
             UninstallKey + "DisplayName\r\nvalue:" + std::string(Product::ProductKey) + "|1|433a5c00\r\n",
         JournalValid,
         0,
         {std::string("3:") + Product::ProductKey + "=1/C:\\" + std::string(1, '\0'),
          "3:" + UninstallKey + "DisplayName=absent", "2:HKLM\\Software\\Orlenby\\Quenlit",
          "2:HKLM\\Software\\Orlenby", "1:" + Folder + "\\install.log=new", "1:" + Folder + "\\Uninstall.exe=kept",
          "1:" + Folder + "\\Italian.dic=new", "0:" + Folder, "0:C:\\Program Files\\Orlenby"}},
        {"only the header and the directory", Start, JournalValid, 0, {}},
        {"empty: stopped before the header was written", "", JournalValid, 0, {}},
        {"the header cut", Header.substr(0, 10), JournalValid, 0, {}},
        {"the directory line cut", Header + "dir:C:\\Prog", JournalValid, 0, {}},
        {"the last entry cut before its CR LF", Start + "made:C:\\Program Files\\Orlenby\r\nnew:C:\\Prog",
         JournalValid, 0, {"0:C:\\Program Files\\Orlenby"}},
        {"the last entry with only its CR", Start + "made:C:\\Program Files\\Orlenby\r", JournalValid, 0, {}},
        {"the last entry zero-filled by a power cut", Start + "made:C:\\Program Files\\Orlenby\r\n" +
             std::string(40, '\0'), JournalValid, 0, {"0:C:\\Program Files\\Orlenby"}},
        {"the last line whole but not valid (zeros before its end)",
         Start + "made:C:\\Program Files\\Orlenby\r\nnew:" + std::string(8, '\0') + "\r\n", JournalValid, 0,
         {"0:C:\\Program Files\\Orlenby"}},
        {"paths in other letter case and slashes", Start + "new:c:/program files/orlenby/quenlit//ITALIAN.DIC\r\n",
         JournalValid, 0, {"1:c:\\program files\\orlenby\\quenlit\\ITALIAN.DIC=new"}},
        {"a value's earlier empty data", Start + "value:" + UninstallKey + "Contact|1|\r\n", JournalValid, 0,
         {"3:" + UninstallKey + "Contact=1/"}},
        {"a number's earlier data", Start + "value:" + UninstallKey + "NoModify|4|01000000\r\n", JournalValid, 0,
         {"3:" + UninstallKey + "NoModify=4/" + std::string("\x01\0\0\0", 4)}},

        {"another program's file", "Quenlit install record 1\r\n" + Dir, JournalNotOurs, 1, {}},
        {"a later version", "Quenlit install journal 3\r\n" + Dir, JournalNotOurs, 1, {}},
        {"no directory line", Header + "made:C:\\Program Files\r\nend\r\n", JournalBadDirectory, 2, {}},
        {"a drive root", Header + "dir:C:\\\r\nend\r\n", JournalBadDirectory, 2, {}},
        {"a network directory", Header + "dir:\\\\server\\share\\Q\r\nend\r\n", JournalBadDirectory, 2, {}},
        {"a directory with ..", Header + "dir:C:\\Windows\\..\\Q\r\nend\r\n", JournalBadDirectory, 2, {}},
        {"a second directory line", Start + "dir:C:\\Q\r\nmade:C:\\Q\r\n", JournalUnknownLine, 3, {}},
        {"an unknown line", Start + "delete:C:\\Windows\r\nmade:C:\\Program Files\\Orlenby\r\n", JournalUnknownLine,
         3, {}},
        {"a prefix in capitals", Start + "MADE:C:\\Program Files\\Orlenby\r\nend\r\n", JournalUnknownLine, 3, {}},
        {"a lone LF before the last line", Start + "made:C:\\Program Files\\Orlenby\nmade:" + Folder + "\r\nend\r\n",
         JournalBadLine, 3, {}},
        {"a NUL before the last line", Start + "made:C:\\Program" + std::string(1, '\0') + "\r\nend\r\n",
         JournalBadLine, 3, {}},
        {"a line too long", Start + "made:" + std::string(JournalLineSize, 'a') + "\r\nend\r\n", JournalBadLine, 3, {}},
        {"a directory outside the chain", Start + "made:C:\\Windows\r\nend\r\n", JournalPathOutside, 3, {}},
        {"the drive root as a level", Start + "made:C:\\\r\nend\r\n", JournalPathOutside, 3, {}},
        {"a level of another directory", Start + "made:C:\\Program Files\\Orlenby\\Q\r\nend\r\n", JournalPathOutside,
         3, {}},
        {"a file outside the directory", Start + "new:C:\\Windows\\Italian.dic\r\nend\r\n", JournalPathOutside, 3,
         {}},
        {"a file in a folder below", Start + "new:" + Folder + "\\x\\Italian.dic\r\nend\r\n", JournalPathOutside, 3,
         {}},
        {"a file that is not the product's", Start + "kept:" + Folder + "\\notepad.exe\r\nend\r\n",
         JournalPathOutside, 3, {}},
        {"a side file's name", Start + "new:" + Folder + "\\Italian.ol~\r\nend\r\n", JournalPathOutside, 3, {}},
        {"a file named by ..", Start + "new:" + Folder + "\\..\\Quenlit\\Italian.dic\r\nend\r\n",
         JournalPathOutside, 3, {}},
        // Made only when missing, and deleted only when empty.
        {"a level of the uninstall key's path", Start + "key:HKLM\\Software\\Microsoft\\Windows\r\nend\r\n",
         JournalValid, 0, {"2:HKLM\\Software\\Microsoft\\Windows"}},
        {"HKLM\\Software itself", Start + "key:HKLM\\Software\r\nend\r\n", JournalForeignKey, 3, {}},
        {"a key below the product key", Start + "key:HKLM\\Software\\Orlenby\\Quenlit\\Run\r\nend\r\n",
         JournalForeignKey, 3, {}},
        {"a key of another root", Start + "key:HKCU\\Software\\Orlenby\r\nend\r\n", JournalForeignKey, 3, {}},
        {"a foreign value", Start + "value:HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\x\r\nend\r\n",
         JournalForeignKey, 3, {}},
        {"the uninstall key's default value", Start + "value:" + UninstallKey + "\r\nend\r\n", JournalForeignKey, 3,
         {}},
        {"a value with an odd hex count", Start + "value:" + UninstallKey + "Contact|1|abc\r\nend\r\n",
         JournalBadValue, 3, {}},
        {"a value with capital hex", Start + "value:" + UninstallKey + "Contact|1|AB\r\nend\r\n", JournalBadValue, 3,
         {}},
        {"a value without a type", Start + "value:" + UninstallKey + "Contact||ab\r\nend\r\n", JournalBadValue, 3,
         {}},
        {"a type with a leading zero", Start + "value:" + UninstallKey + "Contact|01|ab\r\nend\r\n", JournalBadValue,
         3, {}},
        {"the absent marker as a type", Start + "value:" + UninstallKey + "Contact|4294967295|\r\nend\r\n",
         JournalBadValue, 3, {}},
        {"a type beyond 32 bits", Start + "value:" + UninstallKey + "Contact|99999999999|\r\nend\r\n",
         JournalBadValue, 3, {}},
        {"data longer than a value may be", Start + "value:" + UninstallKey + "Contact|1|" +
             std::string(2 * JournalValueLimit + 2, 'a') + "\r\nend\r\n", JournalBadValue, 3, {}},
        {"a value without data after its type", Start + "value:" + UninstallKey + "Contact|1\r\nend\r\n",
         JournalBadValue, 3, {}},
        {"too large", Start + std::string(JournalSizeLimit, 'a'), JournalTooLarge, 1, {}},
    };
}

} // namespace

// Each row is read once; the problem text is only streamed into the failure message. A failing row
// must leave no entries, an empty directory and no journal behind.
TEST(JournalFileTest, ReadsOnlyWhatTheInstallerChangesForItsDirectory)
{
    for (const Case &row : Cases()) {
        SCOPED_TRACE(row.name);
        Loaded loaded = Load(row.text);
        EXPECT_EQ(loaded.problem, row.problem) << JournalProblemText(loaded.problem);
        EXPECT_EQ(loaded.line, row.line);
        EXPECT_EQ(loaded.entries, row.entries);
        // named is false for valid rows shorter than Start, such as the empty file or Header plus
        // a cut dir line, and those must leave the directory empty.
        bool named = row.problem == JournalValid && row.text.size() >= Start.size() &&
                     row.text.compare(0, Start.size(), Start) == 0;
        EXPECT_EQ(loaded.directory, named ? Folder : "");
        EXPECT_EQ(TheJournal, nullptr);
    }
}

// Each change as the installer writes it reads back as the same entry; the
// file cut at any byte of its last line reads as the entries before it.
TEST(JournalFileTest, WrittenLinesReadBackAndACutLastLineIsIgnored)
{
    // The earlier data keeps the folder text with its terminating NUL as the last byte, so the
    // round trip must keep a NUL that a C string would drop.
    std::string data = "C:\\Program Files\\Orlenby\\Quenlit";
    data.push_back('\0');
    // One change, given both to the writer as a line and to the journal as an entry. The Publisher
    // row carries JournalValueLimit bytes of 0xff, the most data a line takes.
    struct Change {
        JournalKind kind;
        std::string path;
        uint32_t type;
        std::string data;
    } changes[] = {
        {JournalDirectory, "C:\\Program Files\\Orlenby", 0, ""},
        {JournalFile, Folder + "\\Uninstall.exe", JournalReplaced, ""},
        {JournalFile, Folder + "\\install.log", JournalCreated, ""},
        {JournalKey, "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit", 0, ""},
        {JournalValue, UninstallKey + "InstallLocation", 1, data},
        {JournalValue, UninstallKey + "EstimatedSize", JournalAbsent, ""},
        {JournalValue, UninstallKey + "Publisher", 1, std::string(JournalValueLimit, '\xff')},
    };
    // One buffer serves the start lines and each change line; the format calls return how many
    // bytes they wrote into it.
    char text[JournalLineSize];
    std::string file(text, FormatJournalStart(Folder.c_str(), text));
    std::vector<std::string> expected;
    // Each round appends one written line, records the same change in the journal, and expects the
    // grown file to read back as that entry on top of the earlier ones.
    for (const Change &change : changes) {
        SCOPED_TRACE(change.path);
        std::string before = file;
        std::vector<std::string> expectedBefore = expected;
        size_t length = FormatJournalLine(change.kind, change.path.c_str(), change.type,
                                          reinterpret_cast<const uint8_t *>(change.data.data()),
                                          static_cast<uint32_t>(change.data.size()), text);
        ASSERT_GT(length, 0u);
        file.append(text, length);
        ASSERT_EQ(Ok, JournalChange(change.kind, change.path.c_str(), change.type, change.data.data(),
                                   static_cast<uint32_t>(change.data.size())));
        // The expectation comes from JournalChange's own newest entry rather than being written by
        // hand, so the reader and the journal must agree on kind, type and bytes.
        expected.insert(expected.begin(), Describe(TheJournal));
        // Empties the global journal again, which Load below fills.
        CommitJournal([](const JournalEntry *) {});
        EXPECT_EQ(Load(file).entries, expected);
        // The cuts run from the end of the previous line to one byte short of the new line's end,
        // so the last cut leaves the line with only its CR. Each cut must read as valid with
        // exactly the entries that came before this change.
        for (size_t cut = before.size(); cut < file.size(); ++cut) {
            Loaded loaded = Load(file.substr(0, cut));
            ASSERT_EQ(loaded.problem, JournalValid) << cut;
            ASSERT_EQ(loaded.entries, expectedBefore) << cut;
        }
    }
    // A value's data longer than a line takes has no line.
    std::string large(JournalValueLimit + 1, 'a');
    // This is one byte more than the Publisher row, which did get a line.
    EXPECT_EQ(FormatJournalLine(JournalValue, (UninstallKey + "Contact").c_str(), 1,
                                reinterpret_cast<const uint8_t *>(large.data()),
                                static_cast<uint32_t>(large.size()), text),
              0u);
}
