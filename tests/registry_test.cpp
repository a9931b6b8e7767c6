// Registry access by path texts, against Wine's registry. Every test works
// under its own key HKCU\Software\QuenlitTests\<test name> (and HKLM where the
// installer's own paths are the point) and reads results back through the
// system, not through the code under test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/registry.h"
#include "tests/registry_test_support.h"

namespace {

// ---- Root names

TEST(RegistryPathTest, RootNamesInEitherFormAndAnyCase)
{
    // Each row pairs a root name text with the value RootKeyFromName must give for it, or
    // NoRootKey when the name must be refused.
    struct Case {
        const char *text;
        RootKeyValue expected;
    };
    // Long and short names match in any mix of case, but only as whole names. An extra character
    // ("HKLMX", "HKEY_LOCAL_MACHINE_") is refused, and so are a prefix ("HKL", "HKEY_LOCAL"), a
    // leading space, a forward slash and an empty text. The performance-data and dyn-data roots
    // are not listed, so both their forms are refused too.
    static const Case cases[] = {
        {"HKEY_CLASSES_ROOT", 0x80000000},   {"hkcr", 0x80000000},
        {"HKEY_CURRENT_USER", 0x80000001},   {"HkCu", 0x80000001},
        {"hklm", 0x80000002},                {"HkEy_Local_Machine", 0x80000002},
        {"HKLM", 0x80000002},                {"HKEY_USERS", 0x80000003},
        {"hku", 0x80000003},                 {"HKEY_CURRENT_CONFIG", 0x80000005},
        {"HKCC", 0x80000005},                {"HKLMX", NoRootKey},
        {"HKL", NoRootKey},                  {"HKEY_PERFORMANCE_DATA", NoRootKey},
        {"HKPD", NoRootKey},                 {"HKEY_DYN_DATA", NoRootKey},
        {"HKDD", NoRootKey},                 {"", NoRootKey},
        {"HKEY_LOCAL_MACHINE_", NoRootKey},  {"HKEY_LOCAL", NoRootKey},
        {"HKLM/Software", NoRootKey},        {" HKLM", NoRootKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // strlen gives the whole text as the length here, so the table checks full names; the next
        // test checks a shorter length.
        EXPECT_EQ(c.expected, RootKeyFromName(c.text, strlen(c.text)));
    }
}

TEST(RegistryPathTest, OnlyTheGivenLengthIsCompared)
{
    // The root part of "HKLM\..." is measured up to the backslash; what
    // follows it never takes part in the match.
    EXPECT_EQ(0x80000002u, RootKeyFromName("HKLMX", 4));
    EXPECT_EQ(0x80000002u, RootKeyFromName("hklm\\Software", 4));
    EXPECT_EQ(NoRootKey, RootKeyFromName("HKLM", 3));
    // MatchRootName is true when the first `length` characters equal the long or the short name,
    // ignoring case. With 10 characters, "HKEY_USERSX" gives "HKEY_USERS", and with 3, "hkux"
    // gives "hku". "HKEY_USER" (9) and "HKE" (3) match neither name.
    EXPECT_TRUE(MatchRootName("HKEY_USERSX", 10, "HKEY_USERS", "HKU"));
    EXPECT_TRUE(MatchRootName("hkux", 3, "HKEY_USERS", "HKU"));
    EXPECT_FALSE(MatchRootName("HKEY_USERS", 9, "HKEY_USERS", "HKU"));
    EXPECT_FALSE(MatchRootName("HKEY_USERS", 3, "HKEY_USERS", "HKU"));
}

// RootKeyHandle turns the value from RootKeyFromName into a handle. Each listed root must come out
// as the system's own predefined handle, whether it was named by its short form or its long form.
TEST(RegistryPathTest, RootValuesAreThePredefinedHandles)
{
    EXPECT_EQ(HKEY_CLASSES_ROOT, RootKeyHandle(RootKeyFromName("HKCR", 4)));
    EXPECT_EQ(HKEY_CURRENT_USER, RootKeyHandle(RootKeyFromName("HKCU", 4)));
    EXPECT_EQ(HKEY_LOCAL_MACHINE, RootKeyHandle(RootKeyFromName("HKLM", 4)));
    EXPECT_EQ(HKEY_USERS, RootKeyHandle(RootKeyFromName("HKU", 3)));
    EXPECT_EQ(HKEY_CURRENT_CONFIG, RootKeyHandle(RootKeyFromName("HKCC", 4)));
}

// ---- Opening keys

TEST(RegistryOpenTest, EveryListedRootOpens)
{
    // A backslash after the root is enough: what follows it may be empty or a subkey, and the long
    // and short names in any case all open.
    static const char *const texts[] = {"HKEY_CLASSES_ROOT\\", "HKCU\\",  "hklm\\Software",
                                        "HkEy_Local_Machine\\Software", "HKU\\", "HKCC\\"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // The key starts as a non-null dummy so the test sees OpenRegistryKey actually store its
        // result.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(Ok, OpenRegistryKey(text, &key));
        EXPECT_NE(nullptr, key);
        // Closing returns the status it was given, here Ok, after closing the key.
        EXPECT_EQ(Ok, CloseKeyKeepingStatus(&key, Ok));
    }
}

TEST(RegistryOpenTest, NoBackslashOrUnlistedRootIsNoKey)
{
    // "HKCU" alone is refused although HKCU is a listed root. Without a backslash no root part is
    // found, and a slash does not count as one.
    static const char *const texts[] = {"HKCU", "", "HKEY_PERFORMANCE_DATA\\", "HKLMX\\Software", "HKL\\Software",
                                        "HKCU/Software"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // The record is marked before each call, so RecordIsMarked afterwards shows that refusing
        // these texts wrote nothing to the error report. They give Ok with a null key rather than
        // a failure.
        MarkRecord();
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(Ok, OpenRegistryKey(text, &key));
        EXPECT_EQ(nullptr, key);
        EXPECT_TRUE(RecordIsMarked());
    }
}

TEST(RegistryOpenTest, MissingKeyRecordsTheResultCodeAndTheSubkey)
{
    // "Missing" is never stored under the test's key, so the system's open fails. The report must
    // carry the subkey without its "HKCU\" root.
    std::string subkey = TestSubkey() + "\\Missing";
    std::string text = "HKCU\\" + subkey;
    HKEY key = reinterpret_cast<HKEY>(1);
    // Clearing the last error first means a stale code from earlier calls cannot pass for the
    // ERROR_FILE_NOT_FOUND the open must report.
    SetLastError(0);
    Status status = OpenRegistryKey(text.c_str(), &key);
    ASSERT_NE(Ok, status);
    EXPECT_EQ(&TheErrorReport, status);
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, TheErrorReport.code);
    EXPECT_EQ(ExpectedRecordText(ERROR_FILE_NOT_FOUND, "RegOpenKey", subkey.c_str()), TheErrorReport.text);
}

// ---- Reading values

struct ReadCase {
    const char *path;      // "~" stands for the test's own key
    // Both the byte size of the buffer and the size passed in; on return the size holds the stored
    // byte count.
    DWORD capacity;
    // Picks which half of the expectations is checked: value and size on success, code and text on
    // failure.
    bool ok;
    int32_t code;          // of a failure
    const char *callName;  // of a failure reported by a wrapper; null for a
                           // refusal without a system code
    const char *detail;    // "~" as in the path
    const char *value;     // read on success
    DWORD size;            // stored on success
};

// Replaces every '~' in text with key. For example, "HKCU\~\Name" with key "Software\X" becomes
// "HKCU\Software\X\Name".
std::string Expand(const char *text, const std::string &key)
{
    std::string expanded;
    for (const char *c = text; *c; ++c) {
        if (*c == '~')
            expanded += key;
        else
            expanded += *c;
    }
    return expanded;
}

TEST(RegistryReadTest, Cases)
{
    std::string key = TestSubkey();
    // Each stored string carries its terminator, since the length-taking string constructor keeps
    // the embedded '\0'. "C:\Dir" is therefore 6 characters plus 1, the 7 bytes the default-value
    // rows expect back.
    StoreValue(HKEY_CURRENT_USER, key, "", REG_SZ, std::string("C:\\Dir\0", 7));
    StoreValue(HKEY_CURRENT_USER, key, "Name", REG_SZ, std::string("Quenlit\0", 8));
    StoreValue(HKEY_CURRENT_USER, key, "Empty", REG_SZ, std::string(1, '\0'));
    // Twenty 'L's plus the terminator make 21 bytes, so capacities 21, 20 and 1 probe an exact fit
    // and too small a buffer.
    StoreValue(HKEY_CURRENT_USER, key, "Long", REG_SZ, std::string(20, 'L') + '\0');
    StoreValue(HKEY_CURRENT_USER, key, "a/b", REG_SZ, std::string("slash\0", 6));
    // Format specifiers in a value must come back unchanged, as the "Percent" row checks.
    StoreValue(HKEY_CURRENT_USER, key, "Percent", REG_SZ, std::string("100%s%d\0", 8));
    StoreValue(HKEY_CURRENT_USER, key + "\\Nested\\Deeper", "", REG_SZ, std::string("deep\0", 5));

    // "Nested\" names the default value of Nested, which has none (only Nested\Deeper has one), so
    // the query fails with an empty detail. A missing key fails earlier, at the open, with the key
    // path as detail. "HKCU\Name" has one backslash and so names no key: it reads nothing and
    // still gives Ok.
    static const ReadCase cases[] = {
        // The default value of the key, in both forms of the root.
        {"HKCU\\~\\", 260, true, 0, nullptr, nullptr, "C:\\Dir", 7},
        {"HKEY_CURRENT_USER\\~\\", 260, true, 0, nullptr, nullptr, "C:\\Dir", 7},
        {"hkcu\\~\\Name", 260, true, 0, nullptr, nullptr, "Quenlit", 8},
        {"HKCU\\~\\Nested\\Deeper\\", 260, true, 0, nullptr, nullptr, "deep", 5},
        {"HKCU\\~\\Percent", 260, true, 0, nullptr, nullptr, "100%s%d", 8},
        {"HKCU\\~\\a/b", 260, true, 0, nullptr, nullptr, "slash", 6},
        // A stored empty string: its terminator alone.
        {"HKCU\\~\\Empty", 260, true, 0, nullptr, nullptr, "", 1},
        // 21 bytes: an exact fit reads, one byte less is no partial value.
        {"HKCU\\~\\Long", 21, true, 0, nullptr, nullptr, "LLLLLLLLLLLLLLLLLLLL", 21},
        {"HKCU\\~\\Long", 20, false, ERROR_MORE_DATA, "RegQueryValueEx", "Long", "", 0},
        {"HKCU\\~\\Long", 1, false, ERROR_MORE_DATA, "RegQueryValueEx", "Long", "", 0},
        {"HKCU\\~\\Missing", 260, false, ERROR_FILE_NOT_FOUND, "RegQueryValueEx", "Missing", "", 0},
        {"HKCU\\~\\Nested\\", 260, false, ERROR_FILE_NOT_FOUND, "RegQueryValueEx", "", "", 0},
        {"HKCU\\~\\Nokey\\Name", 260, false, ERROR_FILE_NOT_FOUND, "RegOpenKey", "~\\Nokey", "", 0},
        {"HKCU\\~\\Nokey\\", 260, false, ERROR_FILE_NOT_FOUND, "RegOpenKey", "~\\Nokey", "", 0},
        // No key named: Ok, nothing read.
        {"HKCU\\Name", 260, true, 0, nullptr, nullptr, "", 0},
        {"HKCU\\", 260, true, 0, nullptr, nullptr, "", 0},
        {"HKCU", 260, true, 0, nullptr, nullptr, "", 0},
        {"", 260, true, 0, nullptr, nullptr, "", 0},
        {"HKEY_PERFORMANCE_DATA\\~\\Name", 260, true, 0, nullptr, nullptr, "", 0},
        {"HKLMX\\~\\Name", 260, true, 0, nullptr, nullptr, "", 0},
        {"HKCU/~/Name", 260, true, 0, nullptr, nullptr, "", 0},
    };
    for (const ReadCase &c : cases) {
        std::string path = Expand(c.path, key);
        SCOPED_TRACE(path + " capacity " + std::to_string(c.capacity));
        // ReadRegistryValue takes a writable text. The copy lets the test check afterwards that
        // the path reads exactly as before, so any change made during the call must be undone by
        // its end.
        std::vector<char> pathText(path.begin(), path.end());
        pathText.push_back('\0');
        // Filling with 'x' exposes any byte a failed or empty read leaves behind.
        std::vector<char> buffer(c.capacity, 'x');
        DWORD size = c.capacity;
        MarkRecord();

        Status status = ReadRegistryValue(pathText.data(), buffer.data(), &size);

        EXPECT_EQ(path, pathText.data()) << "the path text must be restored";
        if (c.ok) {
            EXPECT_EQ(Ok, status);
            EXPECT_EQ(c.size, size);
            EXPECT_EQ(std::string(c.value), buffer.data());
            EXPECT_TRUE(RecordIsMarked());
        } else {
            EXPECT_EQ(&TheErrorReport, status);
            EXPECT_EQ(0u, size);
            // A failure must zero the whole capacity, not just the first byte, and set size to 0.
            EXPECT_EQ(std::vector<char>(c.capacity, '\0'), buffer) << "no part of the value stays";
            EXPECT_EQ(c.code, TheErrorReport.code);
            EXPECT_EQ(ExpectedRecordText(c.code, c.callName, Expand(c.detail, key).c_str()), TheErrorReport.text);
        }
        // The "no key named" rows succeed with size 0 and must also leave the buffer all zeros.
        if (c.ok && c.size == 0)
            EXPECT_EQ(std::vector<char>(c.capacity, '\0'), buffer);
    }
}

TEST(RegistryReadTest, ProductKeyDefaultValueUnderLocalMachine)
{
    StoreValue(HKEY_LOCAL_MACHINE, "Software\\Orlenby\\Quenlit", "", REG_SZ,
               std::string("C:\\Program Files\\Orlenby\\Quenlit\0", 33));
    // A trailing backslash names the product key's default value. The stored text is 32 characters
    // plus its terminator, hence the 33 bytes.
    char path[] = "HKLM\\Software\\Orlenby\\Quenlit\\";
    char directory[260];
    DWORD size = sizeof directory;
    EXPECT_EQ(Ok, ReadRegistryValue(path, directory, &size));
    // The array the path was read from must be unchanged after the call.
    EXPECT_STREQ("HKLM\\Software\\Orlenby\\Quenlit\\", path);
    EXPECT_STREQ("C:\\Program Files\\Orlenby\\Quenlit", directory);
    EXPECT_EQ(33u, size);
}

// A value read into a text buffer always leaves a terminated text: bytes
// stored without a terminator get one after them, and a buffer they fill
// completely is refused rather than left open.
TEST(RegistryReadTest, UnterminatedValueIsTerminatedOrRefused)
{
    std::string key = TestSubkey();
    // StoreValue gets "abcd" as 4 bytes with no terminator, and "" as no bytes at all, both as
    // REG_BINARY.
    StoreValue(HKEY_CURRENT_USER, key, "Four", REG_BINARY, "abcd");
    StoreValue(HKEY_CURRENT_USER, key, "Nothing", REG_BINARY, "");

    std::string four = "HKCU\\" + key + "\\Four";
    std::vector<char> path(four.begin(), four.end());
    path.push_back('\0');
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    // A capacity of 5 holds the 4 bytes plus the terminator added after them. The size reported is
    // 4, the stored bytes only.
    DWORD size = 5;
    EXPECT_EQ(Ok, ReadRegistryValue(path.data(), buffer, &size));
    EXPECT_EQ(4u, size);
    EXPECT_STREQ("abcd", buffer);

    memset(buffer, 'x', sizeof buffer);
    // A capacity of 4 fits the bytes but leaves no room for a terminator. The read is refused with
    // code 0, meaning no system code, and the report names the value. The size drops to 0 and the
    // 4 buffer bytes are zeroed.
    size = 4;
    Status status = ReadRegistryValue(path.data(), buffer, &size);
    EXPECT_EQ(&TheErrorReport, status);
    EXPECT_EQ(0, TheErrorReport.code);
    EXPECT_NE(nullptr, strstr(TheErrorReport.text, "Four")) << TheErrorReport.text;
    EXPECT_EQ(0u, size);
    // Only the 4 bytes given as capacity are checked; the rest of the array was never part of the
    // read.
    EXPECT_EQ(std::string(4, '\0'), std::string(buffer, 4));
    EXPECT_EQ(four, path.data());

    std::string nothing = "HKCU\\" + key + "\\Nothing";
    std::vector<char> nothingPath(nothing.begin(), nothing.end());
    nothingPath.push_back('\0');
    memset(buffer, 'x', sizeof buffer);
    // A stored value of zero bytes reads as Ok with size 0 and an empty, terminated text.
    size = sizeof buffer;
    EXPECT_EQ(Ok, ReadRegistryValue(nothingPath.data(), buffer, &size));
    EXPECT_EQ(0u, size);
    EXPECT_STREQ("", buffer);
}

// ---- Writing values

TEST(RegistryWriteTest, StoresRegSzWithItsTerminator)
{
    std::string key = TestSubkey();
    // WriteRegistryString stores REG_SZ including the terminator: "Quenlit" becomes 8 bytes, and
    // "" becomes 1.
    EXPECT_EQ(Ok, WriteRegistryString(("HKCU\\" + key + "\\Name").c_str(), "Quenlit"));
    StoredValue stored = QueryStored(HKEY_CURRENT_USER, key, "Name");
    EXPECT_EQ(ERROR_SUCCESS, stored.result);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored.type);
    EXPECT_EQ(std::string("Quenlit\0", 8), stored.bytes);

