// Writing one entry of the payload archive to a file: a stored entry straight
// from the archive's memory, a deflated one through zlib's raw inflate in
// passes of one fixed buffer, so that memory does not grow with the entry.

#include "package/extract.h"

#include <windows.h>

#include <cstring>
#include <zlib.h>

#include "package/archive.h"
#include "package/crc32.h"
#include "system/files.h"
#include "system/os.h"
#include "system/utf8_text.h"

namespace {

// The system's limit, in characters (UTF-16 units), terminator excluded.
constexpr size_t PathCharacters = 259;
constexpr uInt InflateBufferSize = 32768;
// Raw deflate: no zlib header or trailer, a 32 KiB window.
constexpr int RawDeflateWindowBits = -15;
// The local header's fixed part; the entry's name follows it.
constexpr size_t LocalHeaderFixedSize = 30;
// How much of a path or an entry name a failure text quotes.
constexpr int QuotedLength = 64;

// What was handed to the file, for the check against the local header.
struct Written {
    uint64_t size;
    uint32_t crc;
};

// Ok with directory\name in `path`; a failed status (code 0) when that has
// more than PathCharacters, `path` then holding the start of the text.
Status JoinPath(char *path, const char *directory, const char *name)
{
    int length = FormatText(path, PathTextSize, "%s\\%s", directory, name);
    if (length >= 0 && static_cast<size_t>(length) < PathTextSize &&
        TextUnits(path, static_cast<size_t>(length)) <= PathCharacters)
        return Ok;
    // The report quotes the start of the text, cut after a whole character.
    path[WholeCharactersIn(path, QuotedLength)] = '\0';
    return ReportOwnError("The path %s... is too long: a path has at most %u characters", path,
                          static_cast<unsigned>(PathCharacters));
}

// The status of WriteAll; `written` counts the bytes and their CRC-32.
// Out of line: GCC would expand it at both of its calls.
__attribute__((noinline)) Status WriteCounted(HANDLE file, const uint8_t *data, uint32_t length, Written *written)
{
    written->crc = Crc32(written->crc, data, length);
    written->size += length;
    return WriteAll(file, data, length);
}

// Ok when the stream inflates without error; the failed status of the
// setup, of inflate or of the first failed write otherwise. The output of
// the passes before a failure stays in the file.
Status InflateToFile(HANDLE file, const uint8_t *data, const LocalHeader &header, Written *written)
{
    // Not on the stack: a frame that large needs the stack probes, and with
    // them GCC stores every call's arguments in room below the frame
    // (cmake/windows.cmake). One entry is extracted at a time.
    static uint8_t buffer[InflateBufferSize];
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = header.compressedSize;

    Status result = Ok;
    int code = inflateInit2(&stream, RawDeflateWindowBits);
    if (code != Z_OK)
        result = ReportOwnError("Decompression setup failed code %d", code);
    while (result == Ok) {
        stream.next_out = buffer;
        stream.avail_out = InflateBufferSize;
        // Input that ends too soon gives Z_OK while it still yields output,
        // then Z_BUF_ERROR once no progress is possible: a failure, so the
        // passes cannot go on for ever.
        code = inflate(&stream, Z_SYNC_FLUSH);
        if (code == Z_OK || code == Z_STREAM_END)
            result = WriteCounted(file, buffer, InflateBufferSize - stream.avail_out, written);
        else
            result = ReportOwnError("Decompression failed code %d", code);
        // Counted in 64 bits: an entry of 2 GiB or more must not read as
        // finished from the start.
        if (code != Z_OK || written->size >= header.uncompressedSize)
            break;
    }
    inflateEnd(&stream);
    return result;
}

// The MS-DOS date and time go in as they stand, taken as UTC. A date or
// time that the system cannot convert leaves the file with the time of
// writing; neither call's failure is reported.
void SetLastWriteTime(HANDLE file, const LocalHeader &header)
{
    FILETIME time;
    if (DosDateTimeToFileTime(header.dosDate, header.dosTime, &time))
        SetFileTime(file, nullptr, nullptr, &time);
}

} // namespace

Status ExtractEntry(const char *name, const char *directory)
{
    char path[PathTextSize];
    const uint8_t *localHeader;
    Status status = LocateEntry(name, directory, &localHeader, path);
    if (status == Ok)
        status = WriteEntryFile(localHeader, path);
    return status;
}

// A missing entry must not pass for an installed file.
Status LocateEntry(const char *name, const char *directory, const uint8_t **localHeader, char *path)
{
    *localHeader = FindEntryByName(name);
    if (!*localHeader)
        return ReportPackageError("has no entry %.*s: get the installer again", QuotedLength, name);
    return JoinPath(path, directory, name);
}

// A failed status (code 0) naming the path, creating nothing, when no local
// header stands at `localHeader` (the reader also answers so for an entry
// whose data would run past the archive). Otherwise the first failure of
// the open, the writing, the inflation, the check of size and CRC-32
// against the local header, the flush or the close; the file stays as
// written, and gets the entry's time only when the check succeeded. The
// flush puts the bytes on the disk before the caller renames the file into
// place, so that after a power cut the name never holds a file whose data
// never reached the disk.
Status WriteEntryFile(const uint8_t *localHeader, const char *path)
{
    LocalHeader header;
    const uint8_t *data;
    if (!ReadLocalHeader(localHeader, &header, &data))
        return ReportPackageError("entry for %.*s is damaged: its local header or data is "
                                  "missing; get the installer again",
                                  QuotedLength, path);

    HANDLE file;
    Status result = OpenFile(path, 'w', &file);
    if (result != Ok)
        return result;

    Written written = {0, 0}; // 0: the CRC-32 of nothing
    if (header.method == 0)
        result = WriteCounted(file, data, header.uncompressedSize, &written);
    else
        result = InflateToFile(file, data, header, &written);

    // A damaged archive, or a deflate stream that ends early, must not pass
    // for a whole file: the error page then shows it and Retry runs again.
    if (result == Ok && (written.size != header.uncompressedSize || written.crc != header.crc32)) {
        const char *name = reinterpret_cast<const char *>(localHeader) + LocalHeaderFixedSize;
        int shown = header.nameLength < QuotedLength ? header.nameLength : QuotedLength;
        result = ReportOwnError("The package entry %.*s is damaged (size or CRC-32 does not match)", shown, name);
    }

    if (result == Ok) {
        SetLastWriteTime(file, header);
        result = OsFlushFileBuffers(file);
    }
    return CloseFile(file, result);
}
