// The logged install actions and the in-memory install log. Registry
// results are read back through the system under the test's own key
// (HKCU\Software\QuenlitTests\<test name>, and the installer's own HKLM
// paths where they are the point); files go to C:\QuenlitTests\<test name>.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/archive.h"
#include "install/install_actions.h"
#include "install/record_writer.h"
#include "tests/registry_test_support.h"

namespace {

// The uninstall key without its hive, for reading back with QueryStored under HKEY_LOCAL_MACHINE;
// it must name the same key as UninstallStringPath, which adds the HKLM prefix and the value name.
constexpr char UninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit";
// The form InstallRegistryValue takes: hive, key, then the value name after the last backslash, so
// this writes the value UninstallString under UninstallKeyPath.
constexpr char UninstallStringPath[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit\\UninstallString";
// 32 characters, so the uninstall command built from it is 2 * 32 + 31 = 95 characters, or 96
// bytes stored with its terminator.
constexpr char InstallerDirectory[] = "C:\\Program Files\\Orlenby\\Quenlit";

// The texts of the lines added since `before` (the head at that time),
// newest first.
std::vector<std::string> LinesSince(const RecordLine *before)
{
    // Walks from the head through next until it reaches `before` or the end; if `before` is no
    // longer in the list, every line is returned.
    std::vector<std::string> lines;
    for (const RecordLine *line = RecordLines; line && line != before; line = line->next)
        lines.push_back(line->text);
    return lines;
}

std::string TestDirectory()
{
    // Only builds the path and creates nothing, so the actions under test must make any missing
    // levels themselves.
    return std::string("C:\\QuenlitTests\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::vector<char> Modifiable(const std::string &text)
{
    // InstallDirectory takes writable text, so a terminated copy is handed over and checked
    // afterwards to see that it came back unchanged.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

bool IsDirectory(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, whose directory bit would otherwise read as
    // set.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::string &path)
{
    // A file that cannot be opened gives "<missing>", so a comparison fails with a readable value
    // instead of an empty one.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char data[4096];
    DWORD count = 0;
    // One read of at most 4096 bytes, which is enough for the short contents these tests write.
    ReadFile(file, data, sizeof data, &count, nullptr);
    CloseHandle(file);
    return std::string(data, count);
}

// ---- A one-entry stored ZIP archive, made here byte by byte.

void Put16(std::vector<uint8_t> &bytes, uint32_t value)
{
    // Low byte first, as ZIP fields are little-endian; bits above 16 are dropped.
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t> &bytes, uint32_t value)
{
    // The low half goes first, so 0x04034b50 becomes the bytes 50 4b 03 04.
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

std::vector<uint8_t> StoredArchive(const std::string &name, const std::string &content)
{
    // zlib's crc32 started from 0 gives the CRC-32 that ZIP headers carry; a stored entry's
    // compressed and uncompressed sizes are equal, so size is written twice below.
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef *>(content.data()), static_cast<uInt>(content.size()));
    uint32_t size = static_cast<uint32_t>(content.size());
    // 2024-05-17 12:00:00 in MS-DOS form.
    const uint16_t dosTime = 12 << 11, dosDate = (2024 - 1980) << 9 | 5 << 5 | 17;

    std::vector<uint8_t> bytes;
    // Local header: after its signature come version needed 20, flags 0 and method 0 (stored),
    // then the time and date.
    Put32(bytes, 0x04034b50);
    for (uint32_t field : {20u, 0u, 0u, uint32_t(dosTime), uint32_t(dosDate)})
        Put16(bytes, field);
    Put32(bytes, crc);
    Put32(bytes, size);
    Put32(bytes, size);
    Put16(bytes, static_cast<uint32_t>(name.size()));
    // No extra field, so the name is followed directly by the content.
    Put16(bytes, 0);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), content.begin(), content.end());

    // The offset where the central directory starts, written later in the end record.
    uint32_t central = static_cast<uint32_t>(bytes.size());
    Put32(bytes, 0x02014b50);
    // Central header: version made by, version needed, flags, method, time and date.
    for (uint32_t field : {20u, 20u, 0u, 0u, uint32_t(dosTime), uint32_t(dosDate)})
        Put16(bytes, field);
    Put32(bytes, crc);
    Put32(bytes, size);
    Put32(bytes, size);
    Put16(bytes, static_cast<uint32_t>(name.size()));
    for (int i = 0; i < 4; ++i)
        Put16(bytes, 0);  // extra, comment, disk, internal attributes
    Put32(bytes, 0);      // external attributes
    // The one entry starts the archive, so its local header is at offset 0.
    Put32(bytes, 0);      // local header offset
    bytes.insert(bytes.end(), name.begin(), name.end());

    uint32_t centralSize = static_cast<uint32_t>(bytes.size()) - central;
    // End record: disk numbers 0 and 0, one entry on this disk and one in all, then the
    // directory's size and offset and an empty comment.
    Put32(bytes, 0x06054b50);
    for (uint32_t field : {0u, 0u, 1u, 1u})
        Put16(bytes, field);
    Put32(bytes, centralSize);
    Put32(bytes, central);
    Put16(bytes, 0);
    return bytes;
}

// ---- The log

TEST(InstallLogTest, LinesAreLinkedNewestFirstAndEndInCrLf)
{
    // New lines are pushed in front of the head, so whatever the head is now marks where this
    // test's lines end.
    const RecordLine *before = RecordLines;
    AppendRecordLine("dir:%s", "C:\\P");
    AppendRecordLine("file:%s\\%s", "C:\\P", "Italian.dic");
    std::vector<std::string> expected = {"file:C:\\P\\Italian.dic\r\n", "dir:C:\\P\r\n"};
    EXPECT_EQ(expected, LinesSince(before));
    ASSERT_NE(nullptr, RecordLines);
    ASSERT_NE(nullptr, RecordLines->next);
    // Exactly two nodes were added, so the older one's next is the head from before.
    EXPECT_EQ(before, RecordLines->next->next);
}

TEST(InstallLogTest, EmptyLineIsNotAdded)
{
    // Makes sure there is a head to compare against, so an empty line that was added would show as
    // a changed head.
    AppendRecordLine("%s", "first");
    const RecordLine *before = RecordLines;
    AppendRecordLine("%s", "");
    AppendRecordLine("%s%s", "", "");
    EXPECT_EQ(before, RecordLines);
}

TEST(InstallLogTest, PercentInAnArgumentIsKept)
{
    const RecordLine *before = RecordLines;
    // Only the format is interpreted; the argument's %d, %s and %n are copied as plain text.
    AppendRecordLine("dir:%s", "C:\\100%d\\%s%n");
    EXPECT_EQ(std::vector<std::string>{"dir:C:\\100%d\\%s%n\r\n"}, LinesSince(before));
}

// The log lives in memory only, so a line too long for its 520-byte text is
// cut to 517 characters, leaving room for CR LF and the terminator.
TEST(InstallLogTest, LongLineIsCutTo517Characters)
{
    struct Case {
        size_t length;
        size_t kept;
    };
    // The boundary: 516 and 517 are kept whole, 518 and up are cut. For 2000, 517 x's plus CR LF
    // make 519 bytes, and the terminator brings that to 520.
    static const Case cases[] = {{516, 516}, {517, 517}, {518, 517}, {519, 517}, {2000, 517}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // Taken inside the loop, so each case sees only its own line.
        const RecordLine *before = RecordLines;
        std::string text(c.length, 'x');
        AppendRecordLine("%s", text.c_str());
        EXPECT_EQ(std::vector<std::string>{std::string(c.kept, 'x') + "\r\n"}, LinesSince(before));
    }
}

// ---- Registry values

TEST(InstallLogRegistryTest, ValueIsStoredUnchangedAndLogged)
{
    std::string key = TestSubkey();
    std::string path = "HKCU\\" + key + "\\Directory";
    // Passed through "%s", so its percent signs must reach the registry unchanged.
    const char *directory = "C:\\50% off\\%s%d%n";
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallRegistryValue(path.c_str(), "%s", directory));
    StoredValue stored = QueryStored(HKEY_CURRENT_USER, key, "Directory");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored.type);
    // REG_SZ data includes the terminating NUL.
    EXPECT_EQ(std::string(directory) + '\0', stored.bytes);
    // The line holds the whole path as passed, value name included.
    EXPECT_EQ(std::vector<std::string>{"key:" + path + "\r\n"}, LinesSince(before));
}

TEST(InstallLogRegistryTest, PercentInThePathIsLoggedUnchanged)
{
    // A key level holding "%d" and a value named "%s" check that the path is never used as a
    // format.
    std::string key = TestSubkey() + "\\100%d";
    std::string path = "HKCU\\" + key + "\\%s";
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallRegistryValue(path.c_str(), "%s", "value"));
    // The length argument keeps the NUL inside the expected string.
    EXPECT_EQ(std::string("value\0", 6), QueryStored(HKEY_CURRENT_USER, key, "%s").bytes);
    EXPECT_EQ(std::vector<std::string>{"key:" + path + "\r\n"}, LinesSince(before));
}

TEST(InstallLogRegistryTest, NoFormatCreatesTheKeyOnly)
{
    std::string key = TestSubkey() + "\\Uninstall";
    // The trailing backslash leaves an empty value name; with no format, only the key is made, and
    // it is still logged.
    std::string path = "HKCU\\" + key + "\\";
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallRegistryValue(path.c_str(), nullptr));
    KeyCounts counts = CountKey(HKEY_CURRENT_USER, key);
    EXPECT_EQ(0, counts.subkeys);
    EXPECT_EQ(0, counts.values);
    EXPECT_EQ(std::vector<std::string>{"key:" + path + "\r\n"}, LinesSince(before));
}