    EXPECT_EQ(Ok, WriteRegistryString(("HKCU\\" + key + "\\Empty").c_str(), ""));
    stored = QueryStored(HKEY_CURRENT_USER, key, "Empty");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored.type);
    EXPECT_EQ(std::string(1, '\0'), stored.bytes);
}

TEST(RegistryWriteTest, TrailingBackslashNamesTheDefaultValue)
{
    std::string key = TestSubkey();
    std::string path = "HKCU\\" + key + "\\A\\B\\";

    // No value: the key is made, nothing is set in it.
    EXPECT_EQ(Ok, WriteRegistryString(path.c_str(), nullptr));
    // A null value only makes the key path A\B: the new key has neither subkeys nor values.
    KeyCounts counts = CountKey(HKEY_CURRENT_USER, key + "\\A\\B");
    EXPECT_EQ(0, counts.subkeys);
    EXPECT_EQ(0, counts.values);

    EXPECT_EQ(Ok, WriteRegistryString(path.c_str(), "default"));
    StoredValue stored = QueryStored(HKEY_CURRENT_USER, key + "\\A\\B", "");
    EXPECT_EQ(ERROR_SUCCESS, stored.result);
    EXPECT_EQ(std::string("default\0", 8), stored.bytes);
}

TEST(RegistryWriteTest, WritingTwiceReplacesTheValueInTheSameKey)
{
    std::string key = TestSubkey();
    std::string path = "HKCU\\" + key + "\\Sub\\Name";
    EXPECT_EQ(Ok, WriteRegistryString(path.c_str(), "first value"));
    EXPECT_EQ(Ok, WriteRegistryString(path.c_str(), "second"));
    EXPECT_EQ(std::string("second\0", 7), QueryStored(HKEY_CURRENT_USER, key + "\\Sub", "Name").bytes);
    // The second write overwrites the value in place. The test key still has the single subkey
    // Sub, holding one value.
    EXPECT_EQ(1, CountKey(HKEY_CURRENT_USER, key).subkeys);
    EXPECT_EQ(1, CountKey(HKEY_CURRENT_USER, key + "\\Sub").values);
}

