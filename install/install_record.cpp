/*
 * Parses and checks install records and supplies the path helpers the installer and uninstaller
 * share. ParseInstallRecord checks the directory and the size, then ParseLines checks the header
 * and the text and reads CR LF lines until the end marker. Each line is sorted by prefix in
 * ParseEntry, and its path or key is matched against the install directory's levels, RecordFiles
 * or the product's registry keys. Matches set bits in `files` and `keys` and flags in `made`.
 * NormalizePath, CheckDirectory and DirectoryLevels give the canonical path forms those matches
 * rely on.
 */
#include "install/install_record.h"

#include <cstring>
#ifndef _WIN32
#include <strings.h>
#endif

#include "base/product.h"

// The position of each entry here is its bit in InstallRecord::files, set by FindFile's index.
const char *const RecordFiles[RecordFileCount] = {Product::DictionaryEntry, Product::UninstallerEntry};
// Keys are set as 1u << index, and a shift of 32 or more on a 32-bit unsigned is undefined.
static_assert(RecordKeyCount <= 32, "a bit of InstallRecord::keys each");

// The texts one after another, each ended by its NUL, in the order of
// RecordProblem: the program then needs no pointer, and no relocation, for
// each of them.
static constexpr char ProblemTexts[] =
    "\0"                                                 // RecordValid
    "the file is too large\0"                            // RecordTooLarge
    "it was not written by the Quenlit installer\0"      // RecordNotOurs
    "a line is too long\0"                               // RecordLineTooLong
    "a line does not end in CR LF\0"                     // RecordBadLineEnd
    "it holds a NUL character\0"                         // RecordNul
    "a line is not an install entry\0"                   // RecordUnknownLine
    "it names a path the installer did not write\0"      // RecordPathOutside
    "it names a registry path that is not Quenlit's\0"   // RecordForeignKey
    "it names another install directory\0"               // RecordOtherDirectory
    "it names no install directory\0"                    // RecordNoDirectory
    "it is incomplete\0"                                 // RecordIncomplete
    "there are lines after its end\0"                    // RecordAfterEnd
    "the install directory is not a plain local path\0" // RecordBadDirectory
    "it holds a character this system cannot read\0"    // RecordBadText
    "it is not valid";                                   // any other value

// Skips `index` texts, each strlen + 1 bytes long. Index 2 passes "" and "the file is too large"
// and lands on "it was not written…".
const char *PackedText(const char *texts, int index, int count)
{
    // Any index outside [0, count) goes to the text just past the counted ones, the closing "it is
    // not valid".
    if (index < 0 || index >= count)
        index = count;
    for (; index > 0; --index)
        texts += strlen(texts) + 1;
    return texts;
}

const char *RecordProblemText(RecordProblem problem)
{
    // The count RecordBadText + 1 makes every problem after RecordBadText read as "it is not
    // valid".
    return PackedText(ProblemTexts, problem, RecordBadText + 1);
}

static char Lower(char character)
{
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

// The texts compared hold no NUL, and the program never leaves the C
// locale, in which these functions fold ASCII letters only.
static bool SameText(const char *left, size_t leftLength, const char *right, size_t rightLength)
{
#ifdef _WIN32
    return leftLength == rightLength && _strnicmp(left, right, leftLength) == 0;
#else
    return leftLength == rightLength && strncasecmp(left, right, leftLength) == 0;
#endif
}

bool SamePathText(const char *left, const char *right)
{
    // Case-insensitive over the whole texts, so "C:\A" and "c:\a" match but "C:\a" and "C:\ab" do
    // not.
    return SameText(left, strlen(left), right, strlen(right));
}

static bool IsSeparator(char character)
{
    return character == '\\' || character == '/';
}

bool NormalizePath(const char *text, size_t length, char *path)
{
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        char character = text[i];
        if (character == '\0')
            return false;
        if (IsSeparator(character)) {
            // A doubled separator is one, except the leading pair of a UNC
            // name, kept so that it stays recognisable (and refused).
            if (out > 1 && path[out - 1] == '\\')
                continue;
            character = '\\';
        }
        // The + 1 keeps room for the terminator written after the loop.
        if (out + 1 >= PathTextSize)
            return false;
        path[out++] = character;
    }
    // "C:\" keeps its separator: without it the text names a current directory.
    if (out > 3 && path[out - 1] == '\\')
        --out;
    path[out] = '\0';
    return true;
}

