/*
 * Helpers for the end-to-end installer tests under Wine. They find the installer builds and the
 * payload archive, read entries straight out of that zip archive, read and prepare the registry
 * and files an install touches, drive the installer page by page, and check the outcome with
 * GoogleTest. Failures are reported as non-fatal, so most helpers return false, null, 99 or
 * Unknown and leave it to the test whether to stop. ExpectedValues tags each registry value with
 * an action number, and ExpectActionsBefore uses those numbers, with actions 1 to 4 for the
 * directory, the two files and the uninstall key, to check a partial install after one action
 * failed.
 */
#include "tests/e2e/install_flow.h"

#include "tests/system_text.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <zlib.h>

#include "resources/resource_ids.h"
#include "install/install_record.h"
#include "base/product.h"

// Shared by NextPage: it polls every PollIntervalMs and gives up, killing the installer, once
// WaitTimeoutMs has passed.
static constexpr DWORD WaitTimeoutMs = 10000;
static constexpr DWORD PollIntervalMs = 20;

// ADD_FAILURE does not end the test, so every caller of Fail must still return its own failure
// value.
static void Fail(const std::string &message)
{
    // The driver's reporter is not exported; GoogleTest is what every user
    // of these helpers hands it anyway.
    ADD_FAILURE() << message;
}

// ---- The programs and the payload

// A Linux path as Wine sees it: the Linux root is drive Z:.
static std::string WinePath(const char *unixPath)
{
    // Example: "/tmp/a/b" becomes "Z:\tmp\a\b".
    std::string path = std::string("Z:") + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string FlowInstallerPath()
{
    return WinePath(INSTALLER_FLOW_UNIX_PATH);
}

std::string FaultInstallerPath()
{
    return WinePath(INSTALLER_FAULTS_UNIX_PATH);
}

std::string PackagePath()
{
    return WinePath(PACKAGE_ZIP_UNIX_PATH);
}

// ---- What an install writes

std::string DefaultInstallDirectory()
{
    char folder[MAX_PATH] = "";
    // On failure the buffer stays empty, so the result is the product suffix alone after a failure
    // has already been reported.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        Fail("the shell names no program-files folder");
    return std::string(folder) + Product::DirectorySuffix;
}

std::string UninstallCommand(const std::string &directory)
{
    // Both paths are quoted so that a directory with spaces stays one argument. Example: directory
    // C:\P gives "C:\P\Uninstall.exe" "C:\P\install.log".
    return "\"" + directory + "\\Uninstall.exe\" \"" + directory + "\\install.log\"";
}

std::string LocalDate(int minutesAgo)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks = {{now.dwLowDateTime, now.dwHighDateTime}};
    // A FILETIME counts 100-nanosecond ticks, 10,000,000 per second. For example, 10 minutes takes
    // 6,000,000,000 ticks off the current time.
    ticks.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60 * 10000000;
    FILETIME then = {ticks.LowPart, ticks.HighPart};
    FILETIME local;
    SYSTEMTIME date;
    FileTimeToLocalFileTime(&then, &local);
    FileTimeToSystemTime(&local, &date);
    char text[16];
    // Gives YYYYMMDD in local time, which is the day the install would store; the 16-byte buffer
    // fits the 8 digits.
    snprintf(text, sizeof text, "%04u%02u%02u", date.wYear, date.wMonth, date.wDay);
    return text;
}

DWORD InstalledKiB()
{
    size_t bytes = 0;
    // An entry the archive cannot supply adds nothing here, and ReadPackageEntry has already
    // reported it.
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry}) {
        PackageEntry entry;
        if (ReadPackageEntry(name, &entry))
            bytes += entry.data.size();
    }
    // Rounds up to whole KiB. For example, 2,100 bytes gives (2100 + 1023) / 1024 = 3.
    return static_cast<DWORD>((bytes + 1023) / 1024);
}