TEST(RegistryWriteTest, ValueDirectlyUnderARootIsWrittenButNotRead)
{
    // One backslash: the key path is empty, so the write sets the value on
    // the root key itself, while the read finds no key to open.
    std::string valueName = "QuenlitTests_ValueDirectlyUnderARoot";
    std::string path = "HKCU\\" + valueName;
    EXPECT_EQ(Ok, WriteRegistryString(path.c_str(), "on the root"));
    EXPECT_EQ(std::string("on the root\0", 12), QueryStored(HKEY_CURRENT_USER, "", valueName.c_str()).bytes);

    std::vector<char> pathText(path.begin(), path.end());
    pathText.push_back('\0');
    char buffer[260];
    DWORD size = sizeof buffer;
    // Reading the same one-backslash path gives Ok with size 0 and an empty text, like the "no key
    // named" rows of the read table, and the path is left as it was.
    EXPECT_EQ(Ok, ReadRegistryValue(pathText.data(), buffer, &size));
    EXPECT_EQ(0u, size);
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(path, pathText.data());
}

TEST(RegistryWriteTest, ForwardSlashIsAnOrdinaryCharacter)
{
    std::string key = TestSubkey();
    // Only backslashes split the path, so the key is "a/b" and the value "c/d". One subkey under
    // the test key shows "a/b" was not split in two.
    EXPECT_EQ(Ok, WriteRegistryString(("HKCU\\" + key + "\\a/b\\c/d").c_str(), "slashes"));
    EXPECT_EQ(std::string("slashes\0", 8), QueryStored(HKEY_CURRENT_USER, key + "\\a/b", "c/d").bytes);
    EXPECT_EQ(1, CountKey(HKEY_CURRENT_USER, key).subkeys);
}