static bool IsDeviceName(const char *name, size_t length)
{
    // The base name counts: "NUL.txt" is the device NUL as well.
    size_t base = 0;
    // Only the part before the first dot is compared, so "con.tar.gz" has the base "con".
    while (base < length && name[base] != '.')
        ++base;
    // One after another, each ended by its NUL; an empty name ends them.
    static constexpr char devices[] = "CON\0PRN\0AUX\0NUL\0CONIN$\0CONOUT$\0CLOCK$\0";
    for (const char *device = devices; *device; device += strlen(device) + 1)
        if (SameText(name, base, device, strlen(device)))
            return true;
    // Past this point the name is COM or LPT plus one more character, or two bytes in UTF-8.
    if (base < 4 || !(SameText(name, 3, "COM", 3) || SameText(name, 3, "LPT", 3)))
        return false;
    // COM and LPT with a superscript digit are devices too: U+00B9, U+00B2
    // and U+00B3, one byte in code page 1252, two in UTF-8.
    const char *digit = name + 3;
    // In UTF-8 a superscript is the lead byte C2 and then B9, B2 or B3, so "LPT²" has base 5. The
    // check digit == name + 3 then keeps a plain ASCII digit from counting in that form.
    if (TextIsUtf8 && base == 5 && digit[0] == '\xC2')
        ++digit;
    else if (base != 4)
        return false;
    return (digit[0] >= '0' && digit[0] <= '9' && digit == name + 3) || digit[0] == '\xB9' || digit[0] == '\xB2' ||
           digit[0] == '\xB3';
}

// Out of line: GCC would expand it into its caller's loop.
static __attribute__((noinline)) bool IsCleanName(const char *name, size_t length, bool asTyped)
{
    // As typed, "." and ".." are allowed as names. The memcmp over `length` bytes accepts "." by
    // its first byte.
    if (asTyped && (length == 1 || length == 2) && memcmp(name, "..", length) == 0)
        return true;
    if (length == 0 || name[length - 1] == '.' || name[length - 1] == ' ' || !IsWholeText(name, length))
        return false; // "", ".", "..", names the system would trim, broken UTF-8
    for (size_t i = 0; i < length; ++i) {
        unsigned char character = static_cast<unsigned char>(name[i]);
        // Control characters and the characters Windows reserves in file names make the name
        // unfit.
        if (character < 32 || strchr("<>:\"/\\|?*", character))
            return false;
    }
    return !IsDeviceName(name, length);
}

DirectoryProblem CheckDirectory(const char *path, bool asTyped, size_t *badName)
{
    // "\\?\" and "\\.\" are device paths; any other leading pair is taken as a network name.
    if (path[0] == '\\' && path[1] == '\\')
        return (path[2] == '?' || path[2] == '.') && path[3] == '\\' ? DirectoryDevicePath : DirectoryNetwork;
    char drive = Lower(path[0]);
    if (drive < 'a' || drive > 'z' || path[1] != ':' || path[2] != '\\')
        return DirectoryNotFull;
    if (path[3] == '\0')
        return DirectoryDriveRoot;
    // Each name between separators is checked. An empty one, from a trailing or doubled separator,
    // fails IsCleanName because its length is 0.
    for (const char *name = path + 3;;) {
        size_t nameLength = strcspn(name, "\\");
        if (!IsCleanName(name, nameLength, asTyped)) {
            *badName = static_cast<size_t>(name - path);
            return DirectoryBadName;
        }
        if (name[nameLength] == '\0')
            break;
        name += nameLength + 1;
    }
    // The length limit holds only for stored paths. A typed path is checked before it is
    // normalised.
    return !asTyped && TextUnits(path, strlen(path)) > MaxDirectoryLength ? DirectoryTooLong : DirectoryClean;
}

bool IsCleanDirectory(const char *path)
{
    size_t badName;
    return CheckDirectory(path, false, &badName) == DirectoryClean;
}