std::vector<ExpectedValue> ExpectedValues(const std::string &directory)
{
    using namespace Product;
    // The first number of each row is the action that writes the value. ExpectActionsBefore
    // compares it with the failed action to decide whether the value must be present or absent.
    return {
        {5, DisplayNamePath, DisplayName},
        {6, UninstallStringPath, UninstallCommand(directory)},
        {7, ContactPath, Contact},
        {8, PublisherPath, Publisher},
        {9, HelpLinkPath, HelpLink},
        {10, URLInfoAboutPath, URLInfoAbout},
        {11, DisplayVersionPath, PRODUCT_VERSION_TEXT},
        {12, InstallLocationPath, directory},
        {13, DisplayIconPath, directory + "\\Uninstall.exe,0"},
        {14, QuietUninstallStringPath, UninstallCommand(directory) + " /S"},
        {15, InstallDatePath, LocalDate(0)},
        {16, EstimatedSizePath, "", REG_DWORD, InstalledKiB()},
        {17, NoModifyPath, "", REG_DWORD, 1},
        {18, NoRepairPath, "", REG_DWORD, 1},
        {19, ProductKey, directory},
    };
}

void ExpectValue(const ExpectedValue &expected)
{
    if (expected.type == REG_DWORD) {
        RegistryValue value = ReadRegistryPath(expected.path);
        EXPECT_EQ(value.result, ERROR_SUCCESS) << expected.path;
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD)) << expected.path;
        // Compares the raw 4 stored bytes with the 4 bytes of expected.number as they lie in
        // memory.
        EXPECT_EQ(value.bytes, std::string(reinterpret_cast<const char *>(&expected.number), 4)) << expected.path;
        return;
    }
    // An install that began before midnight may store the day before.
    if (expected.path == Product::InstallDatePath && ReadRegistryPath(expected.path).bytes == LocalDate(10) + '\0') {
        // This branch is taken only when the stored date equals the date of ten minutes ago. If
        // that date is today, the check is the same as the ordinary one below.
        ExpectStringValue(expected.path, LocalDate(10));
        return;
    }
    ExpectStringValue(expected.path, expected.text);
}

// ---- The payload archive