TEST(RegistryWriteTest, NoBackslashOrUnlistedRootDoesNothing)
{
    static const char *const paths[] = {"HKCU", "", "HKEY_PERFORMANCE_DATA\\Software\\QuenlitTests\\X\\Name",
                                        "HKL\\Software\\QuenlitTests\\X\\Name"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        MarkRecord();
        EXPECT_EQ(Ok, WriteRegistryString(path, "value"));
        EXPECT_TRUE(RecordIsMarked());
    }
    // None of the refused paths made a key, and "HKL" was not taken for HKLM.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\QuenlitTests\\X"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\QuenlitTests\\X"));
}

TEST(RegistryWriteTest, KeyPathLongerThan259CharactersIsRefused)
{
    // Components stay below the registry's own 255-character name limit,
    // so only the length of the whole key path decides.
    std::string key = TestSubkey();
    // Builds a key path of exactly `length` characters: the test key, a backslash, 150 'a's, a
    // backslash, then 'b's to fill. With a 40-character key, the prefix is 192 characters and 259
    // needs 67 'b's.
    auto keyPathOf = [&](size_t length) {
        std::string keyPath = key + "\\" + std::string(150, 'a') + "\\";
        return keyPath + std::string(length - keyPath.size(), 'b');
    };

    std::string longest = keyPathOf(259);
    EXPECT_EQ(Ok, WriteRegistryString(("HKCU\\" + longest + "\\Name").c_str(), "fits"));
    EXPECT_EQ(std::string("fits\0", 5), QueryStored(HKEY_CURRENT_USER, longest, "Name").bytes);

    // One character more is refused before anything is made. The code is 0, and only the start of
    // the text is compared, since more may follow it.
    std::string tooLong = keyPathOf(260);
    Status status = WriteRegistryString(("HKCU\\" + tooLong + "\\Name").c_str(), "too long");
    EXPECT_EQ(&TheErrorReport, status);
    EXPECT_EQ(0, TheErrorReport.code);
    EXPECT_EQ(0, strncmp(TheErrorReport.text, "The registry key path is too long (260 characters, at most 259)",
                         strlen("The registry key path is too long (260 characters, at most 259)")))
        << TheErrorReport.text;
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, tooLong));
    // The 150-'a' key already exists from the 259 write. It still has exactly one subkey, so the
    // 260-character key was never created under it.
    EXPECT_EQ(1, CountKey(HKEY_CURRENT_USER, key + "\\" + std::string(150, 'a')).subkeys);
}