TEST(InstallLogRegistryTest, FailedWriteAddsNoLine)
{
    // A lasting key cannot be made under a volatile one.
    std::string volatileKey = TestSubkey() + "\\Volatile";
    HKEY parent;
    // Created volatile, so making a non-volatile child under it fails with
    // ERROR_CHILD_MUST_BE_VOLATILE, which shows up in TheErrorReport.code.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, volatileKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &parent, nullptr));
    RegCloseKey(parent);

    const RecordLine *before = RecordLines;
    std::string path = "HKCU\\" + volatileKey + "\\Lasting\\Name";
    // A failure is returned as a pointer to TheErrorReport, as distinct from Ok.
    EXPECT_EQ(&TheErrorReport, InstallRegistryValue(path.c_str(), "%s", "value"));
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, TheErrorReport.code);
    EXPECT_EQ(before, RecordLines);
}

// A value that does not fit the 520-byte text is refused whole: a cut one
// would be stored as if it were right.
TEST(InstallLogRegistryTest, ValueLongerThan523CharactersIsRefused)
{
    std::string key = TestSubkey();
    std::string path = "HKCU\\" + key + "\\Long";
    const RecordLine *before = RecordLines;

    // One over the 523 accepted. The code is 0 here because the refusal comes from the length
    // check, not from a system error code.
    std::string tooLong(524, 'v');
    EXPECT_EQ(&TheErrorReport, InstallRegistryValue(path.c_str(), "%s", tooLong.c_str()));
    EXPECT_EQ(0, TheErrorReport.code);
    EXPECT_STREQ(("The registry value is too long (524 characters, at most 523): " + path).c_str(),
                 TheErrorReport.text);
    // The length is checked before anything is created.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key)) << "nothing is written, not even the key";
    EXPECT_EQ(before, RecordLines);

    // The quiet uninstall command of the longest directory: 2 * 244 + 34.
    std::string longest(523, 'v');
    EXPECT_EQ(Ok, InstallRegistryValue(path.c_str(), "%s", longest.c_str()));
    // 523 characters plus the terminator: 524 bytes stored.
    EXPECT_EQ(longest + '\0', QueryStored(HKEY_CURRENT_USER, key, "Long").bytes);
    EXPECT_EQ(std::vector<std::string>{"key:" + path + "\r\n"}, LinesSince(before));
}

