// File-system operations under Wine: each test works in a folder of its own
// under C:\files-test, made by the fixture with the plain system calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/files.h"
#include "system/os.h"

#include "tests/system_text.h"
#include "tests/unix_links.h"

namespace {


// Builds the report text expected after a failed system call, using FailureText from
// tests/system_text.h, so each test compares against that shared formatting; the detail is the
// path the text names.
std::string ExpectedText(int32_t code, const char *callName, const std::string &detail)
{
    return FailureText(code, callName, detail.c_str());
}

// For calls whose report names no path, such as WriteFile and CloseHandle, the detail is passed as
// null.
std::string ExpectedText(int32_t code, const char *callName)
{
    return FailureText(code, callName, nullptr);
}

bool IsDirectory(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so the failed-query
    // check must come before the bit test or a missing path would count as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PutFile(const std::string &path, const std::string &contents)
{
    // CREATE_ALWAYS truncates a file that is already there. A fatal ASSERT in this void helper
    // returns only from the helper, and the calling test goes on.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr));
    // WriteFile can succeed having taken fewer bytes, so the count is checked as well.
    ASSERT_EQ(written, contents.size());
    CloseHandle(file);
}

std::string ReadWholeFile(const std::string &path)
{
    // The "<missing>" result keeps a file that cannot be opened apart from an empty one ("").
    // Sharing both read and write lets it read a file that OpenFile still holds open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string contents;
    char chunk[4096];
    DWORD got = 0;
    // The loop ends on a failed read or on a count of 0, which is the end of the file.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0)
        contents.append(chunk, got);
    CloseHandle(file);
    return contents;
}

bool HandleIsOpen(HANDLE handle)
{
    DWORD flags;
    // GetHandleInformation fails on a handle that is no longer open, which is how the CloseFile
    // tests see that the handle was closed.
    return GetHandleInformation(handle, &flags) != 0;
}

// Splits "a|b|c" into its parts; an empty text gives none.
std::vector<std::string> SplitList(const char *list)
{
    std::vector<std::string> parts;
    std::string part;
    // Each bar ends one part, so "a||b" gives "a", "" and "b".
    for (const char *c = list; *c; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    // A trailing empty part is dropped, so "" gives no parts and "a|" gives only "a".
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The parent may already exist from an earlier test, so its result is ignored.
        CreateDirectoryA("C:\\files-test", nullptr);
        folder = std::string("C:\\files-test\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // The per-test folder must be new; a folder left over from an earlier run fails SetUp here
        // instead of mixing with old files.
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        // TheErrorReport is global, so it is cleared and each test sees only its own reports.
        TheErrorReport = ErrorReport{};
    }

    std::string In(const std::string &relative) const { return folder + "\\" + relative; }

    std::string folder;
};

// ---- GetFileKind

TEST_F(FilesTest, KindOfMissingPathIsMissingAndTheQueryIsReported)
{
    std::string path = In("nothing-here");
    // Starting at Directory shows that GetFileKind really writes Missing.
    FileKind kind = Directory;
    // Its result is not checked; this test looks only at the kind it writes and the report it
    // leaves.
    GetFileKind(path.c_str(), &kind);
    EXPECT_EQ(kind, Missing);
    EXPECT_EQ(TheErrorReport.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_NOT_FOUND, "GetFileAttributes", path));
}

TEST_F(FilesTest, KindOfFilesAndDirectories)
{
    PutFile(In("plain"), "x");
    PutFile(In("readonly"), "x");
    // The read-only and hidden attributes must not change the kind from File, and "sub\\" checks
    // that a trailing separator still gives Directory.
    SetFileAttributesA(In("readonly").c_str(), FILE_ATTRIBUTE_READONLY);
    PutFile(In("hidden"), "x");
    SetFileAttributesA(In("hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(CreateDirectoryA(In("sub").c_str(), nullptr));

    static const struct {
        const char *name;
        FileKind kind;
    } cases[] = {
        {"plain", File}, {"readonly", File}, {"hidden", File}, {"sub", Directory}, {"sub\\", Directory},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Starting at Missing shows that the found kind is really written.
        FileKind kind = Missing;
        GetFileKind(In(row.name).c_str(), &kind);
        EXPECT_EQ(kind, row.kind);
    }
}

// ---- OpenFile

TEST_F(FilesTest, OpenForReadingReadsAnExistingFileAndCannotWrite)
{
    PutFile(In("r.txt"), "hello");
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("r.txt").c_str(), 'r', &file), Ok);
    ASSERT_NE(file, nullptr);
    char buffer[16] = "";
    DWORD got = 0;
    // The 16-byte buffer is larger than the 5 bytes of "hello", so one read takes all of them.
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "hello");

    // A read-only handle: the write fails and WriteAll passes the failure on.
    Status status = WriteAll(file, "zz", 2);
    EXPECT_NE(status, Ok);
    EXPECT_EQ(TheErrorReport.code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_ACCESS_DENIED, "WriteFile"));
    // CloseFile with Ok returns the result of the close itself.
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    EXPECT_EQ(ReadWholeFile(In("r.txt")), "hello");
}

