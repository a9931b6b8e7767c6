/*
 * Writes the journal's lines and reads a journal file back. FormatJournalStart and
 * FormatJournalLine build lines ending in CR LF and a NUL. ParseJournal reads through ReadLines,
 * which splits the text with NextLine, checks the header and dir: lines, and gives every later
 * line to ReadEntry (ReadValue for value: lines). Each path is honoured only against the install
 * directory or the product's fixed registry paths. ReadLines runs twice: first with no taker, only
 * to check, then to hand the entries on.
 */
#include "install/journal_file.h"

#include <cstring>

#include "base/product.h"

// The texts one after another, each ended by its NUL, in the order of
// JournalProblem.
static constexpr char ProblemTexts[] =
    "\0"                                                   // JournalValid
    "the file is too large\0"                              // JournalTooLarge
    "it was not written by the Quenlit installer\0"        // JournalNotOurs
    "a line is too long, holds a NUL or lacks its CR LF\0" // JournalBadLine
    "a line is not a journal entry\0"                      // JournalUnknownLine
    "it names no plain local install directory\0"          // JournalBadDirectory
    "it names a path the installer does not change\0"      // JournalPathOutside
    "it names a registry path that is not Quenlit's\0"     // JournalForeignKey
    "a value's earlier data is not well formed\0"          // JournalBadValue
    "there is not enough memory to read it\0"              // JournalNoMemory
    "it holds a character this system cannot read\0"      // JournalBadText
    "it is not valid";                                     // any other value

const char *JournalProblemText(JournalProblem problem)
{
    // PackedText gives the trailing text to any value past JournalBadText.
    return PackedText(ProblemTexts, problem, JournalBadText + 1);
}

static bool IsHeader(const char *text, size_t length, const char *header)
{
    return length == sizeof JournalHeader - 1 && memcmp(text, header, length) == 0;
}

bool IsUtf8Journal(const char *text, size_t size)
{
    // sizeof counts the NUL, so sizeof + 1 is the header's length plus the two bytes of its CR LF.
    return size >= sizeof JournalHeader + 1 && IsHeader(text, sizeof JournalHeader - 1, JournalUtf8Header) &&
           memcmp(text + sizeof JournalHeader - 1, "\r\n", 2) == 0;
}

// The prefix of each kind of entry line; a file has two, by its type.
static constexpr char DirPrefix[] = "dir:";
static constexpr char MadePrefix[] = "made:";
static constexpr char NewPrefix[] = "new:";
static constexpr char KeptPrefix[] = "kept:";
static constexpr char KeyPrefix[] = "key:";
static constexpr char ValuePrefix[] = "value:";
static constexpr char Digits[] = "0123456789abcdef";

static size_t Put(char *line, size_t length, const char *text)
{
    size_t added = strlen(text);
    memcpy(line + length, text, added + 1);
    return length + added;
}

size_t FormatJournalStart(const char *directory, char *text)
{
    // The header follows TextIsUtf8: journal 2 when the program's text is UTF-8, journal 1
    // otherwise.
    size_t length = Put(text, 0, TextIsUtf8 ? JournalUtf8Header : JournalHeader);
    length = Put(text, length, "\r\n");
    length = Put(text, length, DirPrefix);
    length = Put(text, length, directory);
    return Put(text, length, "\r\n");
}