TEST(RegistryWriteTest, FailedCreateRecordsTheResultCodeAndTheSubkey)
{
    // A lasting key cannot be made under a volatile one.
    std::string volatileKey = TestSubkey() + "\\Volatile";
    HKEY parent;
    // The volatile parent is made directly through the system, not through the code under test.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, volatileKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &parent, nullptr));
    RegCloseKey(parent);

    std::string keyPath = volatileKey + "\\Lasting";
    Status status = WriteRegistryString(("HKCU\\" + keyPath + "\\Name").c_str(), "value");
    ASSERT_EQ(&TheErrorReport, status);
    // The failing call is named RegCreateKey, with the key path, without its root, as the detail.
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, TheErrorReport.code);
    EXPECT_EQ(ExpectedRecordText(ERROR_CHILD_MUST_BE_VOLATILE, "RegCreateKey", keyPath.c_str()), TheErrorReport.text);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, keyPath));
}

TEST(RegistryWriteTest, FailedSetRecordsTheResultCodeAndTheValueName)
{
    // Value names are limited to 16383 characters; the path puts no bound
    // on them, so the system refuses a longer one.
    std::string key = TestSubkey();
    // 16384 characters is one more than the 16383 allowed for a value name.
    std::string valueName(16384, 'v');
    Status status = WriteRegistryString(("HKCU\\" + key + "\\" + valueName).c_str(), "value");
    ASSERT_EQ(&TheErrorReport, status);
    EXPECT_NE(0, TheErrorReport.code);
    std::string expected = ExpectedRecordText(TheErrorReport.code, "RegSetValueEx", valueName.c_str());
    // The expected text is cut to ErrorTextSize - 1 characters: a detail of 16384 characters
    // cannot fit the report's text, and the test expects it truncated to that length.
    EXPECT_EQ(expected.substr(0, ErrorTextSize - 1), TheErrorReport.text);
    // The key was made before the value failed, and closed again.
    EXPECT_EQ(0, CountKey(HKEY_CURRENT_USER, key).values);
}