TEST_F(FilesTest, OpenForReadingFailsOnAMissingFileWithANullHandle)
{
    std::string path = In("absent.txt");
    // Starting from INVALID_HANDLE_VALUE shows that a failed open sets the handle to nullptr
    // instead of leaving it unchanged.
    HANDLE file = INVALID_HANDLE_VALUE;
    Status status = OpenFile(path.c_str(), 'r', &file);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(TheErrorReport.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_NOT_FOUND, "CreateFile", path));
    // Opening for reading never creates the file.
    EXPECT_FALSE(Exists(path));
}

TEST_F(FilesTest, OpenForUpdateCreatesOrKeepsTheContents)
{
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("new.txt").c_str(), 'u', &file), Ok);
    EXPECT_EQ(WriteAll(file, "abc", 3), Ok);
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    EXPECT_EQ(ReadWholeFile(In("new.txt")), "abc");

    PutFile(In("old.txt"), "keep these bytes");
    // Mode 'u' opens an existing file without truncating it, so writing "KEEP" at the start
    // replaces only the first 4 bytes of "keep these bytes".
    ASSERT_EQ(OpenFile(In("old.txt").c_str(), 'u', &file), Ok);
    EXPECT_EQ(WriteAll(file, "KEEP", 4), Ok);
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    EXPECT_EQ(ReadWholeFile(In("old.txt")), "KEEP these bytes");
}

TEST_F(FilesTest, OpenForWritingReplacesAnExistingFile)
{
    PutFile(In("w.txt"), "a longer text that must go");
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("w.txt").c_str(), 'w', &file), Ok);
    // Mode 'w' leaves a size of 0, although the file held 26 bytes before.
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    EXPECT_EQ(WriteAll(file, "new", 3), Ok);
    // Read access too: the same handle reads back what it wrote.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[8] = "";
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "new");
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    EXPECT_EQ(ReadWholeFile(In("w.txt")), "new");
}

TEST_F(FilesTest, OpenForWritingCreatesAMissingFileAndKeepsTheQueryReport)
{
    std::string path = In("created.txt");
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(path.c_str(), 'w', &file), Ok);
    EXPECT_TRUE(Exists(path));
    // The failed attribute query was reported although the open succeeded.
    EXPECT_EQ(TheErrorReport.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_NOT_FOUND, "GetFileAttributes", path));
    EXPECT_EQ(CloseFile(file, Ok), Ok);
}

