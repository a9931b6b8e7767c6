#include "system/files.h"

#include <cstring>

#include "system/os.h"
#include "system/plain_file.h"

// A failed query reads as Missing; the error report stays.
void GetFileKind(const char *path, FileKind *kind)
{
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    // A failed query, whether or not it leaves an error code, leaves the
    // attributes INVALID_FILE_ATTRIBUTES, so its status need not be asked.
    OsGetFileAttributes(path, &attributes);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        *kind = Missing;
    else
        *kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Directory : File;
}

// The failed status of CreateFile, with *handle null; Ok with the handle.
Status OpenFile(const char *path, char mode, HANDLE *handle)
{
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition;
    if (mode == 'r') {
        access = GENERIC_READ;
        disposition = OPEN_EXISTING;
    } else if (mode == 'u') {
        disposition = OPEN_ALWAYS;
    } else {
        // Never opened through what stands at the name: an elevated run
        // would write wherever a planted link points. A link, a second name
        // of another file or a folder stays, and CREATE_NEW fails on it.
        FileKind kind;
        GetFileKind(path, &kind);
        if (kind == File && IsPlainFile(path)) {
            Status deleted = OsDeleteFile(path);
            if (deleted != Ok) {
                *handle = nullptr;
                return deleted;
            }
        }
        disposition = CREATE_NEW;
    }
    Status status = OsCreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                 nullptr, handle);
    if (status != Ok)
        *handle = nullptr;
    return status;
}

// Always closes. The earlier status when it is not Ok (a failed close is
// still reported), else the close's own status.
Status CloseFile(HANDLE handle, Status earlier)
{
    Status closed = OsCloseHandle(handle);
    return earlier != Ok ? earlier : closed;
}

// Ok when all `length` bytes are written; the first failed write's status
// otherwise, with the bytes before it left in the file.
Status WriteAll(HANDLE handle, const void *data, uint32_t length)
{
    const uint8_t *position = static_cast<const uint8_t *>(data);
    while (length != 0) {
        DWORD written = 0;
        Status status = OsWriteFile(handle, position, length, &written, nullptr);
        if (status != Ok)
            return status;
        // A write that succeeds without writing anything would leave the
        // file short while the caller goes on as if it were whole (or loop
        // for ever, if we asked again): it is a failure of its own.
        if (written == 0)
            return ReportOwnError("The file could not be written: %lu bytes were left unwritten",
                                  static_cast<unsigned long>(length));
        position += written;
        length -= written;
    }
    return Ok;
}

void DeleteAfterFailure(const char *path)
{
    ErrorReport failure = TheErrorReport;
    // A name that could not be made new may hold someone else's link, which
    // Wine's DeleteFile would follow.
    if (IsPlainFile(path))
        OsDeleteFile(path);
    TheErrorReport = failure;
}

// The status of CreateDirectory.
Status MakeDirectory(const char *path)
{
    return OsCreateDirectory(path, nullptr);
}

static bool IsSeparatorCharacter(char character)
{
    return character == '\\' || character == '/';
}

// Out of line: GCC would expand it into both loops of MakeDirectoryChain.
static __attribute__((noinline)) bool IsSeparator(char character, int endIsSeparator)
{
    return IsSeparatorCharacter(character) || (endIsSeparator && character == '\0');
}

// The kind of the path's text before `cut`; the text is whole again on return.
static FileKind KindOfPrefix(char *path, char *cut)
{
    char kept = *cut;
    *cut = '\0';
    FileKind kind;
    GetFileKind(path, &kind);
    *cut = kept;
    return kind;
}

// CreateDirectory on the path's text before `cut`; the text is whole again
// on return.
static Status MakePrefix(char *path, char *cut, SECURITY_ATTRIBUTES *security)
{
    char kept = *cut;
    *cut = '\0';
    Status status = OsCreateDirectory(path, security);
    *cut = kept;
    return status;
}

// Ok when every directory of the path exists; otherwise the first failed
// creation's status (the directories made before it stay). The text is the
// same on return as on entry.
Status MakeDirectoryChain(char *path, int endIsSeparator, SECURITY_ATTRIBUTES *security)
{
    char *end = path + strlen(path);

    // The longest existing prefix; the path's first character is never
    // tested, so a scan that finds nothing ends at the start.
    char *position = end;
    while (position > path) {
        if (IsSeparator(*position, endIsSeparator) && KindOfPrefix(path, position) != Missing) {
            ++position;
            break;
        }
        --position;
    }

    for (;;) {
        char *remembered = position++;
        if (remembered >= end)
            return Ok;
        if (!IsSeparator(*position, endIsSeparator))
            continue;
        // A separator right after another one (a trailing separator before
        // the end, or a doubled one) names the directory that the previous
        // separator has just made; asking again would fail because it
        // exists, and report a failure for a chain that is complete.
        if (IsSeparatorCharacter(position[-1]))
            continue;
        Status status = MakePrefix(path, position, security);
        if (status != Ok)
            return status;
    }
}

// The file at `path` itself (a link is not followed), opened for its
// attributes only, which no other handle's sharing can deny;
// INVALID_HANDLE_VALUE when it cannot be opened.
static HANDLE OpenForAttributes(const char *path)
{
    return CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The volume and index that tell the file apart, in *information; false
// when the file cannot be opened or asked.
static bool ReadFileIdentity(const char *path, BY_HANDLE_FILE_INFORMATION *information)
{
    HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool read = GetFileInformationByHandle(file, information);
    CloseHandle(file);
    return read;
}

bool IsSameFile(const char *path, const char *other)
{
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION two;
    return ReadFileIdentity(path, &one) && ReadFileIdentity(other, &two) &&
           one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
           one.nFileIndexLow == two.nFileIndexLow;
}

bool IsPlainFile(const char *path)
{
    HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool plain = IsPlainOpenFile(file, path);
    CloseHandle(file);
    return plain;
}