int DirectoryLevels(const char *directory, size_t ends[MaxDirectoryLevels])
{
    int count = 0;
    size_t length = strlen(directory);
    // Starting at 4 leaves out the drive root. "C:\a\bc" gives ends 4 and 7, the levels "C:\a" and
    // "C:\a\bc". Levels past MaxDirectoryLevels are not listed.
    for (size_t i = 4; i <= length && count < MaxDirectoryLevels; ++i)
        if (i == length || directory[i] == '\\')
            ends[count++] = i;
    return count;
}

static bool StartsWithHeader(const char *text, size_t size, const char *header)
{
    size_t length = sizeof RecordHeader - 1;
    // The header must be followed at once by CR LF. The size test keeps both reads within the
    // buffer.
    return size >= length + 2 && memcmp(text, header, length) == 0 && text[length] == '\r' &&
           text[length + 1] == '\n';
}

bool IsRecordOfOurs(const char *text, size_t size)
{
    return StartsWithHeader(text, size, RecordHeader) || StartsWithHeader(text, size, RecordUtf8Header);
}

bool IsUtf8Record(const char *text, size_t size)
{
    return StartsWithHeader(text, size, RecordUtf8Header);
}

namespace {

// A view into the record buffer, not NUL-terminated.
struct Line {
    const char *text;
    size_t length;
};

// The next line of the record and its problem, if any; *position moves past
// its CR LF.
RecordProblem NextLine(const char *text, size_t size, size_t *position, Line *line)
{
    size_t start = *position;
    size_t i = start;
    while (i < size && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '\0')
            return RecordNul;
        if (i - start >= RecordLineLimit)
            return RecordLineTooLong;
        ++i;
    }
    if (i + 1 >= size || text[i] != '\r' || text[i + 1] != '\n')
        return RecordBadLineEnd;
    line->text = text + start;
    line->length = i - start;
    *position = i + 2;
    return RecordValid;
}

bool HasPrefix(const Line &line, const char *prefix, Line *rest)
{
    size_t length = strlen(prefix);
    if (line.length < length || memcmp(line.text, prefix, length) != 0)
        return false;
    rest->text = line.text + length;
    rest->length = line.length - length;
    return true;
}

// The index of the candidate the path names, or -1.
int FindLevel(const char *directory, const size_t *ends, int levels, const char *path)
{
    size_t length = strlen(path);
    for (int i = 0; i < levels; ++i)
        if (SameText(directory, ends[i], path, length))
            return i;
    return -1;
}

int FindFile(const char *directory, const char *path)
{
    size_t directoryLength = strlen(directory);
    size_t length = strlen(path);
    // The path must be the directory, one separator and a bare name. Comparing the name whole
    // refuses any subfolder.
    if (length <= directoryLength || path[directoryLength] != '\\' ||
        !SameText(directory, directoryLength, path, directoryLength))
        return -1;
    const char *name = path + directoryLength + 1;
    for (int i = 0; i < RecordFileCount; ++i)
        if (SamePathText(name, RecordFiles[i]))
            return i;
    return -1;
}

// The uninstall key is Product::UninstallKey, each of its values that path
// followed by the value's name.
int FindKey(const Line &path)
{
    if (SameText(path.text, path.length, Product::ProductKey, sizeof Product::ProductKey - 1))
        return RecordProductKey;
    constexpr size_t keyLength = sizeof Product::UninstallKey - 1;
    if (path.length < keyLength || !SameText(path.text, keyLength, Product::UninstallKey, keyLength))
        return -1;
    const char *rest = path.text + keyLength;
    size_t restLength = path.length - keyLength;
    if (restLength == 0)
        return 0;
    for (int i = 0; i < Product::UninstallValueCount; ++i) {
        const char *name = Product::UninstallValues[i].name;
        if (SameText(rest, restLength, name, strlen(name)))
            return 1 + i;
    }
    return -1;
}