TEST_F(FilesTest, OpenForWritingLetsOthersReadButNotWrite)
{
    std::string path = In("shared.txt");
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(path.c_str(), 'w', &file), Ok);
    // The reader shares both read and write, so it opens only if the 'w' handle shares reading.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The writer fails because the 'w' handle does not share writing.
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    // GetLastError is read straight after the failed CreateFileA, before any other call can change
    // it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(CloseFile(file, Ok), Ok);
}

TEST_F(FilesTest, OpenForWritingFailsWhereADirectoryStands)
{
    std::string path = In("dir");
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    HANDLE file = INVALID_HANDLE_VALUE;
    // The failure comes from the CreateFile step with ERROR_FILE_EXISTS, and the directory stays
    // where it was.
    EXPECT_EQ(OpenFile(path.c_str(), 'w', &file), &TheErrorReport);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(TheErrorReport.code, ERROR_FILE_EXISTS);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_EXISTS, "CreateFile", path));
    EXPECT_TRUE(IsDirectory(path));
}

TEST_F(FilesTest, OpenForWritingFailsOnAFileHeldWithoutSharing)
{
    std::string path = In("held.txt");
    PutFile(path, "held");
    // Sharing 0 refuses every other open and delete until the holder is closed.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    HANDLE file = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenFile(path.c_str(), 'w', &file), &TheErrorReport);
    EXPECT_EQ(file, nullptr);
    // The file is deleted before it is made new, and the holder shares no
    // deleting either.
    EXPECT_EQ(TheErrorReport.code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_SHARING_VIOLATION, "DeleteFile", path));
    CloseHandle(holder);
    // The refused open left the bytes alone, as shown once the holder is closed.
    EXPECT_EQ(ReadWholeFile(path), "held");
}

// ---- Names that lead elsewhere: links made by Linux (a file's symbolic
// link, which Wine follows and reports as the target) and a second name of
// a file (a hard link).

class FilesLinkTest : public FilesTest {
protected:
    void SetUp() override
    {
        // FilesTest::SetUp reports a fatal failure only inside itself, so the macro stops this
        // SetUp as well instead of building links in a folder that does not exist.
        ASSERT_NO_FATAL_FAILURE(FilesTest::SetUp());
        PutFile(In("target.txt"), "the target's bytes");
        ASSERT_TRUE(CreateDirectoryA(In("dir").c_str(), nullptr));
        ASSERT_TRUE(MakeUnixSymlink(In("file-link"), In("target.txt")));
        ASSERT_TRUE(MakeUnixSymlink(In("dir-link"), In("dir")));
        // A link to a name that does not exist: the tests check that following it never creates
        // that name.
        ASSERT_TRUE(MakeUnixSymlink(In("dangling-link"), In("no-target.txt")));
        ASSERT_TRUE(CreateHardLinkA(In("hard-link").c_str(), In("target.txt").c_str(), nullptr));
        PutFile(In("plain.txt"), "plain");
        // Reading through the file link shows it was really made, so a host without links fails
        // here once and not in each test.
        ASSERT_EQ(ReadWholeFile(In("file-link")), "the target's bytes") << "the link was not made";
    }
};

TEST_F(FilesLinkTest, OnlyAFileOfItsOwnNameIsPlain)
{
    static const struct {
        const char *name;
        bool plain;
    } cases[] = {
        {"plain.txt", true},  {"PLAIN.TXT", true},      {"file-link", false},     {"dir-link", false},
        {"dangling-link", false}, {"hard-link", false}, {"target.txt", false}, {"dir", false},
        {"missing", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsPlainFile(In(row.name).c_str()), row.plain);
    }
}

