// The payload archive read in place: the end record, the central directory
// walk, local headers and the view of a stored entry.
//
// Every read stays inside [base, end). The walk and the local header parser
// work with offsets from `base` and remaining byte counts, so that a damaged
// archive can neither make them read past `end` nor make them form a
// pointer outside the archive:
// - a central header whose 46-byte fixed part or name would run past `end`
//   ends the walk, as a wrong signature does;
// - a local header whose 30-byte fixed part, name and extra field, or data
//   (compressedSize bytes; for a stored entry uncompressedSize bytes too)
//   would run past `end` counts as no local header;
// - an offset to the central directory or to a local header that lies
//   outside the archive is taken as `end`, where no header can stand, so
//   the lookup finds nothing or the entry has no local header.

#include "package/archive.h"

#include <algorithm>

#include "package/little_endian.h"

// ---- Written by OpenArchiveBytes; read by every lookup.
PackageArchive ThePackage;

namespace {

constexpr uint32_t EndRecordSignature = 0x06054b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t LocalHeaderSignature = 0x04034b50;

constexpr uint32_t EndRecordSize = 22;
constexpr uint32_t CentralHeaderSize = 46;
constexpr uint32_t LocalHeaderSize = 30;

uint16_t Read16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool IsOpen()
{
    return ThePackage.end != nullptr && ThePackage.centralDirectory != nullptr;
}

// The offset of `position` from base when it lies in [base, end]; false for
// anything else (compared as addresses, since it may belong to no archive).
bool OffsetOf(const uint8_t *position, uint32_t *offsetOut)
{
    uintptr_t at = reinterpret_cast<uintptr_t>(position);
    uintptr_t base = reinterpret_cast<uintptr_t>(ThePackage.base);
    uintptr_t end = reinterpret_cast<uintptr_t>(ThePackage.end);
    if (at < base || at > end)
        return false;
    *offsetOut = static_cast<uint32_t>(at - base);
    return true;
}

// base + offset, or end for an offset past the archive.
const uint8_t *PositionAt(uint32_t offset)
{
    return ThePackage.base + std::min(offset, ThePackage.size);
}

// Out of line: GCC would expand it twice into the lookup loop.
__attribute__((noinline)) uint8_t FoldNameByte(uint8_t byte)
{
    if (byte >= 'a' && byte <= 'z')
        return static_cast<uint8_t>(byte - 'a' + 'A');
    if (byte == '/')
        return '\\';
    return byte;
}

} // namespace

// Ok with end, endRecord and centralDirectory set; a failed status (code 0)
// with all three unset when no end record stands in the bytes.
//
// A scan that finds no signature (fewer than 4 bytes included), or one that
// finds it fewer than 22 bytes before the end, leaves the archive unopened
// rather than reading a record that is not all there: every lookup then
// finds nothing, as after a failed resource lookup.
Status OpenArchiveBytes(const uint8_t *base, uint32_t size)
{
    ThePackage.base = base;
    ThePackage.size = size;
    ThePackage.end = nullptr;
    ThePackage.endRecord = nullptr;
    ThePackage.centralDirectory = nullptr;

    if (size < 4)
        return ReportPackageError("is damaged: no end of central directory record");
    uint32_t at = size - 4;
    while (Read32(base + at) != EndRecordSignature) {
        if (at == 0)
            return ReportPackageError("is damaged: no end of central directory record");
        --at;
    }
    if (size - at < EndRecordSize)
        return ReportPackageError("is damaged: its end of central directory record is cut short");

    ThePackage.end = base + size;
    ThePackage.endRecord = base + at;
    ThePackage.centralDirectory = PositionAt(Read32(base + at + 16));
    return Ok;
}