RecordProblem ParseEntry(const char *directory, const size_t *ends, const Line &line, InstallRecord *record,
                         bool *sawDirectory)
{
    Line rest;
    int kind = RecordKeyLine;
    // Prefixes are tried in RecordPrefixes order from RecordKeyLine, and the first match decides
    // the kind.
    while (kind < RecordLineKinds && !HasPrefix(line, RecordPrefixes[kind], &rest))
        ++kind;
    if (kind == RecordLineKinds)
        return RecordUnknownLine;
    if (kind == RecordKeyLine) {
        int key = FindKey(rest);
        if (key < 0)
            return RecordForeignKey;
        // A key named twice only sets its bit again.
        record->keys |= 1u << key;
        return RecordValid;
    }
    // Key lines are compared as written; every other kind is normalised first, so "C:/q//x"
    // matches "C:\q\x".
    char path[PathTextSize];
    if (!NormalizePath(rest.text, rest.length, path))
        return RecordPathOutside;
    if (kind == RecordDirLine) {
        if (!SamePathText(path, directory))
            return RecordOtherDirectory;
        *sawDirectory = true;
    } else if (kind == RecordMadeLine) {
        int level = FindLevel(directory, ends, record->levels, path);
        if (level < 0)
            return RecordPathOutside;
        record->made[level] = true;
    } else {
        int file = FindFile(directory, path);
        if (file < 0)
            return RecordPathOutside;
        record->files |= 1u << file;
    }
    return RecordValid;
}

RecordProblem ParseLines(const char *directory, const char *text, size_t size, InstallRecord *record)
{
    size_t ends[MaxDirectoryLevels];
    record->levels = DirectoryLevels(directory, ends);
    // The first line is the header, exactly: whatever else stands there,
    // even a line too long or badly ended, makes the file not ours.
    record->problemLine = 1;
    if (!IsRecordOfOurs(text, size))
        return RecordNotOurs;
    if (!IsWholeText(text, size))
        return RecordBadText;
    // The scan starts right after the header's CR LF.
    size_t position = sizeof RecordHeader - 1 + 2; // past the header's CR LF
    bool sawDirectory = false;
    for (int number = 2;; ++number) {
        record->problemLine = number;
        // Running out of text at the start of a line, before the end marker, means the record was
        // cut.
        if (position == size)
            return RecordIncomplete;
        Line line;
        RecordProblem problem = NextLine(text, size, &position, &line);
        if (problem != RecordValid)
            return problem;
        if (line.length == sizeof RecordEnd - 1 && memcmp(line.text, RecordEnd, line.length) == 0) {
            if (position != size) {
                // The problem points at the first line after the marker, not at the marker itself.
                record->problemLine = number + 1;
                return RecordAfterEnd;
            }
            if (!sawDirectory)
                return RecordNoDirectory;
            return RecordValid;
        }
        problem = ParseEntry(directory, ends, line, record, &sawDirectory);
        if (problem != RecordValid)
            return problem;
    }
}

} // namespace

// Errors found before the lines are read (a bad directory or a file too large) leave problemLine
// at 0.
RecordProblem ParseInstallRecord(const char *directory, const char *text, size_t size, InstallRecord *record)
{
    memset(record, 0, sizeof *record);
    RecordProblem problem;
    if (!IsCleanDirectory(directory))
        problem = RecordBadDirectory;
    else if (size > RecordSizeLimit)
        problem = RecordTooLarge;
    else
        problem = ParseLines(directory, text, size, record);
    if (problem != RecordValid) {
        int line = record->problemLine;
        // A partly parsed record is wiped so that callers never act on half of it; only the
        // failing line number is kept.
        memset(record, 0, sizeof *record);
        record->problemLine = line;
    } else {
        record->problemLine = 0;
    }
    return problem;
}

int RecordKeyIndex(const char *path, size_t length)
{
    // Uses the same matching as key lines, so the uninstaller can map a journalled key path to its
    // bit.
    return FindKey(Line{path, length});
}

// `directory` needs room for as many bytes as `recordPath` holds. Only a final name of
// RecordFileName, in any case, under a clean directory is accepted.
bool RecordDirectory(const char *recordPath, char *directory)
{
    const char *separator = strrchr(recordPath, '\\');
    if (!separator || !SamePathText(separator + 1, RecordFileName))
        return false;
    size_t length = static_cast<size_t>(separator - recordPath);
    memcpy(directory, recordPath, length);
    directory[length] = '\0';
    return IsCleanDirectory(directory);
}

void SideFileName(const char *path, const char *extension, char *side)
{
    size_t length = strlen(path);
    memcpy(side, path, length + 1);
    // The last three characters are replaced by the extension's first three, so the side name is
    // as long as the real one; NameRealFile in install_log.cpp relies on that. Paths shorter than
    // three characters are copied unchanged.
    if (length >= 3)
        memcpy(side + length - 3, extension, 3);
}