static uint32_t Read16(const std::string &bytes, size_t at)
{
    // Little-endian, as zip fields are stored. The uint8_t casts keep sign extension of char out
    // of the result.
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

static uint32_t Read32(const std::string &bytes, size_t at)
{
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

static bool Inflate(const std::string &compressed, size_t size, std::string *data)
{
    z_stream stream = {};
    // A window-bits value of -15 makes zlib read raw deflate data with no zlib header, which is
    // how zip stores method 8.
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    data->assign(size, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(&(*data)[0]);
    stream.avail_out = static_cast<uInt>(size);
    int code = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // Succeeds only when the stream ends exactly as the output buffer is filled, so data whose
    // inflated size differs from `size` is rejected.
    return code == Z_STREAM_END && stream.avail_out == 0;
}

bool ReadPackageEntry(const char *name, PackageEntry *entry)
{
    std::string zip;
    if (!ReadWholeFile(PackagePath(), &zip))
        return false;
    // The end record: the last signature PK\5\6 with room for its 22 bytes.
    size_t end = zip.size() >= 22 ? zip.rfind(std::string("PK\x05\x06", 4), zip.size() - 22) : std::string::npos;
    if (end == std::string::npos) {
        Fail("the payload archive has no end record");
        return false;
    }
    // In the end record, offset 10 holds the total entry count and offset 16 holds the start of
    // the central directory.
    uint32_t count = Read16(zip, end + 10);
    size_t at = Read32(zip, end + 16);
    // Each central directory header is 46 fixed bytes followed by the name, extra field and
    // comment. The bound check stops the walk when the archive is cut short.
    for (uint32_t i = 0; i < count && at + 46 <= zip.size(); ++i) {
        uint32_t method = Read16(zip, at + 10);
        uint32_t compressedSize = Read32(zip, at + 20);
        uint32_t size = Read32(zip, at + 24);
        uint32_t nameLength = Read16(zip, at + 28);
        uint32_t extraLength = Read16(zip, at + 30);
        uint32_t commentLength = Read16(zip, at + 32);
        uint32_t local = Read32(zip, at + 42);
        // The length test is also needed: compare alone would accept a stored name longer than
        // `name` only if the lengths matched, so both must agree for an exact match.
        if (zip.compare(at + 46, nameLength, name) == 0 && strlen(name) == nameLength) {
            entry->dosTime = static_cast<WORD>(Read16(zip, at + 12));
            entry->dosDate = static_cast<WORD>(Read16(zip, at + 14));
            // The local header has its own name and extra lengths at offsets 26 and 28, which can
            // differ from the central ones, so they are read from there to find the data after its
            // 30 fixed bytes.
            size_t data = local + 30 + Read16(zip, local + 26) + Read16(zip, local + 28);
            std::string stored = zip.substr(data, compressedSize);
            // Method 0 is stored as is; method 8 is deflate. Any other method, or a failed
            // inflate, is reported.
            if (method == 0) {
                entry->data = stored;
                return true;
            }
            if (method == 8 && Inflate(stored, size, &entry->data))
                return true;
            Fail(std::string("cannot read the archive entry ") + name);
            return false;
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    Fail(std::string("the payload archive has no entry ") + name);
    return false;
}

// ---- The registry of the prefix

static constexpr char MachineRoot[] = "HKLM\\";

// Splits HKLM\key\value at the last backslash.
static bool SplitPath(const std::string &path, std::string *key, std::string *value)
{
    size_t last = path.rfind('\\');
    if (path.compare(0, strlen(MachineRoot), MachineRoot) != 0 || last < strlen(MachineRoot)) {
        Fail("not a registry path under HKLM: " + path);
        return false;
    }
    *key = path.substr(strlen(MachineRoot), last - strlen(MachineRoot));
    *value = path.substr(last + 1);
    return true;
}

RegistryValue ReadRegistryPath(const std::string &path)
{
    // A bad path leaves ERROR_INVALID_PARAMETER. Otherwise result holds the registry call's own
    // code, for example ERROR_FILE_NOT_FOUND for a missing key or value.
    RegistryValue value = {ERROR_INVALID_PARAMETER, REG_NONE, ""};
    std::string keyPath, name;
    if (!SplitPath(path, &keyPath, &name))
        return value;
    HKEY key;
    value.result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key);
    if (value.result != ERROR_SUCCESS)
        return value;
    // A value larger than 2048 bytes makes RegQueryValueExA fail with ERROR_MORE_DATA, and bytes
    // stays empty. Stored bytes include any terminator the writer stored.
    BYTE data[2048];
    DWORD size = sizeof data;
    value.result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, data, &size);
    if (value.result == ERROR_SUCCESS)
        value.bytes.assign(reinterpret_cast<char *>(data), size);
    RegCloseKey(key);
    return value;
}

bool RegistryKeyExists(const std::string &path)
{
    std::string keyPath, name;
    if (!SplitPath(path, &keyPath, &name))
        return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Only the key part of ProductKey is used. The bytes go into the key's default value exactly as
// given, so the caller decides whether a terminator is included.
bool SetProductDirectory(const char *bytes, DWORD size)
{
    std::string keyPath, name;
    if (!SplitPath(Product::ProductKey, &keyPath, &name))
        return false;
    HKEY key;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(bytes), size);
        RegCloseKey(key);
    }
    if (result != ERROR_SUCCESS)
        Fail("cannot store the product key's value: error " + std::to_string(result));
    return result == ERROR_SUCCESS;
}

bool RemakeKey(const char *keyPath, bool isVolatile)
{
    // A missing key counts as deleted, so the function can run against a clean prefix. Any other
    // failure stops it before it creates the key.
    LONG deleted = RegDeleteTreeA(HKEY_LOCAL_MACHINE, keyPath);
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
        Fail(std::string("cannot delete HKLM\\") + keyPath + ": error " + std::to_string(deleted));
        return false;
    }
    HKEY key;
    // A volatile key is not written to disk and vanishes when the registry is unloaded.
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr,
                                  isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        Fail(std::string("cannot create HKLM\\") + keyPath + ": error " + std::to_string(result));
        return false;
    }
    RegCloseKey(key);
    return true;
}

// ---- Files of the prefix