TEST(InstallLogRegistryTest, UninstallCommandFormatWithTheDirectoryTwice)
{
    const RecordLine *before = RecordLines;
    // Both %s take the same directory, giving the 95-character command.
    EXPECT_EQ(Ok, InstallRegistryValue(UninstallStringPath, "\"%s\\Uninstall.exe\" \"%s\\install.log\"",
                                       InstallerDirectory, InstallerDirectory));
    StoredValue stored = QueryStored(HKEY_LOCAL_MACHINE, UninstallKeyPath, "UninstallString");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored.type);
    EXPECT_EQ(std::string("\"C:\\Program Files\\Orlenby\\Quenlit\\Uninstall.exe\" "
                          "\"C:\\Program Files\\Orlenby\\Quenlit\\install.log\"") +
                  '\0',
              stored.bytes);
    EXPECT_EQ(96u, stored.bytes.size());
    EXPECT_EQ(std::vector<std::string>{std::string("key:") + UninstallStringPath + "\r\n"}, LinesSince(before));

    // 2 * 247 + 31 = 525 characters: refused, and the stored value stays.
    std::string directory = "C:\\" + std::string(244, 'd');
    // Refused before writing, so the 96-byte value from the call above stays and no line is added.
    EXPECT_EQ(&TheErrorReport, InstallRegistryValue(UninstallStringPath, "\"%s\\Uninstall.exe\" \"%s\\install.log\"",
                                                    directory.c_str(), directory.c_str()));
    EXPECT_EQ(0, TheErrorReport.code);
    EXPECT_EQ(96u, QueryStored(HKEY_LOCAL_MACHINE, UninstallKeyPath, "UninstallString").bytes.size());
    // Still only the line from the successful call.
    EXPECT_EQ(1u, LinesSince(before).size());
}

