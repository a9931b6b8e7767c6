// The status record, its reporters and the wrappers of the system calls.
// Expected texts are composed from the system's own messages, taken here
// with FormatMessage, so that they hold on Wine and on Windows alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

#include "system/os.h"
#include "tests/system_text.h"

namespace {

// Puts a known report in the record, so that a test can tell whether a
// later call touched it.
void MarkRecord()
{
    // Code 77 with the text "marker" is a report no call in these tests makes, so
    // ExpectRecordMarked can later tell whether a step overwrote the record.
    ReportTextError(77, "%s", "marker");
}

// Both fields are checked, so a call that rewrote only the code or only the text still fails the
// test.
void ExpectRecordMarked()
{
    EXPECT_EQ(TheErrorReport.code, 77);
    EXPECT_STREQ(TheErrorReport.text, "marker");
}

// A folder of this test's own inside the prefix, made empty.
std::string MakeTestFolder(const char *name)
{
    char temp[MAX_PATH];
    // GetTempPathA gives a path that ends in a backslash, so the name is appended with no
    // separator. Its return value is not checked.
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + name;
    // The result is ignored, so a folder left by an earlier run is returned as it is.
    // CreateDirectoryNamesTheCallWithItsSpace depends on the folder existing once this returns.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteSmallFile(const std::string &path, const char *content)
{
    // CREATE_ALWAYS truncates an existing file, so a rerun starts from the same content. A failing
    // ASSERT here returns only from this helper, and the calling test goes on.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written;
    // Only the characters are written, without the terminating NUL.
    WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(file);
}

} // namespace

// ---- The composed text

TEST(ReportCodeErrorTest, ComposesSystemTextAndSuffix)
{
    // A null detail selects the call without a format, which drops the third parenthesised group
    // from the suffix.
    struct Case {
        int32_t code;
        const char *callName;
        const char *detail; // none: the short suffix
        const char *suffix;
    };
    // The rows cover a path with a space, a call name with a space, no detail, an empty detail
    // that still gives "()", a detail holding parentheses, and a negative code.
    static const Case cases[] = {
        {2, "CreateFile", "C:\\a b\\c.txt", "(CreateFile) (2) (C:\\a b\\c.txt)"},
        {5, "Create Directory", "D:\\x", "(Create Directory) (5) (D:\\x)"},
        {6, "CloseHandle", nullptr, "(CloseHandle) (6)"},
        {18, "FindNextFile", "", "(FindNextFile) (18) ()"},
        {1813, "FindResource", "(PACKAGE)", "(FindResource) (1813) ((PACKAGE))"},
        {-5, "Negative", nullptr, "(Negative) (-5)"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.suffix);
        // The detail is passed through "%s", so its backslashes and parentheses are copied as text
        // and never read as a format.
        Status status = row.detail ? ReportCodeError(row.code, row.callName, "%s", row.detail)
                                   : ReportCodeError(row.code, row.callName, nullptr);
        EXPECT_EQ(status, &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, row.code);
        // For the first row the expected text is the system message for code 2 followed by
        // "(CreateFile) (2) (C:\a b\c.txt)". The cast to DWORD turns -5 into 4294967291, whose
        // system text is fetched the same way.
        EXPECT_EQ(std::string(TheErrorReport.text), SystemText(static_cast<DWORD>(row.code)) + row.suffix);
    }
}

TEST(ReportCodeErrorTest, SystemTextEndsInLineEndBeforeSuffix)
{
    // The suffix starts on a line of its own because the system's messages
    // end in CR LF; nothing is put between them.
    ReportCodeError(2, "CreateFile", "%s", "P");
    std::string text = TheErrorReport.text;
    std::string systemText = SystemText(2);
    ASSERT_FALSE(systemText.empty());
    // The ASSERT above keeps size() - 2 from wrapping on an empty message. Only the last two
    // characters are compared.
    EXPECT_EQ(systemText.substr(systemText.size() - 2), "\r\n");
    EXPECT_EQ(text, systemText + "(CreateFile) (2) (P)");
}

TEST(ReportCodeErrorTest, FormatsDetailWithArguments)
{
    // The detail format takes the variadic arguments as printf would, giving "name-42-z".
    ReportCodeError(3, "Call", "%s-%d-%c", "name", 42, 'z');
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(3) + "(Call) (3) (name-42-z)");
}