// Made new, never written through: whatever a link leads to keeps its
// bytes, and the open fails because the name exists.
TEST_F(FilesLinkTest, OpenForWritingNeverWritesThroughALink)
{
    // Every kind of link fails the same way, with ERROR_FILE_EXISTS from CreateFile.
    for (const char *name : {"file-link", "hard-link", "dangling-link", "dir-link"}) {
        SCOPED_TRACE(name);
        std::string path = In(name);
        HANDLE file = INVALID_HANDLE_VALUE;
        EXPECT_EQ(OpenFile(path.c_str(), 'w', &file), &TheErrorReport);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(TheErrorReport.code, ERROR_FILE_EXISTS);
        EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_FILE_EXISTS, "CreateFile", path));
        // After each attempt, the target keeps its bytes, the dangling target is still absent and
        // dir is still a directory.
        EXPECT_EQ(ReadWholeFile(In("target.txt")), "the target's bytes");
        EXPECT_FALSE(Exists(In("no-target.txt")));
        EXPECT_TRUE(IsDirectory(In("dir")));
    }
}

// ---- WriteAll

TEST_F(FilesTest, WriteAllOfNothingMakesNoCall)
{
    // No handle at all: any system call would fail.
    EXPECT_EQ(WriteAll(INVALID_HANDLE_VALUE, "x", 0), Ok);
    // A report still empty shows that no call was made and none failed.
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_STREQ(TheErrorReport.text, "");
}

TEST_F(FilesTest, WriteAllWritesEveryByte)
{
    // 3 MiB + 17 bytes is no multiple of a power-of-two chunk, so the last write is a short one.
    std::string data(3 * 1024 * 1024 + 17, '\0');
    // The pattern changes along the file, so a chunk written twice, skipped or out of place shows
    // up. For example, i = 251 gives 1757 + 1 = 1758, stored as 222.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("big.bin").c_str(), 'w', &file), Ok);
    EXPECT_EQ(WriteAll(file, data.data(), static_cast<uint32_t>(data.size())), Ok);
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    // EXPECT_TRUE on == keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(ReadWholeFile(In("big.bin")) == data);
}

// A pipe in no-wait mode takes what fits in its buffer and then answers a
// write with success and a count of 0: WriteAll must neither spin nor call
// that a success.
TEST_F(FilesTest, WriteAllFailsWhenAWriteTakesNothing)
{
    const char *name = "\\\\.\\pipe\\files-test-no-wait";
    // One outbound instance with 4096-byte buffers in no-wait mode, so once the buffer is full a
    // write returns at once and takes nothing.
    HANDLE server = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // The client has already opened the pipe, so the result of this call is not checked.
    ConnectNamedPipe(server, nullptr);

    // 1 MiB is far more than the 4096-byte buffer, and nothing reads from the client, so some
    // write is bound to take 0 bytes.
    std::string data(1024 * 1024, 'p');
    Status status = WriteAll(server, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(status, &TheErrorReport);
    // Code 0 marks a text-only report, not a system error code.
    EXPECT_EQ(TheErrorReport.code, 0);
    EXPECT_NE(std::string(TheErrorReport.text).find("could not be written"), std::string::npos) << TheErrorReport.text;
    CloseHandle(client);
    CloseHandle(server);
}

// ---- CloseFile

TEST_F(FilesTest, CloseFileClosesAndReturnsTheCloseStatus)
{
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("c.txt").c_str(), 'w', &file), Ok);
    EXPECT_EQ(CloseFile(file, Ok), Ok);
    EXPECT_FALSE(HandleIsOpen(file));
}

TEST_F(FilesTest, CloseFileKeepsAnEarlierStatusAndStillCloses)
{
    // Statuses other than Ok: CloseFile returns them instead of the status of a close that
    // succeeded.
    static const Status earlierStatuses[] = {Back, Retry};
    for (Status earlier : earlierStatuses) {
        // Status is compared with pointers such as &TheErrorReport, so its address is traced as an
        // integer.
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(earlier));
        HANDLE file = nullptr;
        // Each pass reopens the same name with 'w', which replaces the file made by the pass
        // before.
        ASSERT_EQ(OpenFile(In("c.txt").c_str(), 'w', &file), Ok);
        EXPECT_EQ(CloseFile(file, earlier), earlier);
        EXPECT_FALSE(HandleIsOpen(file));
    }
}