// ---- The uninstall command line

TEST(InstallLogUninstallTest, ExactTextForTheDefaultDirectory)
{
    char buffer[RegistryValueSize];
    EXPECT_EQ(Ok, FormatUninstallString(InstallerDirectory, buffer, sizeof buffer));
    EXPECT_STREQ("\"C:\\Program Files\\Orlenby\\Quenlit\\Uninstall.exe\" "
                 "\"C:\\Program Files\\Orlenby\\Quenlit\\install.log\"",
                 buffer);
    // 95 = 2 * 32 + 31.
    EXPECT_EQ(95u, strlen(buffer));

    // Stored through "%s", so a percent sign in the directory stays.
    std::string withPercent = "C:\\100%d";
    // The directory is copied into the command as text, so "%d" stays; the command is then stored
    // through "%s" so that it is not interpreted there either.
    EXPECT_EQ(Ok, FormatUninstallString(withPercent.c_str(), buffer, sizeof buffer));
    EXPECT_STREQ("\"C:\\100%d\\Uninstall.exe\" \"C:\\100%d\\install.log\"", buffer);
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallRegistryValue(UninstallStringPath, "%s", buffer));
    EXPECT_EQ(std::string(buffer) + '\0',
              QueryStored(HKEY_LOCAL_MACHINE, UninstallKeyPath, "UninstallString").bytes);
    EXPECT_EQ(1u, LinesSince(before).size());
}

TEST(InstallLogUninstallTest, LengthIsTwiceTheDirectoryPlus31UpTo519)
{
    // The install script formats the command into 520 bytes.
    constexpr size_t CommandSize = 520;
    // Around the bound 2n + 31 <= 519, that is n <= 244: n = 244 gives exactly 519, n = 245 gives
    // 521 and is refused. n = 0 gives the 31 fixed characters alone.
    static const size_t lengths[] = {0, 1, 3, 32, 100, 243, 244, 245, 246, 259};
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        std::string directory(n, 'd');
        char buffer[CommandSize];
        // Filled with x's so a partly written or unterminated buffer would show; a refusal must
        // leave it empty.
        memset(buffer, 'x', sizeof buffer);
        Status status = FormatUninstallString(directory.c_str(), buffer, sizeof buffer);
        if (2 * n + 31 <= CommandSize - 1) {
            EXPECT_EQ(Ok, status);
            EXPECT_EQ(2 * n + 31, strlen(buffer));
            EXPECT_EQ("\"" + directory + "\\Uninstall.exe\" \"" + directory + "\\install.log\"", buffer);
        } else {
            EXPECT_EQ(&TheErrorReport, status);
            EXPECT_EQ(0, TheErrorReport.code);
            std::string start = "The uninstall command line is too long (" + std::to_string(2 * n + 31) +
                                " characters, at most 519)";
            // Only the start is fixed; the report text may go on after the closing parenthesis.
            EXPECT_EQ(start, std::string(TheErrorReport.text).substr(0, start.size()));
            EXPECT_STREQ("", buffer);
        }
    }
}

// ---- Directories and files

TEST(InstallLogActionTest, DirectoryThenFileAreLoggedNewestFirst)
{
    // Two levels below the test directory, none of which need exist beforehand.
    std::string directory = TestDirectory() + "\\Orlenby\\Quenlit";
    std::vector<uint8_t> archive = StoredArchive("Italian.dic", "abbaco\r\nabete\r\n");
    // Loads the package from which InstallFile takes entries by name.
    ASSERT_EQ(Ok, OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())));

    const RecordLine *before = RecordLines;
    std::vector<char> text = Modifiable(directory);
    EXPECT_EQ(Ok, InstallDirectory(text.data()));
    // The writable text comes back as it went in.
    EXPECT_EQ(directory, text.data());
    EXPECT_TRUE(IsDirectory(directory));
    // Writes the entry's content to directory\Italian.dic and logs it after the directory's line.
    EXPECT_EQ(Ok, InstallFile("Italian.dic", directory.c_str()));
    EXPECT_EQ("abbaco\r\nabete\r\n", ReadWholeFile(directory + "\\Italian.dic"));

    std::vector<std::string> expected = {"file:" + directory + "\\Italian.dic\r\n", "dir:" + directory + "\r\n"};
    EXPECT_EQ(expected, LinesSince(before));
}