TEST(ReportCodeErrorTest, CodeWithoutSystemMessageGivesSuffixAlone)
{
    // This precondition stops the test if 99999 ever gets a system message. The expectations below
    // require the suffix to stand alone.
    ASSERT_EQ(SystemText(99999), "");
    ReportCodeError(99999, "Call", "%s", "detail");
    EXPECT_EQ(TheErrorReport.code, 99999);
    EXPECT_STREQ(TheErrorReport.text, "(Call) (99999) (detail)");
    // With a null format the third group is gone, leaving only the call name and the code.
    ReportCodeError(99999, "Call", nullptr);
    EXPECT_STREQ(TheErrorReport.text, "(Call) (99999)");
}

// ---- ReportLastError

TEST(ReportLastErrorTest, LastErrorZeroGivesOkAndLeavesRecord)
{
    MarkRecord();
    // A last error of zero means there is nothing to report. ReportLastError gives Ok and the
    // marker survives.
    SetLastError(0);
    EXPECT_EQ(ReportLastError("Call", "%s", "detail"), Ok);
    ExpectRecordMarked();
}

TEST(ReportLastErrorTest, RecordsTheThreadsLastError)
{
    // The code comes from the thread's last error, not from an argument.
    SetLastError(5);
    EXPECT_EQ(ReportLastError("Call", "%s", "d"), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 5);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(5) + "(Call) (5) (d)");
}

TEST(ReportLastErrorTest, WrapperWhoseCallFailsWithoutCodeGivesOk)
{
    // SetFocus(null) returns null when no window had the focus, a failure
    // value that comes without an error code: this console program has no
    // window at all.
    MarkRecord();
    // A stale 1234 is left in the last error. The Ok result shows that this wrapper does not turn
    // that stale code into a report.
    SetLastError(1234);
    // previous starts non-null, so the check below proves the wrapper wrote null into it.
    HWND previous = reinterpret_cast<HWND>(1);
    EXPECT_EQ(OsSetFocus(nullptr, &previous), Ok);
    EXPECT_EQ(previous, nullptr);
    ExpectRecordMarked();
}

// ---- ReportTextError

TEST(ReportTextErrorTest, HoldsExactlyTheFormattedText)
{
    struct Case {
        int32_t code;
        const char *text;
    };
    static const Case cases[] = {
        {0, "SHGetMalloc failed"},
        {0, "SHGetSpecialFolderLocation failed"},
        {0, "SHGetPathFromIDList"},
        {-3, "inflate failed"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.text);
        // ReportTextError returns the record's address and prepends no system text. It stores the
        // code as given, including 0 and negative values.
        EXPECT_EQ(ReportTextError(row.code, "%s", row.text), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, row.code);
        EXPECT_STREQ(TheErrorReport.text, row.text);
    }
    ReportTextError(7, "%s (%d)", "entry", 12);
    EXPECT_STREQ(TheErrorReport.text, "entry (12)");
}

// ---- Bounds

TEST(BoundsTest, LongDetailIsCutInsideTheText)
{
    // The 2000-character detail is longer than both the detail scratch text and the record's text.
    std::string detail(2000, 'd');
    ReportCodeError(2, "CreateFile", "%s", detail.c_str());
    std::string expected = SystemText(2) + "(CreateFile) (2) (" + detail;
    // The expected text is cut to ErrorTextSize - 1 characters, leaving the last byte for the
    // terminator.
    expected.resize(ErrorTextSize - 1);
    EXPECT_EQ(strlen(TheErrorReport.text), ErrorTextSize - 1);
    EXPECT_EQ(std::string(TheErrorReport.text), expected);
}