bool ReadWholeFile(const std::string &path, std::string *content)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot open " + path + ": error " + std::to_string(GetLastError()));
        return false;
    }
    content->clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // The loop ends at end of file, where ReadFile succeeds with got 0, or on a read error, which
    // leaves ok false.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        content->append(buffer, got);
    CloseHandle(file);
    if (!ok)
        Fail("cannot read " + path);
    return ok;
}

bool ReadLastWriteTime(const std::string &path, FILETIME *time)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot open " + path + ": error " + std::to_string(GetLastError()));
        return false;
    }
    // Only the last-write time is asked for; the creation and access times are passed as null.
    bool ok = GetFileTime(file, nullptr, nullptr, time) != 0;
    CloseHandle(file);
    return ok;
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirectories(const std::string &path)
{
    // The search starts at index 3 to skip a drive root such as "C:\". Failed intermediate
    // creates, for example of folders that already exist, are ignored; only the final attribute
    // check decides the result.
    for (size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Fail("cannot make the directory " + path);
        return false;
    }
    return true;
}

// ---- Error texts

std::string ErrorText(DWORD code, const char *call, const std::string &detail)
{
    return FailureText(static_cast<int32_t>(code), call, detail.c_str());
}

// ---- Walking the flow

// The page up now: the error page when there is one, else the main
// window's page.
static HWND ShownPage(const Installer &installer)
{
    HWND error = FindErrorPage(installer);
    return error ? error : FindCurrentPage(installer);
}

PageKind NextPage(Installer *installer, HWND old, HWND *page)
{
    *page = nullptr;
    // The old page must be gone first, or the poll below could identify it as the next page.
    if (old && !WaitUntilGone(installer, old, "the page"))
        return PageKind::Unknown;
    DWORD start = GetTickCount();
    for (;;) {
        HWND shown = ShownPage(*installer);
        PageKind kind = shown ? IdentifyPage(shown) : PageKind::Unknown;
        if (kind != PageKind::Unknown) {
            *page = WaitForPage(installer, kind);
            return *page ? kind : PageKind::Unknown;
        }
        if (!IsRunning(*installer)) {
            Fail("the installer ended while the next page was awaited");
            return PageKind::Unknown;
        }
        // Unsigned DWORD subtraction stays correct across a wrap of the tick count.
        if (GetTickCount() - start >= WaitTimeoutMs) {
            Fail("timed out waiting for the next page; the installer's windows:\n" + DescribeWindows(*installer));
            KillInstaller(installer);
            return PageKind::Unknown;
        }
        Sleep(PollIntervalMs);
    }
}

HWND Go(Installer *installer, HWND page, int button, PageKind expected)
{
    // The kind is read before the click, while the page still exists, so the failure message can
    // name it.
    PageKind from = page ? IdentifyPage(page) : PageKind::Unknown;
    if (!page || !Click(installer, page, button))
        return nullptr;
    HWND next;
    PageKind kind = NextPage(installer, page, &next);
    if (kind != expected) {
        // An Unknown result has already been reported by NextPage. A wrong page is reported here
        // with the error page's text, if any, to show why the install went astray.
        if (kind != PageKind::Unknown)
            Fail(std::string("button ") + std::to_string(button) + " of the " + PageName(from) + " page led to the " +
                 PageName(kind) + " page instead of the " + PageName(expected) + " page; its error text: " +
                 (kind == PageKind::Error ? ReadItemText(next, IDC_ERROR_TEXT) : "(none)"));
        return nullptr;
    }
    return next;
}

HWND ReachFlowPage(Installer *installer, PageKind kind)
{
    HWND page;
    // Every walk starts from the installer's first page, so this must be called on a freshly
    // started installer.
    if (NextPage(installer, nullptr, &page) != PageKind::Welcome) {
        Fail("the installer did not start with the welcome page");
        return nullptr;
    }
    struct Step {
        PageKind from;
        int button;
        PageKind to;
    };
    static const Step steps[] = {
        {PageKind::Welcome, IDOK, PageKind::Licence},
        {PageKind::Licence, IDC_LICENCE_AGREE, PageKind::Directory},
        {PageKind::Directory, IDOK, PageKind::Ready},
    };
    // The walk stops on the page asked for before clicking it. Ready is reached after all three
    // steps, and any other kind is expected one OK click after Ready.
    for (const Step &step : steps) {
        if (kind == step.from)
            return page;
        page = Go(installer, page, step.button, step.to);
        if (!page)
            return nullptr;
    }
    if (kind == PageKind::Ready)
        return page;
    return Go(installer, page, IDOK, kind);
}