TEST(RegistryWriteTest, InstallerPathsUnderLocalMachine)
{
    // The default value of the product key, 32 characters stored as 33 bytes with the terminator.
    EXPECT_EQ(Ok, WriteRegistryString("HKLM\\Software\\Orlenby\\Quenlit\\", "C:\\Program Files\\Orlenby\\Quenlit"));
    EXPECT_EQ(std::string("C:\\Program Files\\Orlenby\\Quenlit\0", 33),
              QueryStored(HKEY_LOCAL_MACHINE, "Software\\Orlenby\\Quenlit", "").bytes);

    // The last component, DisplayName, is the value name. "Orlenby's Quenlit" is 17 characters,
    // stored as 18 bytes.
    EXPECT_EQ(Ok, WriteRegistryString(
                      "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit\\DisplayName",
                      "Orlenby's Quenlit"));
    StoredValue stored = QueryStored(HKEY_LOCAL_MACHINE,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit",
                                     "DisplayName");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored.type);
    EXPECT_EQ(std::string("Orlenby's Quenlit\0", 18), stored.bytes);
}

// ---- Closing keys

TEST(RegistryCloseTest, NoKeyKeepsTheStatus)
{
    HKEY key = nullptr;
    MarkRecord();
    // With a null key nothing is closed, and whichever status comes in, Ok or Back, goes out
    // unchanged with the record untouched.
    EXPECT_EQ(Ok, CloseKeyKeepingStatus(&key, Ok));
    EXPECT_EQ(Back, CloseKeyKeepingStatus(&key, Back));
    EXPECT_TRUE(RecordIsMarked());
}