TEST(BoundsTest, LongCallNameIsCutInsideTheText)
{
    // The call name alone overruns the text. The cut therefore falls inside the name, and the text
    // ends in 'c' characters with no ") (2)".
    std::string callName(400, 'c');
    ReportCodeError(2, callName.c_str(), nullptr);
    std::string expected = SystemText(2) + "(" + callName;
    expected.resize(ErrorTextSize - 1);
    EXPECT_EQ(std::string(TheErrorReport.text), expected);
    EXPECT_EQ(TheErrorReport.code, 2);
}

TEST(BoundsTest, LongTextErrorIsCutInsideTheText)
{
    std::string text(1000, 't');
    ReportTextError(0, "%s", text.c_str());
    // No system text precedes a text error, so the first ErrorTextSize - 1 characters of the input
    // are all that is kept.
    EXPECT_EQ(std::string(TheErrorReport.text), text.substr(0, ErrorTextSize - 1));
}

TEST(BoundsTest, FormatTextWritesNothingPastItsCapacity)
{
    // The detail scratch text and the record's text are both cut this way.
    struct Case {
        size_t capacity;
        size_t length;
    };
    static const Case cases[] = {
        {ErrorDetailSize, 2000}, {ErrorDetailSize, ErrorDetailSize - 1}, {ErrorDetailSize, ErrorDetailSize},
        {ErrorTextSize, 300},   {1, 10},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << row.capacity << ", length " << row.length);
        // The 64 '#' bytes past the capacity are a guard. The check at the end of the loop shows
        // none of them was written.
        std::string buffer(row.capacity + 64, '#');
        std::string input(row.length, 'x');
        FormatText(&buffer[0], row.capacity, "%s", input.c_str());
        // kept = min(length, capacity - 1). ErrorDetailSize with length ErrorDetailSize - 1 keeps
        // everything, while capacity 1 with length 10 keeps 0, so buffer[0] must be '\0'.
        size_t kept = std::min(row.length, row.capacity - 1);
        EXPECT_EQ(buffer.substr(0, kept), input.substr(0, kept));
        EXPECT_EQ(buffer[kept], '\0');
        EXPECT_EQ(buffer.substr(row.capacity), std::string(64, '#'));
    }
}

// ---- FormatText: C99 snprintf's texts and lengths, from msvcrt