bool ClaimAsOurs(const std::string &directory)
{
    // The record is the header line, then dir: and file: lines for the two payload files, each
    // ending in CRLF, closed by an end line. It is written into the directory itself.
    std::string record = std::string(RecordHeader) + "\r\ndir:" + directory + "\r\n";
    for (const char *name : {Product::DictionaryEntry, Product::UninstallerEntry})
        record += "file:" + directory + "\\" + name + "\r\n";
    record += "end\r\n";
    return MakeDirectories(directory) && MakeFile((directory + "\\" + RecordFileName).c_str(), record.c_str());
}

bool TypeDirectory(HWND directoryPage, const std::string &text)
{
    HWND edit = GetDlgItem(directoryPage, IDC_DIRECTORY_EDIT);
    DWORD_PTR result = 0;
    // WM_SETTEXT is sent with a 2-second timeout so that a hung installer cannot block the test.
    // The text is then read back to confirm the edit accepted it.
    if (!edit ||
        !SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 2000, &result) ||
        ReadText(edit) != text) {
        Fail("cannot type the directory " + text);
        return false;
    }
    return true;
}

bool FinishAndExit(Installer *installer, HWND finishPage, DWORD *exitCode)
{
    *exitCode = 99;
    // The 99 is set before anything can fail, so callers see 99 whenever the click or the wait
    // gives up first.
    return finishPage && Click(installer, finishPage, IDOK) && WaitForExit(installer, exitCode);
}

// ---- Checks

static std::string Printable(const std::string &bytes)
{
    std::string text;
    for (char c : bytes)
        text += c == '\0' ? std::string("\\0") : std::string(1, c);
    return text;
}

void ExpectStringValue(const std::string &path, const std::string &text)
{
    RegistryValue value = ReadRegistryPath(path);
    EXPECT_EQ(value.result, ERROR_SUCCESS) << path;
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << path;
    // Registry strings are compared with their terminator, so a value stored without one fails
    // this check.
    EXPECT_EQ(Printable(value.bytes), Printable(text + '\0')) << path;
}

void ExpectNoValue(const std::string &path)
{
    RegistryValue value = ReadRegistryPath(path);
    // ERROR_FILE_NOT_FOUND is returned for a missing key as well as a missing value, so both count
    // as absent.
    EXPECT_EQ(value.result, ERROR_FILE_NOT_FOUND) << path << " holds " << Printable(value.bytes);
}

void ExpectFileFromPackage(const std::string &directory, const char *entryName)
{
    std::string path = directory + "\\" + entryName;
    SCOPED_TRACE(path);
    PackageEntry entry;
    ASSERT_TRUE(ReadPackageEntry(entryName, &entry));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, &content));
    EXPECT_EQ(content.size(), entry.data.size());
    EXPECT_TRUE(content == entry.data) << "the file's bytes differ from the archive entry's";

    FILETIME expected, written;
    // The file's last-write time must equal the archive entry's DOS date and time after
    // DosDateTimeToFileTime converts them.
    ASSERT_TRUE(DosDateTimeToFileTime(entry.dosDate, entry.dosTime, &expected));
    ASSERT_TRUE(ReadLastWriteTime(path, &written));
    EXPECT_EQ(written.dwHighDateTime, expected.dwHighDateTime);
    EXPECT_EQ(written.dwLowDateTime, expected.dwLowDateTime);
}

