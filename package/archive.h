// The payload archive: a ZIP archive read in place.
//
// Only OpenPackage touches the system (package/package_resource.cpp); the
// rest works on a plain byte range and builds without Win32.
#pragma once

#include <cstdint>

#include "system/status.h"

struct PackageArchive {
    const uint8_t *base;
    uint32_t size;
    const uint8_t *end;
    const uint8_t *endRecord;
    const uint8_t *centralDirectory;
};

struct LocalHeader {
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
};

// ---- Written by OpenPackage (and OpenArchiveBytes); read by every lookup.
extern PackageArchive ThePackage;

// Locates the PACKAGE resource of AppInstance and opens it.
Status OpenPackage();

// The payload archive's resource name and type.
inline constexpr char PackageResourceName[] = "PACKAGE";

// Ok with the bytes and size of the resource `name` of type `type` in
// AppInstance; the first failed lookup's status otherwise (code 0 when the
// system leaves no code), with both outputs untouched.
Status LocateResource(const char *name, const char *type, const uint8_t **bytesOut, uint32_t *sizeOut);

// Opens the archive held in `size` bytes at `base`. A failure (code 0)
// when no whole end record stands there; the archive is then left unset.
Status OpenArchiveBytes(const uint8_t *base, uint32_t size);

// One header of the central directory: the entry's stored name (nameLength
// bytes, not terminated), where its local header stands, and where the next
// central header starts.
struct CentralEntry {
    const uint8_t *name;
    uint32_t nameLength;
    const uint8_t *localHeader;
    const uint8_t *next;
};

// True with *entry set when a whole central header stands at `position` (the
// central directory's start when null); false at the directory's end, on a
// wrong signature or a header cut short, and when no archive is open.
bool ReadCentralEntry(const uint8_t *position, CentralEntry *entry);

// True when `wanted` names the entry. See the name rule in archive.cpp.
bool EntryNameMatches(const char *wanted, const CentralEntry &entry);

// The local header of the first entry that `name` names, or null: the one
// lookup the installer makes.
const uint8_t *FindEntryByName(const char *name);

// True with the header and its data position when a local header stands at
// `position`; false otherwise.
bool ReadLocalHeader(const uint8_t *position, LocalHeader *header, const uint8_t **dataOut);

// Sets *dataOut and *lengthOut only for a stored entry that is
// found and has a whole local header (a compressed entry gives no view).
void ViewEntry(const char *name, const uint8_t **dataOut, uint32_t *lengthOut);

// Sets *dataRef to null.
void ReleaseEntryView(const uint8_t **dataRef);