namespace {

PRINTF_LIKE(1, 2) std::string Formatted(const char *format, ...)
{
    // Every text formatted in ConversionsOfOurTexts fits in 64 bytes. Without a cut, the returned
    // length must equal strlen of the result.
    char buffer[64];
    va_list arguments;
    va_start(arguments, format);
    // FormatTextV takes a va_list, which lets this helper forward its own variadic arguments.
    int length = FormatTextV(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    EXPECT_EQ(length, static_cast<int>(strlen(buffer))) << format;
    return buffer;
}

} // namespace

TEST(FormatTextTest, ConversionsOfOurTexts)
{
    // INT_MIN checks that the most negative value keeps all its digits and its sign.
    EXPECT_EQ(Formatted("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(Formatted("%d", INT_MAX), "2147483647");
    EXPECT_EQ(Formatted("(%d)", -5), "(-5)");
    // %u must print the full 32-bit range rather than a negative value.
    EXPECT_EQ(Formatted("%u", 4294967295u), "4294967295");
    EXPECT_EQ(Formatted("%lu", 4000000000ul), "4000000000");
    EXPECT_EQ(Formatted("%x", 0xdeadbeefu), "deadbeef");
    EXPECT_EQ(Formatted("%c%c", 'z', '\\'), "z\\");
    EXPECT_EQ(Formatted("%s\\%s", "C:\\a b", ""), "C:\\a b\\");
    // "%%" yields one percent sign and consumes no argument.
    EXPECT_EQ(Formatted("100%%"), "100%");
    // A name of the archive is not terminated where the precision ends.
    const char name[] = {'a', 'b', 'c', 'd'};
    // The precision comes from the argument, so only 3 bytes of the unterminated array are read. A
    // precision of 0 reads none.
    EXPECT_EQ(Formatted("[%.*s]", 3, name), "[abc]");
    EXPECT_EQ(Formatted("[%.*s]", 0, name), "[]");
}

TEST(FormatTextTest, GivesTheWholeLengthOfACutText)
{
    // A text that fits to the last byte, one byte too long, far too long
    // (measured apart, more than once twice the capacity), and no room.
    struct Case {
        size_t capacity;
        size_t length;
    };
    // The rows test a text that fits exactly: 15 characters plus the terminator in 16 bytes. They
    // also test one byte too long, 5000 and 60000 characters, a capacity of 0, and a capacity of
    // 1, which holds only the terminator.
    static const Case cases[] = {
        {16, 15}, {16, 16}, {16, 17}, {16, 5000}, {ErrorTextSize, 60000}, {0, 40}, {1, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << row.capacity << ", length " << row.length);
        std::string buffer(row.capacity + 8, '#');
        std::string input(row.length, 'x');
        // As with C99 snprintf, the return value is the full length and not the count kept. For
        // {16, 5000} it returns 5000 while 15 characters are written.
        EXPECT_EQ(FormatText(&buffer[0], row.capacity, "%s", input.c_str()), static_cast<int>(row.length));
        // With a capacity of 0 nothing is written, not even a terminator, so only the guard bytes
        // are checked.
        if (row.capacity > 0) {
            size_t kept = std::min(row.length, row.capacity - 1);
            EXPECT_EQ(buffer.substr(0, kept), input.substr(0, kept));
            EXPECT_EQ(buffer[kept], '\0');
        }
        // The 8 guard bytes must still be '#' in every row, including capacity 0.
        EXPECT_EQ(buffer.substr(row.capacity), std::string(8, '#'));
    }
}

TEST(BoundsTest, WrapperWithVeryLongPathStaysInsideTheText)
{
    // The path is 2003 characters long. The code it fails with is not fixed here; it is read back
    // from the record.
    std::string path = "C:\\" + std::string(2000, 'p');
    HANDLE file;
    Status status = OsCreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_NE(TheErrorReport.code, 0);
    EXPECT_LT(strlen(TheErrorReport.text), ErrorTextSize);
    // Only the start is compared, because the text is cut somewhere inside the run of 'p'
    // characters.
    std::string start = SystemText(static_cast<DWORD>(TheErrorReport.code)) + "(CreateFile) (" +
                        std::to_string(TheErrorReport.code) + ") (C:\\ppp";
    EXPECT_EQ(std::string(TheErrorReport.text).substr(0, start.size()), start);
}

// ---- The wrappers

TEST(WrapperTest, CreateFileOnMissingPath)
{
    std::string folder = MakeTestFolder("status_test_missing");
    std::string path = folder + "\\missing.txt";
    // The code the system gives for this path, taken the same way.
    ASSERT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    DWORD expectedCode = GetLastError();
    EXPECT_EQ(expectedCode, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // file starts as null, so the check below shows the wrapper stored INVALID_HANDLE_VALUE on
    // failure.
    HANDLE file = nullptr;
    Status status = OsCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr, &file);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(TheErrorReport.code, static_cast<int32_t>(expectedCode));
    EXPECT_EQ(std::string(TheErrorReport.text),
              SystemText(expectedCode) + "(CreateFile) (" + std::to_string(expectedCode) + ") (" + path + ")");
}

TEST(WrapperTest, CreateFileSuccessGivesHandle)
{
    std::string path = MakeTestFolder("status_test_open") + "\\present.txt";
    WriteSmallFile(path, "x");
    // The record is marked after the file is written, so only the wrapper calls below can disturb
    // it.
    MarkRecord();
    HANDLE file = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OsCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr, &file),
              Ok);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    // Closing the handle through the wrapper is also expected to leave the marker untouched.
    EXPECT_EQ(OsCloseHandle(file), Ok);
    ExpectRecordMarked();
}

TEST(WrapperTest, RegistryWrapperRecordsTheResultCodeNotLastError)
{
    static const char subkey[] = "Software\\QuenlitStatusTest\\Missing";
    // Deleting the key first makes it absent even after an earlier run. The result is ignored
    // because the key is usually missing already.
    RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
    // The last error holds 1234, but the record gets 2. This shows the code is taken from the
    // registry call's returned result.
    SetLastError(1234);
    HKEY key = nullptr;
    Status status = OsRegOpenKeyEx(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 2);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(2) + "(RegOpenKey) (2) (" + subkey + ")");
}