void ExpectInstalled(const std::string &directory)
{
    SCOPED_TRACE("installed into " + directory);
    DWORD attributes = GetFileAttributesA(directory.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    ExpectFileFromPackage(directory, Product::DictionaryEntry);
    ExpectFileFromPackage(directory, Product::UninstallerEntry);
    EXPECT_TRUE(RegistryKeyExists(Product::UninstallKey));
    for (const ExpectedValue &value : ExpectedValues(directory))
        ExpectValue(value);
}

void ExpectActionsBefore(const std::string &directory, int failed)
{
    SCOPED_TRACE("action " + std::to_string(failed) + " failed");
    // The failed action itself is in neither set and goes unchecked. For example, with failed 3
    // the directory and dictionary file must exist, while the uninstaller may or may not; the
    // uninstall key and every value must be absent.
    auto done = [failed](int action) { return action < failed; };
    auto notYet = [failed](int action) { return action > failed; };
    if (done(1)) {
        DWORD attributes = GetFileAttributesA(directory.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << directory;
    }
    static const char *const files[] = {Product::DictionaryEntry, Product::UninstallerEntry};
    for (int i = 0; i < 2; ++i) {
        int action = 2 + i;
        if (done(action))
            ExpectFileFromPackage(directory, files[i]);
        if (notYet(action))
            EXPECT_FALSE(Exists(directory + "\\" + files[i])) << files[i];
    }
    if (done(4))
        EXPECT_TRUE(RegistryKeyExists(Product::UninstallKey));
    if (notYet(4))
        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
    for (const ExpectedValue &value : ExpectedValues(directory)) {
        if (done(value.action))
            ExpectValue(value);
        if (notYet(value.action))
            ExpectNoValue(value.path);
    }
}

bool StartCommand(const std::string &line, PROCESS_INFORMATION *started)
{
    // CreateProcessA may write into its command buffer, so it gets a writable copy of the line.
    std::string command = line;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    *started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, started)) {
        ADD_FAILURE() << "cannot start " << line << ": error " << GetLastError();
        return false;
    }
    // Only the thread handle is closed here; the caller owns started->hProcess and must close it.
    CloseHandle(started->hThread);
    return true;
}

// Waits up to a minute for a started process and closes its handle; its
// exit code, or 99 (and *ended false) when it is still running.
static DWORD ExitCodeWithinAMinute(HANDLE process, bool *ended)
{
    DWORD exitCode = 99;
    *ended = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
    if (*ended)
        GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return exitCode;
}

// Runs a command line as a deployment tool does; its exit code.
DWORD RunCommand(const std::string &line)
{
    PROCESS_INFORMATION started;
    if (!StartCommand(line, &started))
        return 99;
    bool ended = false;
    return ExitCodeWithinAMinute(started.hProcess, &ended);
}

std::wstring Wide(const std::string &text)
{
    // The count includes the terminator, so the string is sized one less. Invalid UTF-8 makes the
    // count 0 and gives an empty string.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
    std::wstring wide(units > 0 ? units - 1 : 0, L'\0');
    if (units > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], units);
    return wide;
}

DWORD RunWide(const std::string &line, const wchar_t *environment)
{
    std::wstring command = Wide(line);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // An environment block that is passed must be UTF-16, as CREATE_UNICODE_ENVIRONMENT declares.
    // A null block lets the child inherit this process's environment.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE,
                        environment ? CREATE_UNICODE_ENVIRONMENT : 0, const_cast<wchar_t *>(environment), nullptr,
                        &startup, &started)) {
        ADD_FAILURE() << "cannot start " << line << ": error " << GetLastError();
        return 99;
    }
    CloseHandle(started.hThread);
    bool ended = false;
    DWORD exitCode = ExitCodeWithinAMinute(started.hProcess, &ended);
    if (!ended)
        ADD_FAILURE() << "still running after a minute: " << line;
    return exitCode;
}

std::string StoredText(const char *path)
{
    RegistryValue value = ReadRegistryPath(path);
    // c_str() cuts the stored bytes at their first NUL, so the stored terminator is dropped.
    return value.result == ERROR_SUCCESS ? value.bytes.c_str() : "(none)";
}

void RemoveByQuietCommand()
{
    // If no quiet command is stored, "(none)" is run as a command line, fails to start, and gives
    // 99.
    DWORD exitCode = RunCommand(StoredText(Product::QuietUninstallStringPath));
    EXPECT_EQ(exitCode, 0u) << SystemText(exitCode);
}
