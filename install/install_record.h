// The install record: the file install.log that a successful install leaves
// in the install directory, and from which the uninstaller learns what the
// installer wrote. Needs no system: the installer and the uninstaller both
// build it, and the host tests run it under the sanitizers.
//
// The file is text, every line ending in CR LF:
//
//     Quenlit install record 2          the first line, exactly
//     made:C:\Program Files\Orlenby     a directory the installer created
//     made:C:\Program Files\Orlenby\Quenlit
//     dir:C:\Program Files\Orlenby\Quenlit    the install directory
//     file:C:\Program Files\Orlenby\Quenlit\Italian.dic
//     key:HKLM\Software\Microsoft\...\OrlenbyQuenlit\DisplayName
//     end                               the last line, exactly
//
// The first line says the code page of the rest: "record 2" is UTF-8, what
// the programs write where the system honours their manifest; "record 1"
// is the system's legacy code page, what they wrote before and still write
// on a system that ignores the setting. A reader turns the text into its
// own code page before it reads the lines, which are the same in both.
//
// The file comes back as untrusted input: a reader honours a line only when
// its path is one that the installer itself would write for the install
// directory (a level of its directory chain, one of the product's files in
// it, one of the product's registry paths), so what a record can name is
// fixed by the program, never by the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/product.h"
#include "system/utf8_text.h"

inline constexpr char RecordHeader[] = "Quenlit install record 1";
inline constexpr char RecordUtf8Header[] = "Quenlit install record 2";
static_assert(sizeof RecordHeader == sizeof RecordUtf8Header, "one length for both headers");

// The header of the program's own code page.
inline const char *OwnRecordHeader()
{
    return TextIsUtf8 ? RecordUtf8Header : RecordHeader;
}
inline constexpr char RecordEnd[] = "end";
inline constexpr char RecordFileName[] = "install.log";
// The kinds of entry line and their prefixes.
enum RecordLineKind { RecordKeyLine, RecordDirLine, RecordMadeLine, RecordFileLine, RecordLineKinds };
inline constexpr char RecordPrefixes[RecordLineKinds][6] = {"key:", "dir:", "made:", "file:"};

// A product file (RecordFiles, and the record itself) on its way in is
// written under its name with the extension TemporaryExtension; the earlier
// file it replaces waits under its name with KeptExtension until the
// install commits. Both stand in the install directory, their names fixed
// by the program, so that the cleanup after a killed run acts only on
// names of its own, never on a path read from a file. They are as long as
// the real name, so that every directory that holds the files holds them.
inline constexpr char TemporaryExtension[] = "nw~";
inline constexpr char KeptExtension[] = "ol~";

// Bounds of a record: the whole file, and one line without its CR LF (517
// characters, each up to three bytes in UTF-8).
constexpr size_t RecordSizeLimit = 65536;
constexpr size_t RecordLineLimit = 3 * 517;
// "C:\a\b\..." of at most 259 characters has at most 129 levels.
constexpr int MaxDirectoryLevels = 130;

// The product's files and registry paths a record may name, in the order
// the uninstaller removes them. Bit i of InstallRecord::files is file i.
enum RecordFile { DictionaryFile, UninstallerFile, RecordFileCount };
extern const char *const RecordFiles[RecordFileCount];
// The registry paths, by index: the uninstall key and its values
// (Product::UninstallValues) come first, the product key's default value
// last.
constexpr int RecordUninstallKeys = 1 + Product::UninstallValueCount;
constexpr int RecordProductKey = RecordUninstallKeys;
constexpr int RecordKeyCount = RecordProductKey + 1;

enum RecordProblem {
    RecordValid,
    RecordTooLarge,       // more than RecordSizeLimit bytes
    RecordNotOurs,        // the first line is not RecordHeader
    RecordLineTooLong,    // more than RecordLineLimit characters
    RecordBadLineEnd,     // a line without CR LF, or a lone CR or LF
    RecordNul,            // a NUL byte
    RecordUnknownLine,    // no known prefix
    RecordPathOutside,    // a path the installer would not have written
    RecordForeignKey,     // a registry path that is not the product's
    RecordOtherDirectory, // a dir: line naming another directory
    RecordNoDirectory,    // no dir: line
    RecordIncomplete,     // no end line
    RecordAfterEnd,       // lines after the end line
    RecordBadDirectory,   // the install directory itself is not a clean path
    RecordBadText,        // a character that is not one of the program's code page
};