TEST(WrapperTest, RegistryWrappersSucceedOnOwnKey)
{
    static const char subkey[] = "Software\\QuenlitStatusTest\\Present";
    MarkRecord();
    HKEY key = nullptr;
    DWORD disposition = 0;
    // This creates the key or opens an existing one. The disposition is not checked.
    ASSERT_EQ(OsRegCreateKeyEx(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              Ok);
    static const char value[] = "C:\\Somewhere";
    // The empty name addresses the key's default value. sizeof value counts the terminating NUL,
    // so the data read back is terminated and EXPECT_STREQ can compare it.
    EXPECT_EQ(OsRegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE *>(value), sizeof value), Ok);
    char data[64] = "";
    DWORD type = 0, size = sizeof data;
    EXPECT_EQ(OsRegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE *>(data), &size), Ok);
    EXPECT_STREQ(data, value);
    EXPECT_EQ(OsRegCloseKey(key), Ok);
    ExpectRecordMarked();

    // A missing value: the value name is the detail.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // size is reset because the successful query above overwrote it with the number of bytes read.
    size = sizeof data;
    EXPECT_EQ(OsRegQueryValueEx(key, "NoSuchValue", nullptr, &type, reinterpret_cast<BYTE *>(data), &size),
              &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, 2);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(2) + "(RegQueryValueEx) (2) (NoSuchValue)");
    RegCloseKey(key);
}

TEST(WrapperTest, FindNextFileEndOfListIsOkWithFlagAndRecord)
{
    std::string folder = MakeTestFolder("status_test_find");
    WriteSmallFile(folder + "\\only.txt", "x");
    WIN32_FIND_DATAA data;
    HANDLE search = nullptr;
    ASSERT_EQ(OsFindFirstFile((folder + "\\only.txt").c_str(), &data, &search), Ok);
    EXPECT_STREQ(data.cFileName, "only.txt");

    // Starting the flag at 7 makes both 1 and 0 distinguishable from a flag the wrapper left
    // untouched.
    int endOfList = 7;
    // The pattern names one file, so the next call reaches the end of the list. The wrapper still
    // returns Ok, sets the flag to 1, and writes code 18 into the record with an empty detail.
    EXPECT_EQ(OsFindNextFile(search, &data, &endOfList), Ok);
    EXPECT_EQ(endOfList, 1);
    EXPECT_EQ(TheErrorReport.code, ERROR_NO_MORE_FILES);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(ERROR_NO_MORE_FILES) + "(FindNextFile) (18) ()");
    EXPECT_EQ(OsFindClose(search), Ok);
}

TEST(WrapperTest, FindNextFileSuccessClearsFlag)
{
    std::string folder = MakeTestFolder("status_test_find_two");
    WriteSmallFile(folder + "\\a.txt", "a");
    WriteSmallFile(folder + "\\b.txt", "b");
    WIN32_FIND_DATAA data;
    HANDLE search = nullptr;
    // Both files match "*.txt", so the next call finds the second one. The record is marked only
    // after the first call.
    ASSERT_EQ(OsFindFirstFile((folder + "\\*.txt").c_str(), &data, &search), Ok);
    MarkRecord();
    int endOfList = 7;
    EXPECT_EQ(OsFindNextFile(search, &data, &endOfList), Ok);
    EXPECT_EQ(endOfList, 0);
    ExpectRecordMarked();
    // The raw FindClose is used; this test has no interest in the wrapper's result.
    FindClose(search);
}