TEST(InstallLogActionTest, RetriedActionsLogAgain)
{
    std::string directory = TestDirectory();
    std::vector<char> text = Modifiable(directory);
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallDirectory(text.data()));
    // The directory already exists the second time; the call still succeeds, and the log keeps
    // both lines.
    EXPECT_EQ(Ok, InstallDirectory(text.data()));
    std::vector<std::string> expected = {"dir:" + directory + "\r\n", "dir:" + directory + "\r\n"};
    EXPECT_EQ(expected, LinesSince(before));
}

TEST(InstallLogActionTest, PercentInTheDirectoryIsKept)
{
    // Percent signs in the directory must survive both the file path and the log lines.
    std::string directory = TestDirectory() + "\\100%d%s";
    std::vector<char> text = Modifiable(directory);
    std::vector<uint8_t> archive = StoredArchive("Italian.dic", "abbaco\r\n");
    ASSERT_EQ(Ok, OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())));
    const RecordLine *before = RecordLines;
    EXPECT_EQ(Ok, InstallDirectory(text.data()));
    EXPECT_TRUE(IsDirectory(directory));
    EXPECT_EQ(Ok, InstallFile("Italian.dic", directory.c_str()));
    std::vector<std::string> expected = {"file:" + directory + "\\Italian.dic\r\n", "dir:" + directory + "\r\n"};
    EXPECT_EQ(expected, LinesSince(before));
}

TEST(InstallLogActionTest, FailedActionsAddNoLine)
{
    std::vector<uint8_t> archive = StoredArchive("Italian.dic", "abbaco\r\n");
    ASSERT_EQ(Ok, OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())));
    const RecordLine *before = RecordLines;

    // The directory was never made, so the file cannot be written.
    std::string missing = TestDirectory() + "\\Missing";
    // A system failure carries its nonzero error code.
    EXPECT_EQ(&TheErrorReport, InstallFile("Italian.dic", missing.c_str()));
    EXPECT_NE(0, TheErrorReport.code);

    // A drive that does not exist.
    std::vector<char> noDrive = Modifiable("Q:\\QuenlitTests\\X");
    EXPECT_EQ(&TheErrorReport, InstallDirectory(noDrive.data()));
    EXPECT_NE(0, TheErrorReport.code);
    // The text is unchanged on failure too.
    EXPECT_STREQ("Q:\\QuenlitTests\\X", noDrive.data());

    EXPECT_EQ(before, RecordLines);
}

// With no package, or no such entry in it, the action fails with a text
// naming the entry, writes no file and logs no line: a missing file must
// never pass for an installed one.
TEST(InstallLogActionTest, MissingEntryFailsWithoutAFileOrALine)
{
    std::string directory = TestDirectory();
    std::vector<char> text = Modifiable(directory);
    ASSERT_EQ(Ok, InstallDirectory(text.data()));
    std::vector<uint8_t> archive = StoredArchive("Italian.dic", "abbaco\r\n");
    for (bool withArchive : {false, true}) {
        SCOPED_TRACE(withArchive ? "an archive without the entry" : "no archive");
        // Resetting to a default archive is the "no package" case; the second pass loads an
        // archive without the entry asked for.
        ThePackage = PackageArchive{};
        if (withArchive)
            ASSERT_EQ(Ok, OpenArchiveBytes(archive.data(), static_cast<uint32_t>(archive.size())));
        const RecordLine *before = RecordLines;
        EXPECT_EQ(&TheErrorReport, InstallFile("Uninstall.exe", directory.c_str()));
        EXPECT_EQ(0, TheErrorReport.code);
        EXPECT_EQ("The installer's package has no entry Uninstall.exe: get the installer again",
                  std::string(TheErrorReport.text));
        // No file may be left behind under the entry's name.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((directory + "\\Uninstall.exe").c_str()));
        EXPECT_TRUE(LinesSince(before).empty());
    }
}

} // namespace