bool ReadCentralEntry(const uint8_t *position, CentralEntry *entry)
{
    uint32_t offset;
    if (!IsOpen() || !OffsetOf(position ? position : ThePackage.centralDirectory, &offset) ||
        offset >= ThePackage.size)
        return false;
    const uint8_t *header = ThePackage.base + offset;
    uint32_t remaining = ThePackage.size - offset;
    if (remaining < CentralHeaderSize || Read32(header) != CentralHeaderSignature)
        return false;
    uint32_t n = Read16(header + 28);
    if (CentralHeaderSize + n > remaining)
        return false;
    // 32-bit counts cannot wrap: a step past the archive moves to its end.
    uint32_t step = CentralHeaderSize + n + Read16(header + 30) + Read16(header + 32);
    entry->name = header + CentralHeaderSize;
    entry->nameLength = n;
    entry->localHeader = PositionAt(Read32(header + 42));
    entry->next = step > remaining ? ThePackage.end : header + step;
    return true;
}

// True when `wanted` equals the entry's stored name or a leading part of
// it, ignoring ASCII case and the difference between / and \.
bool EntryNameMatches(const char *wanted, const CentralEntry &entry)
{
    const uint8_t *w = reinterpret_cast<const uint8_t *>(wanted);
    for (uint32_t i = 0; i < entry.nameLength; ++i) {
        if (w[i] == '\0')
            return true;
        if (FoldNameByte(w[i]) != FoldNameByte(entry.name[i]))
            return false;
    }
    return w[entry.nameLength] == '\0';
}

const uint8_t *FindEntryByName(const char *name)
{
    CentralEntry entry;
    for (const uint8_t *at = nullptr; ReadCentralEntry(at, &entry); at = entry.next)
        if (EntryNameMatches(name, entry))
            return entry.localHeader;
    return nullptr;
}

// True with *header and *dataOut set when a whole local header, and the
// data it declares, stands at `position`; false with both untouched.
bool ReadLocalHeader(const uint8_t *position, LocalHeader *header, const uint8_t **dataOut)
{
    uint32_t offset;
    if (!IsOpen() || !OffsetOf(position, &offset))
        return false;
    // No count here can wrap: the header's lengths add up to less than 2^18.
    uint32_t remaining = ThePackage.size - offset;
    if (remaining < LocalHeaderSize || Read32(position) != LocalHeaderSignature)
        return false;

    // The sizes are checked before anything is stored, so that a header
    // that is not whole leaves the outputs untouched.
    uint32_t compressedSize = Read32(position + 18);
    uint32_t uncompressedSize = Read32(position + 22);
    uint16_t method = Read16(position + 8);
    uint32_t dataOffset = LocalHeaderSize + Read16(position + 26) + Read16(position + 28);
    if (dataOffset > remaining)
        return false;
    uint32_t dataRoom = remaining - dataOffset;
    if (compressedSize > dataRoom)
        return false;
    if (method == 0 && uncompressedSize > dataRoom)
        return false;

    header->versionNeeded = Read16(position + 4);
    header->flags = Read16(position + 6);
    header->method = method;
    header->dosTime = Read16(position + 10);
    header->dosDate = Read16(position + 12);
    header->crc32 = Read32(position + 14);
    header->compressedSize = compressedSize;
    header->uncompressedSize = uncompressedSize;
    header->nameLength = Read16(position + 26);
    header->extraLength = Read16(position + 28);
    *dataOut = position + dataOffset;
    return true;
}

// Sets *dataOut and *lengthOut only for a stored entry that is
// found and has a local header; otherwise leaves them as the caller set
// them (null data: no entry). A compressed entry gives no view: its bytes
// would not be the entry's content.
void ViewEntry(const char *name, const uint8_t **dataOut, uint32_t *lengthOut)
{
    LocalHeader header;
    const uint8_t *data;
    if (ReadLocalHeader(FindEntryByName(name), &header, &data) && header.method == 0) {
        *dataOut = data;
        *lengthOut = header.uncompressedSize;
    }
}

// The bytes belong to the archive, so nothing is freed.
void ReleaseEntryView(const uint8_t **dataRef)
{
    *dataRef = nullptr;
}