TEST(WrapperTest, FindNextFileOtherFailureLeavesFlag)
{
    WIN32_FIND_DATAA data;
    int endOfList = 7;
    // A search handle of INVALID_HANDLE_VALUE fails with some code other than end of list. The
    // flag keeps 7, and the code is read back from the record.
    Status status = OsFindNextFile(INVALID_HANDLE_VALUE, &data, &endOfList);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(endOfList, 7);
    EXPECT_NE(TheErrorReport.code, ERROR_NO_MORE_FILES);
    std::string suffix = "(FindNextFile) (" + std::to_string(TheErrorReport.code) + ") ()";
    EXPECT_EQ(std::string(TheErrorReport.text),
              SystemText(static_cast<DWORD>(TheErrorReport.code)) + suffix);
}

TEST(WrapperTest, FindFirstFileFailureLeavesInvalidHandle)
{
    // None of these tests creates a file with the ".none" extension, so the search finds nothing.
    std::string pattern = MakeTestFolder("status_test_find_none") + "\\*.none";
    WIN32_FIND_DATAA data;
    HANDLE search = nullptr;
    EXPECT_EQ(OsFindFirstFile(pattern.c_str(), &data, &search), &TheErrorReport);
    // search starts null, and the wrapper sets it to INVALID_HANDLE_VALUE on failure.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    std::string suffix = "(FindFirstFile) (" + std::to_string(TheErrorReport.code) + ") (" + pattern + ")";
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(static_cast<DWORD>(TheErrorReport.code)) + suffix);
}

TEST(WrapperTest, FindResourceNamesTheResourceInDoubleParentheses)
{
    // This test program carries no PACKAGE resource.
    HRSRC resource = reinterpret_cast<HRSRC>(1);
    // The resource name is put in parentheses as the detail, and the suffix's own parentheses then
    // give "((PACKAGE))".
    Status status = OsFindResource(GetModuleHandleA(nullptr), "PACKAGE", "PACKAGE", &resource);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(resource, nullptr);
    EXPECT_NE(TheErrorReport.code, 0);
    std::string suffix = "(FindResource) (" + std::to_string(TheErrorReport.code) + ") ((PACKAGE))";
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(static_cast<DWORD>(TheErrorReport.code)) + suffix);
}

TEST(WrapperTest, LockResourceIsAlwaysOk)
{
    MarkRecord();
    const void *bytes = reinterpret_cast<const void *>(1);
    SetLastError(5);
    // A null resource yields Ok and a null pointer. The record keeps its marker even though the
    // last error holds 5.
    EXPECT_EQ(OsLockResource(nullptr, &bytes), Ok);
    EXPECT_EQ(bytes, nullptr);
    ExpectRecordMarked();
}