// What a valid record names, as choices among the fixed candidates.
struct InstallRecord {
    uint32_t files;                  // bit i: RecordFiles[i]
    uint32_t keys;                   // bit i: registry path i (above)
    bool made[MaxDirectoryLevels];   // level i of the install directory
    int levels;                      // the install directory's level count
    int problemLine;                 // 1-based line of the problem, 0 when none
};

// Text `index` of `count` texts that follow each other, each ended by its
// NUL, with one more after them for any index out of range.
const char *PackedText(const char *texts, int index, int count);

// A short English text for a problem ("" for RecordValid).
const char *RecordProblemText(RecordProblem problem);

// `length` characters of `text` as a path with backslashes only, separators
// not doubled and no trailing separator (a drive root keeps its own). False
// when the result does not fit PathTextSize or the text holds a NUL.
bool NormalizePath(const char *text, size_t length, char *path);

// An install directory of more characters than this does not fit: the
// uninstall command ("D\Uninstall.exe" "D\install.log", 2n + 31
// characters) must fit its 520-byte value, and every path of the record
// (D\Uninstall.exe the longest) its PathTextSize.
constexpr size_t MaxDirectoryLength = 244;

// What is wrong with an install directory, in the order the rule finds it.
enum DirectoryProblem : unsigned char {
    DirectoryClean,
    DirectoryNotFull,    // no drive letter, colon and backslash at its start
    DirectoryDevicePath, // \\?\ or \\.\ before it
    DirectoryNetwork,    // \\server\share...
    DirectoryDriveRoot,  // "X:\" itself
    DirectoryBadName,    // a level that is no plain folder name
    DirectoryTooLong,    // more than MaxDirectoryLength characters
};

// The one rule for an install directory, which the installer applies at
// the door and the uninstaller to the folder it runs from: a normalized
// "X:\name\name..." of at most MaxDirectoryLength characters, each name
// free of control and reserved characters (a colon beyond the drive, a
// wildcard), of trailing dots and spaces, and no device name (CON, NUL,
// COM1, LPT1, CONIN$ and so on). `asTyped` lets a level be "." or "..",
// which the system has yet to resolve; the length is then not checked.
// *badName is where the first bad level starts (on DirectoryBadName).
DirectoryProblem CheckDirectory(const char *path, bool asTyped, size_t *badName);

// CheckDirectory of a resolved directory is DirectoryClean.
bool IsCleanDirectory(const char *path);

// The levels of a clean directory: level i is the text up to ends[i]
// (C:\A, then C:\A\B, ...); the drive root is never a level. The count.
int DirectoryLevels(const char *directory, size_t ends[MaxDirectoryLevels]);

// ASCII letter case aside.
bool SamePathText(const char *left, const char *right);

// True when the text starts with a header line (either header, CR LF): a
// file written by the installer, whether or not the rest of it is whole.
bool IsRecordOfOurs(const char *text, size_t size);

// True when the text starts with RecordUtf8Header and its CR LF.
bool IsUtf8Record(const char *text, size_t size);

// Reads `size` bytes of a record for the clean install directory
// `directory` (normalized), its text in the program's own code page
// (TextToOwnCodePage when the header names another). On RecordValid *record says what it names; on a
// problem it names nothing and problemLine says where.
RecordProblem ParseInstallRecord(const char *directory, const char *text, size_t size, InstallRecord *record);

// The index of the product's registry path of `length` characters (above),
// letter case aside; -1 for any other path.
int RecordKeyIndex(const char *path, size_t length);

// `path` (a product file's, its name ending in a three-letter extension)
// with that extension replaced by `extension`, into `side`.
void SideFileName(const char *path, const char *extension, char *side);

// The install directory named by a normalized path to a record: the path's
// folder when the path ends in "\install.log" (letter case aside) and the
// folder is clean. False otherwise.
bool RecordDirectory(const char *recordPath, char *directory);