TEST(RegistryCloseTest, ClosesAndClearsTheKey)
{
    std::string key = TestSubkey();
    StoreValue(HKEY_CURRENT_USER, key, "Name", REG_SZ, std::string("v\0", 2));
    HKEY opened;
    ASSERT_EQ(Ok, OpenRegistryKey(("HKCU\\" + key).c_str(), &opened));
    ASSERT_NE(nullptr, opened);
    // The handle is copied because CloseKeyKeepingStatus nulls the variable it was given.
    HKEY copy = opened;
    EXPECT_EQ(Ok, CloseKeyKeepingStatus(&opened, Ok));
    EXPECT_EQ(nullptr, opened);
    // The handle is gone: asking it anything now fails.
    EXPECT_NE(ERROR_SUCCESS, RegQueryValueExA(copy, "Name", nullptr, nullptr, nullptr, nullptr));
}

TEST(RegistryCloseTest, FailedCloseIsReportedButAnEarlierFailureIsKept)
{
    // A handle value that was never opened: the close fails.
    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7ff0));
    // With Ok passed in, the failed close replaces it with the report. The key is nulled even
    // though the close failed, so a later call cannot close it again.
    Status status = CloseKeyKeepingStatus(&key, Ok);
    EXPECT_EQ(&TheErrorReport, status);
    EXPECT_EQ(nullptr, key);
    ASSERT_NE(0, TheErrorReport.code);
    // A null detail asks for the text of the close failure with no detail part.
    EXPECT_EQ(ExpectedRecordText(TheErrorReport.code, "RegCloseKey", nullptr), TheErrorReport.text);

    key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7ff0));
    MarkRecord();
    // With Back passed in, Back is what comes out, yet the failed close still writes its report.
    EXPECT_EQ(Back, CloseKeyKeepingStatus(&key, Back));
    EXPECT_EQ(nullptr, key);
    EXPECT_FALSE(RecordIsMarked()) << "the failed close still lands in the record";
}

} // namespace