TEST(WrapperTest, GetFileAttributesLeavesOutParameterOnFailure)
{
    std::string folder = MakeTestFolder("status_test_attributes");
    // The sentinel is compared unchanged after the failing call to show that the out-parameter is
    // left alone.
    DWORD attributes = 0x12345678;
    std::string missing = folder + "\\missing";
    EXPECT_EQ(OsGetFileAttributes(missing.c_str(), &attributes), &TheErrorReport);
    EXPECT_EQ(attributes, 0x12345678u);
    EXPECT_EQ(std::string(TheErrorReport.text),
              SystemText(static_cast<DWORD>(TheErrorReport.code)) + "(GetFileAttributes) (" +
                  std::to_string(TheErrorReport.code) + ") (" + missing + ")");

    // The folder exists, so this time the out-parameter is overwritten and carries the directory
    // bit.
    EXPECT_EQ(OsGetFileAttributes(folder.c_str(), &attributes), Ok);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(WrapperTest, CreateDirectoryNamesTheCallWithItsSpace)
{
    std::string folder = MakeTestFolder("status_test_directory");
    // MakeTestFolder has already created the folder, so a second creation fails with 183. The call
    // appears as "Create Directory", with a space.
    EXPECT_EQ(OsCreateDirectory(folder.c_str(), nullptr), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(std::string(TheErrorReport.text),
              SystemText(ERROR_ALREADY_EXISTS) + "(Create Directory) (183) (" + folder + ")");
}

TEST(WrapperTest, OutParametersHoldTheFailureValue)
{
    // Each wrapper's out-parameter starts as a non-failure value.
    HWND dialog = reinterpret_cast<HWND>(1);
    // No such dialog template exists in this module. The CreateDialog suffix carries no detail
    // group.
    EXPECT_EQ(OsCreateDialog(GetModuleHandleA(nullptr), "NoSuchTemplate", nullptr, nullptr, &dialog),
              &TheErrorReport);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(static_cast<DWORD>(TheErrorReport.code)) +
                                                    "(CreateDialog) (" + std::to_string(TheErrorReport.code) +
                                                    ")");

    // A window that existed once: its handle is no window any more.
    HWND gone = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A window must have existed for its stale handle to mean anything.
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);

    // GetDlgItem may fail without an error code (Wine sets none for a
    // window that is gone); the out-parameter holds null all the same.
    HWND control = reinterpret_cast<HWND>(1);
    SetLastError(0);
    // The status is not checked, since it is Ok or the record depending on whether the system set
    // an error code.
    OsGetDlgItem(gone, 1, &control);
    EXPECT_EQ(control, nullptr);

    // Windows says 1400 (invalid window handle), Wine 5 (access denied):
    // the code is taken from the system the same way.
    ASSERT_FALSE(DestroyWindow(gone));
    DWORD code = GetLastError();
    EXPECT_EQ(OsDestroyWindow(gone), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, static_cast<int32_t>(code));
    EXPECT_EQ(std::string(TheErrorReport.text),
              SystemText(code) + "(DestroyWindow) (" + std::to_string(code) + ")");
}

TEST(WrapperTest, CloseHandleFailureHasNoDetail)
{
    // The expected code is ERROR_INVALID_HANDLE (6), and the suffix ends after the code with no
    // detail group.
    EXPECT_EQ(OsCloseHandle(reinterpret_cast<HANDLE>(0x7ff0)), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, ERROR_INVALID_HANDLE);
    EXPECT_EQ(std::string(TheErrorReport.text), SystemText(ERROR_INVALID_HANDLE) + "(CloseHandle) (6)");
}

TEST(WrapperTest, TwoFailuresInARowKeepTheLatest)
{
    HANDLE file;
    // A path under a folder that no test creates, so the open fails.
    Status first = OsCreateFile("C:\\status_test_first\\missing", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr, &file);
    int32_t firstCode = TheErrorReport.code;
    HKEY key;
    Status second = OsRegOpenKeyEx(HKEY_CURRENT_USER, "Software\\QuenlitStatusTest\\Second", 0, KEY_READ, &key);
    // Both failures return the same pointer to the single shared record.
    EXPECT_EQ(first, second);
    EXPECT_NE(firstCode, 0);
    // The status kept from the first failure now shows the second text.
    EXPECT_EQ(first->code, 2);
    EXPECT_EQ(std::string(first->text), SystemText(2) + "(RegOpenKey) (2) (Software\\QuenlitStatusTest\\Second)");
}

TEST(StatusTest, SentinelsAreDistinctFromTheRecord)
{
    // Ok is null. Back and Retry differ from each other, from the record and from Ok.
    EXPECT_EQ(Ok, nullptr);
    EXPECT_NE(Back, Retry);
    EXPECT_NE(Back, &TheErrorReport);
    EXPECT_NE(Retry, &TheErrorReport);
    EXPECT_NE(Back, Ok);
}