size_t FormatJournalLine(JournalKind kind, const char *path, uint32_t type, const uint8_t *data, uint32_t size,
                         char *line)
{
    // With these refused, the longest line is a 6-character prefix, a path of PathTextSize - 1,
    // two bars, ten digits, 4096 hex digits, CR LF and NUL: PathTextSize + 4116 bytes, within
    // JournalLineSize.
    if (strlen(path) >= PathTextSize || size > JournalValueLimit)
        return 0;
    const char *prefix = kind == JournalDirectory ? MadePrefix
                         : kind == JournalKey     ? KeyPrefix
                         : kind == JournalValue   ? ValuePrefix
                         : type == JournalCreated ? NewPrefix
                                                  : KeptPrefix;
    size_t length = Put(line, 0, prefix);
    length = Put(line, length, path);
    // A value that was absent gets no bars, and ReadValue reads that back as JournalAbsent with no
    // data.
    if (kind == JournalValue && type != JournalAbsent) {
        // The type in decimal, then each byte as two lower-case hex digits.
        char number[12];
        size_t count = 0;
        // Digits go from the end of `number` backwards; a uint32_t has at most ten of them. Type 1
        // with data 0xab, 0x00 gives |1|ab00.
        do {
            number[sizeof number - 1 - count++] = Digits[type % 10];
            type /= 10;
        } while (type != 0);
        line[length++] = '|';
        memcpy(line + length, number + sizeof number - count, count);
        length += count;
        line[length++] = '|';
        for (uint32_t i = 0; i < size; ++i) {
            line[length++] = Digits[data[i] >> 4];
            line[length++] = Digits[data[i] & 15];
        }
    }
    line[length] = '\0';
    return Put(line, length, "\r\n");
}

