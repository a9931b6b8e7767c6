/*
 * Checks the payload archive before use: its whole bytes against a check record of expected size
 * and CRC-32, then that each named entry has a central header and a whole local header.
 * CheckArchiveBytes opens the shared ThePackage only after the whole-archive check passes, and
 * clears it again on any failure. ViewCheckedEntry then gives a stored entry's bytes once its own
 * CRC-32 matches.
 */
#include "package/package_check.h"

#include "package/archive.h"
#include "package/crc32.h"
#include "package/little_endian.h"

namespace {

// How much of an entry name a failure text quotes.
constexpr int QuotedLength = 64;

Status CheckWholeArchive(const uint8_t *base, uint32_t size, const uint8_t *record, uint32_t recordSize)
{
    if (recordSize != PackageCheckRecordSize)
        return ReportPackageError("check record is damaged: %u bytes instead of %u", static_cast<unsigned>(recordSize),
                                  static_cast<unsigned>(PackageCheckRecordSize));
    // The record holds the expected size in its first four bytes and the archive's CRC-32 in the
    // next four, both little-endian.
    uint32_t expectedSize = Read32(record);
    uint32_t expectedCrc = Read32(record + 4);
    if (size != expectedSize)
        return ReportPackageError("has %u bytes instead of the %u it was built with", static_cast<unsigned>(size),
                                  static_cast<unsigned>(expectedSize));
    // Runs before OpenArchiveBytes, so a damaged archive is refused before any header of it is
    // parsed.
    uint32_t crc = Crc32(0, base, size);
    if (crc != expectedCrc)
        return ReportPackageError("is damaged: its CRC-32 is %08X instead of the %08X it was "
                                  "built with",
                                  static_cast<unsigned>(crc), static_cast<unsigned>(expectedCrc));
    return Ok;
}

// Checks only that the entry can be found and its header and data lie inside the archive; its
// content's CRC-32 is not checked here.
Status CheckEntry(const char *name)
{
    const uint8_t *localHeader = FindEntryByName(name);
    if (!localHeader)
        return ReportPackageError("has no entry %.*s", QuotedLength, name);
    LocalHeader header;
    const uint8_t *data;
    // The reader answers "no local header" also when the header's name,
    // extra field or data would run past the archive.
    if (!ReadLocalHeader(localHeader, &header, &data))
        return ReportPackageError("entry %.*s is damaged: its local header or data is missing", QuotedLength, name);
    return Ok;
}

} // namespace

Status CheckArchiveBytes(const uint8_t *base, uint32_t size, const uint8_t *record, uint32_t recordSize,
                         const char *const *names, size_t count)
{
    // Nothing reads the archive until OpenArchiveBytes sets every field of
    // it; a failure before or after that leaves it unset below.
    Status status = CheckWholeArchive(base, size, record, recordSize);
    if (status == Ok)
        status = OpenArchiveBytes(base, size);
    for (size_t i = 0; status == Ok && i < count; ++i)
        status = CheckEntry(names[i]);
    // A zeroed archive has a null end, so every later lookup finds nothing.
    if (status != Ok)
        ThePackage = PackageArchive{};
    return status;
}

Status ViewCheckedEntry(const char *name, const uint8_t **dataOut, uint32_t *lengthOut)
{
    LocalHeader header;
    const uint8_t *data;
    if (!ReadLocalHeader(FindEntryByName(name), &header, &data))
        return ReportPackageError("has no entry %.*s", QuotedLength, name);
    if (header.method != 0)
        return ReportPackageError("entry %.*s is compressed and cannot be shown", QuotedLength, name);
    // ReadLocalHeader has already made sure that the uncompressedSize bytes of a stored entry lie
    // inside the archive; the outputs are left untouched on every failure.
    if (Crc32(0, data, header.uncompressedSize) != header.crc32)
        return ReportPackageError("entry %.*s is damaged: its CRC-32 does not match", QuotedLength, name);
    *dataOut = data;
    *lengthOut = header.uncompressedSize;
    return Ok;
}