TEST_F(FilesTest, AFailedCloseIsReportedEvenWhenTheEarlierStatusWins)
{
    // A handle that was open a moment ago: closing it again fails.
    HANDLE file = nullptr;
    ASSERT_EQ(OpenFile(In("c.txt").c_str(), 'w', &file), Ok);
    // Closing here makes the handle stale, so CloseFile's own close fails with
    // ERROR_INVALID_HANDLE.
    ASSERT_TRUE(CloseHandle(file));

    // ReportTextError stands for an earlier failure, with its own text and code 0.
    Status earlier = ReportTextError(0, "%s", "the write failed");
    EXPECT_EQ(CloseFile(file, earlier), earlier);
    // The earlier status is returned, but the report now holds the close failure, so the earlier
    // text is lost.
    EXPECT_EQ(TheErrorReport.code, ERROR_INVALID_HANDLE);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_INVALID_HANDLE, "CloseHandle"));

    TheErrorReport = ErrorReport{};
    EXPECT_EQ(CloseFile(file, Back), Back);
    EXPECT_EQ(TheErrorReport.code, ERROR_INVALID_HANDLE);

    TheErrorReport = ErrorReport{};
    // With Ok as the earlier status, the failed close becomes the result.
    EXPECT_EQ(CloseFile(file, Ok), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, ERROR_INVALID_HANDLE);
}

// ---- MakeDirectory

TEST_F(FilesTest, MakeDirectoryCreatesOnceAndThenFails)
{
    std::string path = In("made");
    EXPECT_EQ(MakeDirectory(path.c_str()), Ok);
    EXPECT_TRUE(IsDirectory(path));
    // A second call on the same path fails with ERROR_ALREADY_EXISTS, and the text gives the call
    // name as "Create Directory".
    EXPECT_EQ(MakeDirectory(path.c_str()), &TheErrorReport);
    EXPECT_EQ(TheErrorReport.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(ERROR_ALREADY_EXISTS, "Create Directory", path));
}

// ---- MakeDirectoryChain

// Runs MakeDirectoryChain on `path` in a 260-byte buffer whose bytes past
// the text are a pattern, and checks that the whole buffer is the same after.
Status RunChain(const std::string &path, int endIsSeparator)
{
    // The path with its NUL must fit in MAX_PATH bytes, or the memcpy below overruns the buffer.
    char buffer[MAX_PATH];
    for (size_t i = 0; i < sizeof buffer; ++i)
        buffer[i] = static_cast<char>(0xA0 + i % 7);
    memcpy(buffer, path.c_str(), path.size() + 1);
    char before[MAX_PATH];
    memcpy(before, buffer, sizeof buffer);
    Status status = MakeDirectoryChain(buffer, endIsSeparator);
    // The chain may change the buffer while it works, but it must leave every byte as it found it.
    EXPECT_EQ(memcmp(before, buffer, sizeof buffer), 0) << "the path text changed: " << buffer;
    return status;
}

