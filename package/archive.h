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

// The local header of the first entry matching `wantedName` (none matches
// the first entry), or null. See the name rule in archive.cpp.
const uint8_t *FindEntry(const char *wantedName, const uint8_t *start, char *nameOut, const uint8_t **resumeOut);
// FindEntry(name, nullptr, nullptr, nullptr), the only lookup the installer
// makes, in a function of its own without the options it never uses.
const uint8_t *FindEntryByName(const char *name);

// True with the header and its data position when a local header stands at
// `position`; false otherwise.
bool ReadLocalHeader(const uint8_t *position, LocalHeader *header, const uint8_t **dataOut);

// Always Ok; sets *dataOut and *lengthOut only for a stored entry that is
// found and has a whole local header (a compressed entry gives no view).
Status ViewEntry(const char *name, const uint8_t **dataOut, uint32_t *lengthOut);

// Always Ok; sets *dataRef to null.
Status ReleaseEntryView(const uint8_t **dataRef);
