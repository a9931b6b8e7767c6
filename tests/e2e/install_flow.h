// What the end-to-end tests of the whole install flow know besides the
// driver: where the installer and its payload are, how to walk the real
// flow's pages, and how to read what an install left in the Wine prefix
// (files, their times, registry values). The product's own texts, paths and
// values come from base/product.h, so they have one home.
//
// Failures of the helpers and of the checks (Expect...) are GoogleTest
// failures; the driver's own go through its reporter (SetFailureReporter).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/system_text.h"

// ---- The programs and the payload, as Wine paths (Z:\...)

// The installer with the whole flow.
std::string FlowInstallerPath();
// Its test copy with the fault seam (the INSTALLER_FAULT variable).
std::string FaultInstallerPath();
// The payload archive that the installer carries.
std::string PackagePath();

// ---- What an install writes

// The program-files folder as the shell names it, followed by the product's
// suffix.
std::string DefaultInstallDirectory();
// "D\Uninstall.exe" "D\install.log", each path in double quotes.
std::string UninstallCommand(const std::string &directory);

// One value the install sequence writes, as a registry path
// (HKLM\key\value; a trailing backslash names the default value).
struct ExpectedValue {
    int action; // its place in the install sequence, 5 to 19
    std::string path;
    std::string text; // of a REG_SZ
    DWORD type = REG_SZ;
    DWORD number = 0; // of a REG_DWORD
};
// The fifteen values of actions 5 to 19, in the order they are written.
std::vector<ExpectedValue> ExpectedValues(const std::string &directory);
// The value is there as expected (an install date of today, or of the day
// before when the install began before midnight).
void ExpectValue(const ExpectedValue &value);
// The local date of `minutesAgo` minutes ago, as YYYYMMDD.
std::string LocalDate(int minutesAgo);

// ---- The payload archive

struct PackageEntry {
    std::string data;
    WORD dosDate;
    WORD dosTime;
};
// An entry of the payload archive (stored or deflated), read through the
// archive's central directory.
bool ReadPackageEntry(const char *name, PackageEntry *entry);

// ---- The registry of the prefix (HKLM only)

struct RegistryValue {
    LONG result; // of opening the key, then of the query
    DWORD type;
    std::string bytes; // exactly the bytes stored, terminator included
};
// The value named by a registry path (HKLM\key\value).
RegistryValue ReadRegistryPath(const std::string &path);

// Starts a command line as a deployment tool does (its thread handle
// closed); false, with a test failure, when it cannot be started.
bool StartCommand(const std::string &line, PROCESS_INFORMATION *started);

// Runs a command line as a deployment tool does and waits up to a minute;
// its exit code (99 when it could not be started or did not end).
DWORD RunCommand(const std::string &line);

// A UTF-8 text as UTF-16 (empty when it is not well-formed UTF-8).
std::wstring Wide(const std::string &text);

// Runs a command line given in UTF-8 as a deployment tool does, through the
// wide call, with `environment` (a wide block) or this process's, and waits
// up to a minute; its exit code (99 when it could not be started or did not
// end).
DWORD RunWide(const std::string &line, const wchar_t *environment = nullptr);

// The string value at the registry path, or "(none)".
std::string StoredText(const char *path);

// Removes the listed install by its stored quiet command, which must end 0.
void RemoveByQuietCommand();
// Whether the key of a registry path (the text before its last backslash)
// exists.
bool RegistryKeyExists(const std::string &path);
// Stores `size` bytes as the product key's default value, of type REG_SZ.
bool SetProductDirectory(const char *bytes, DWORD size);
// Replaces the HKLM key `keyPath` (and everything below it) by an empty key,
// volatile or not. A volatile key cannot hold non-volatile subkeys.
bool RemakeKey(const char *keyPath, bool isVolatile);

// ---- Files of the prefix

bool ReadWholeFile(const std::string &path, std::string *content);
bool ReadLastWriteTime(const std::string &path, FILETIME *time);
bool Exists(const std::string &path);
// Makes every directory of `path`, the last one included.
bool MakeDirectories(const std::string &path);
// Writes a record of ours into `directory` that claims both product files,
// as an earlier install of ours leaves it: files of those names there are
// then ours to replace.
bool ClaimAsOurs(const std::string &directory);

// ---- Error texts, built from the system's own messages (SystemText and
// ---- FailureText come from tests/system_text.h)

// The system's text for `code` followed by "(call) (code) (detail)".
std::string ErrorText(DWORD code, const char *call, const std::string &detail);

// ---- Walking the flow

// Waits until `old` (when given) has gone and the next page, whichever it
// is, has come up and is set up; the page's window goes to *page. Unknown
// (after a reported failure) when no page comes.
PageKind NextPage(Installer *installer, HWND old, HWND *page);
// Clicks `button` of `page` and waits for the next page, which must be of
// kind `expected`; null (after a reported failure) otherwise.
HWND Go(Installer *installer, HWND page, int button, PageKind expected);
// From the first page of a first run (no previous install) to `kind`:
// welcome, licence (Agree), directory (Continue), ready (Continue), then
// whatever the install gives (error or finish). Returns the page's window.
HWND ReachFlowPage(Installer *installer, PageKind kind);
// Puts `text` into the directory page's edit box, as a user typing it.
bool TypeDirectory(HWND directoryPage, const std::string &text);
// Leaves the finish page with OK and waits for the exit code.
bool FinishAndExit(Installer *installer, HWND finishPage, DWORD *exitCode);

// ---- Checks (GoogleTest expectations)

// The value is a REG_SZ of exactly `text` and its terminator.
void ExpectStringValue(const std::string &path, const std::string &text);
void ExpectNoValue(const std::string &path);
// The file holds the archive entry's bytes and has its MS-DOS time (as UTC)
// as last-write time.
void ExpectFileFromPackage(const std::string &directory, const char *entryName);
// Everything a whole install into `directory` writes: the directory, both
// files, the uninstall key, its fourteen values and the product key's value.
void ExpectInstalled(const std::string &directory);
// What the actions before action `failed` (1 to 20) wrote is there; what
// the actions after it would write is not.
void ExpectActionsBefore(const std::string &directory, int failed);