TEST_F(FilesTest, MakeDirectoryChainCreatesWhatIsMissing)
{
    // Paths are relative to the test's folder; `existing` is made first,
    // `made` must exist afterwards, `absent` must not.
    static const struct {
        const char *path;
        // With 1 the last part is made as a directory; with 0 it is taken as a file name and not
        // made, unless a trailing separator ends the path, as in "S1\\S2/".
        int endIsSeparator;
        const char *existing;
        const char *made;
        const char *absent;
    } cases[] = {
        {"A\\B\\C", 1, "A", "A\\B|A\\B\\C", ""},
        {"P\\Q\\R", 1, "", "P|P\\Q|P\\Q\\R", ""},
        {"E\\F", 1, "E|E\\F", "E\\F", ""},
        {"N\\O\\name.dic", 0, "", "N|N\\O", "N\\O\\name.dic"},
        {"N2\\name.dic", 0, "N2", "N2", "N2\\name.dic"},
        {"M1/M2\\M3/M4", 1, "M1", "M1\\M2|M1\\M2\\M3|M1\\M2\\M3\\M4", ""},
        {"S1\\S2/", 0, "", "S1|S1\\S2", ""},
        {"T1\\T2\\", 1, "", "T1|T1\\T2", ""},
        {"D1\\\\D2", 1, "", "D1|D1\\D2", ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.path);
        // The parts marked existing are made with the plain call, so the chain has to skip them.
        for (const std::string &directory : SplitList(row.existing))
            ASSERT_TRUE(CreateDirectoryA(In(directory).c_str(), nullptr)) << directory;
        EXPECT_EQ(RunChain(In(row.path), row.endIsSeparator), Ok) << TheErrorReport.text;
        for (const std::string &directory : SplitList(row.made))
            EXPECT_TRUE(IsDirectory(In(directory))) << directory;
        for (const std::string &path : SplitList(row.absent))
            EXPECT_FALSE(Exists(In(path))) << path;
        // A second run finds the chain complete.
        EXPECT_EQ(RunChain(In(row.path), row.endIsSeparator), Ok) << TheErrorReport.text;
    }
}

TEST_F(FilesTest, MakeDirectoryChainOnAnExistingPathOnlyAsks)
{
    // The empty path, a drive root, and an existing folder with and without a trailing separator
    // all need no creation.
    static const char *const paths[] = {"", "C:\\", "C:\\files-test", "C:\\files-test\\"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        // Cleared for each path, so a report left by one path cannot hide the next.
        TheErrorReport = ErrorReport{};
        EXPECT_EQ(RunChain(path, 1), Ok);
        // Nothing failed, so nothing was reported: no creation was tried.
        EXPECT_EQ(TheErrorReport.code, 0) << TheErrorReport.text;
    }
}

TEST_F(FilesTest, MakeDirectoryChainOnAMissingDriveFailsAtTheDrive)
{
    // Q: does not exist in the prefix. Wine says 2 where Windows says 3, so
    // the text is taken from the code the system gave.
    Status status = RunChain("Q:\\X\\Y", 1);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_NE(TheErrorReport.code, 0);
    // The failure names only "Q:", the first part of the path, so nothing after it was tried.
    EXPECT_EQ(std::string(TheErrorReport.text), ExpectedText(TheErrorReport.code, "Create Directory", "Q:"));
}

TEST_F(FilesTest, MakeDirectoryChainStopsAtAFileInTheWay)
{
    PutFile(In("file"), "in the way");
    Status status = RunChain(In("file\\sub\\deeper"), 1);
    EXPECT_EQ(status, &TheErrorReport);
    EXPECT_NE(TheErrorReport.code, 0);
    // The failure names file\sub, the first part that could not be made under the file.
    EXPECT_EQ(std::string(TheErrorReport.text),
              ExpectedText(TheErrorReport.code, "Create Directory", In("file\\sub")));
    EXPECT_FALSE(Exists(In("file\\sub")));
    // The file in the way keeps its bytes.
    EXPECT_EQ(ReadWholeFile(In("file")), "in the way");
}

TEST_F(FilesTest, MakeDirectoryChainKeepsTheDirectoriesMadeBeforeAFailure)
{
    // A wildcard makes the second name one that no directory can have.
    Status status = RunChain(In("V\\bad*name\\X"), 1);
    EXPECT_EQ(status, &TheErrorReport);
    // V, made before the failing part, stays in place.
    EXPECT_TRUE(IsDirectory(In("V")));
    EXPECT_NE(TheErrorReport.code, 0);
    // The report names the part that failed, V\bad*name, and X after it is never tried.
    EXPECT_EQ(std::string(TheErrorReport.text),
              ExpectedText(TheErrorReport.code, "Create Directory", In("V\\bad*name")));
}

} // namespace