namespace {

struct Line {
    const char *text;
    size_t length;
};

bool HasPrefix(const Line &line, const char *prefix, Line *rest)
{
    size_t length = strlen(prefix);
    if (line.length < length || memcmp(line.text, prefix, length) != 0)
        return false;
    *rest = {line.text + length, line.length - length};
    return true;
}

// A path of the install directory's chain (a level), or one of the
// product's files in it; `path` normalized.
bool IsLevel(const char *directory, const char *path)
{
    // Level ends grow with each level, so at most one can equal the path's length. The directory's
    // text up to that end is then compared with the path, letter case aside. The drive root is
    // never a level, so a made: line naming it is refused.
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(directory, ends);
    size_t length = strlen(path);
    for (int i = 0; i < levels; ++i)
        if (ends[i] == length) {
            char level[PathTextSize];
            memcpy(level, directory, length);
            level[length] = '\0';
            return SamePathText(level, path);
        }
    return false;
}

bool IsProductFile(const char *directory, const char *path)
{
    // The folder, everything before the last backslash, must be the install directory itself, and
    // the name must be one of RecordFiles or the record's own name. A path with no backslash is
    // refused.
    const char *separator = strrchr(path, '\\');
    if (!separator)
        return false;
    char folder[PathTextSize];
    size_t length = static_cast<size_t>(separator - path);
    memcpy(folder, path, length);
    folder[length] = '\0';
    if (!SamePathText(folder, directory))
        return false;
    for (int i = 0; i < RecordFileCount; ++i)
        if (SamePathText(separator + 1, RecordFiles[i]))
            return true;
    return SamePathText(separator + 1, RecordFileName);
}

// A level below HKLM\Software of the product key or the uninstall key
// (each written with its trailing backslash).
bool IsProductKeyLevel(const Line &path)
{
    static const char *const keys[] = {Product::ProductKey, Product::UninstallKey};
    for (const char *key : keys) {
        size_t separators = 0;
        for (size_t i = 0; key[i]; ++i) {
            if (key[i] != '\\')
                continue;
            if (++separators >= 3 && i == path.length) {
                char level[PathTextSize];
                memcpy(level, key, i);
                level[i] = '\0';
                char given[PathTextSize];
                memcpy(given, path.text, path.length);
                given[path.length] = '\0';
                if (SamePathText(level, given))
                    return true;
            }
        }
    }
    return false;
}

int HexDigit(char character)
{
    // For a NUL, strchr would find the terminator, so a NUL is refused first. Only lower-case
    // digits count, as FormatJournalLine writes them.
    const char *found = character ? strchr(Digits, character) : nullptr;
    return found ? static_cast<int>(found - Digits) : -1;
}

// "|type|hex" after a value's path: the type (decimal, below JournalAbsent)
// and the data into `data`.
bool ReadEarlierData(const Line &text, uint32_t *type, uint8_t *data, uint32_t *size)
{
    size_t i = 1;
    uint64_t number = 0;
    if (text.length < 3 || text.text[0] != '|' || text.text[1] < '0' || text.text[1] > '9')
        return false;
    for (; i < text.length && text.text[i] >= '0' && text.text[i] <= '9'; ++i) {
        number = number * 10 + static_cast<uint64_t>(text.text[i] - '0');
        // Stopping below JournalAbsent keeps that number for absent values and keeps the 64-bit
        // sum from overflowing. A leading zero is refused, so |0| passes and |01| does not.
        if (number >= JournalAbsent || (i > 1 && text.text[1] == '0'))
            return false;
    }
    if (i == text.length || text.text[i] != '|')
        return false;
    const char *hex = text.text + i + 1;
    size_t hexLength = text.length - i - 1;
    // An odd count of hex digits, or more bytes than JournalValueLimit, is refused. "|4|" with no
    // digits is an empty value.
    if (hexLength % 2 != 0 || hexLength / 2 > JournalValueLimit)
        return false;
    for (size_t j = 0; j < hexLength; j += 2) {
        int high = HexDigit(hex[j]);
        int low = HexDigit(hex[j + 1]);
        if (high < 0 || low < 0)
            return false;
        data[j / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    *type = static_cast<uint32_t>(number);
    *size = static_cast<uint32_t>(hexLength / 2);
    return true;
}

// Out of line: its data and its caller's path would not fit one frame.
__attribute__((noinline)) JournalProblem ReadValue(const Line &rest, TakeJournalEntry take)
{
    // The path runs to the first bar. Without a bar the value was absent and keeps type
    // JournalAbsent and size 0; with one, the slice handed on starts at that bar.
    const char *bar = static_cast<const char *>(memchr(rest.text, '|', rest.length));
    Line path = {rest.text, bar ? static_cast<size_t>(bar - rest.text) : rest.length};
    // A value of the product: one of the uninstall key's, or the product
    // key's default value (index 0 is the uninstall key itself).
    if (RecordKeyIndex(path.text, path.length) <= 0)
        return JournalForeignKey;
    uint32_t type = JournalAbsent;
    uint32_t size = 0;
    uint8_t data[JournalValueLimit];
    if (bar && !ReadEarlierData({bar, rest.length - path.length}, &type, data, &size))
        return JournalBadValue;
    char text[PathTextSize];
    memcpy(text, path.text, path.length);
    text[path.length] = '\0';
    // `take` is null on ParseJournal's first pass, which only checks.
    if (take && !take(JournalValue, text, type, data, size))
        return JournalNoMemory;
    return JournalValid;
}

JournalProblem ReadEntry(const char *directory, const Line &line, TakeJournalEntry take)
{
    Line rest;
    if (HasPrefix(line, ValuePrefix, &rest))
        return ReadValue(rest, take);
    JournalKind kind;
    uint32_t type = 0;
    if (HasPrefix(line, MadePrefix, &rest)) {
        kind = JournalDirectory;
    } else if (HasPrefix(line, NewPrefix, &rest)) {
        kind = JournalFile;
        type = JournalCreated;
    } else if (HasPrefix(line, KeptPrefix, &rest)) {
        kind = JournalFile;
        type = JournalReplaced;
    } else if (HasPrefix(line, KeyPrefix, &rest)) {
        kind = JournalKey;
    } else {
        return JournalUnknownLine;
    }
    // Directory and file paths are normalized into `path`. A made: path must then be a level of
    // the install directory's chain, and a new: or kept: path one of the product's names in it.
    char path[PathTextSize];
    if (kind == JournalKey) {
        // Keys are compared as given, not normalized. The length test keeps them within the
        // buffers IsProductKeyLevel copies into.
        if (rest.length >= PathTextSize || !IsProductKeyLevel(rest))
            return JournalForeignKey;
        memcpy(path, rest.text, rest.length);
        path[rest.length] = '\0';
    } else if (!NormalizePath(rest.text, rest.length, path) ||
               !(kind == JournalDirectory ? IsLevel(directory, path) : IsProductFile(directory, path))) {
        return JournalPathOutside;
    }
    if (take && !take(kind, path, type, nullptr, 0))
        return JournalNoMemory;
    return JournalValid;
}

// The next line: Ok with `line` and *position past its CR LF; JournalBadLine
// when it is too long, holds a NUL or has no CR LF (the file's end
// included).
JournalProblem NextLine(const char *text, size_t size, size_t *position, Line *line)
{
    size_t start = *position;
    size_t i = start;
    // At most JournalLineSize - 3 characters pass, as many as a JournalLineSize buffer holds
    // beside CR LF and NUL.
    while (i < size && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '\0' || i - start >= JournalLineSize - 3)
            return JournalBadLine;
        ++i;
    }
    // The stop must be a CR with an LF right after it; a lone LF, a lone CR or the text's end
    // makes the line bad.
    if (i + 1 >= size || text[i] != '\r' || text[i + 1] != '\n')
        return JournalBadLine;
    *line = {text + start, i - start};
    *position = i + 2;
    return JournalValid;
}

// The end of the line that starts at `position`: past its CR LF, or the
// file's end.
size_t LineEnd(const char *text, size_t size, size_t position)
{
    for (size_t i = position; i + 1 < size; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            return i + 2;
    return size;
}

JournalProblem ReadLines(const char *text, size_t size, char *directory, TakeJournalEntry take, int *problemLine)
{
    size_t position = 0;
    for (int number = 1; position < size; ++number) {
        *problemLine = number;
        size_t start = position;
        Line line;
        JournalProblem problem = NextLine(text, size, &position, &line);
        Line rest;
        if (problem == JournalValid && number == 1 &&
            !(IsHeader(line.text, line.length, JournalHeader) || IsHeader(line.text, line.length, JournalUtf8Header)))
            problem = JournalNotOurs;
        else if (problem == JournalValid && !IsWholeText(line.text, line.length))
            problem = JournalBadText;
        else if (problem == JournalValid && number == 2 &&
                 !(HasPrefix(line, DirPrefix, &rest) && NormalizePath(rest.text, rest.length, directory) &&
                   IsCleanDirectory(directory)))
            problem = JournalBadDirectory;
        else if (problem == JournalValid && number > 2)
            problem = ReadEntry(directory, line, take);
        // Only the second pass's taker can run out of memory, and no later line makes up for that.
        if (problem == JournalNoMemory)
            return problem;
        // The last line is the entry that was being written when the run
        // stopped, whatever it holds: its change was never made.
        if (problem == JournalValid)
            continue;
        // LineEnd reaches the file's end only for the last line, whether it lacks its CR LF or its
        // CR LF are the last two bytes. Any earlier bad line fails the file.
        if (LineEnd(text, size, start) != size)
            return problem;
        // A stopped header or dir: line names no directory: the journal is valid with an empty
        // one, as an empty file also gives.
        if (number <= 2)
            directory[0] = '\0';
        return JournalValid;
    }
    return JournalValid;
}

} // namespace

JournalProblem ParseJournal(const char *text, size_t size, char *directory, TakeJournalEntry take,
                            int *problemLine)
{
    directory[0] = '\0';
    *problemLine = 0;
    if (size > JournalSizeLimit) {
        *problemLine = 1;
        return JournalTooLarge;
    }
    // Checked whole first, so that a journal with a bad line hands on
    // nothing.
    JournalProblem problem = ReadLines(text, size, directory, nullptr, problemLine);
    if (problem == JournalValid)
        problem = ReadLines(text, size, directory, take, problemLine);
    if (problem == JournalValid)
        *problemLine = 0;
    else
        directory[0] = '\0';
    return problem;
}
