// Directory listing: one directory search at a time, listings as an array of
// entries and a pool of names, sorting by name, and the path-text helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/status.h"

// The longest name an entry can have, and a directory search text (path,
// backslash, pattern, NUL).
constexpr size_t EntryNameSize = 256;
constexpr size_t SearchTextSize = 260;

struct DirEntry {
    int kind;            // a FileKind: Directory or File
    uint32_t fileSize;   // low 32 bits
    uint32_t attributes;
    char name[EntryNameSize];
};

struct ListingEntry {
    int kind;            // a FileKind
    uint32_t fileSize;
    uint32_t attributes;
    uint32_t nameOffset; // where the name starts in the name pool
};

// Filter flags of ListDirectory: an entry is left out when any set flag's
// condition holds.
enum ListingFilter : unsigned {
    OnlyDirectories = 1,
    SkipHidden = 2,
    SkipSystem = 4,
    SkipReadOnly = 8,
};

// ---- Growable buffers (a heap block or null). Ok, or a failed status with
// ---- the buffer unchanged when the heap has no room (the system's "not
// ---- enough memory" text, code 8, with the call and the size asked for).
Status BufferAllocate(void **buffer, size_t size);
Status BufferFree(void **buffer);
// A null buffer is allocated.
Status BufferResize(void **buffer, size_t size);
// Makes the buffer hold more than `needed` bytes, in whole blocks: when
// needed >= capacity (full) or capacity > needed + block (more than one block
// spare) it becomes block * (needed / block + 1) bytes; otherwise it stays.
Status BufferReserve(void **buffer, size_t needed, size_t block);
// The size last asked for (kept with the block, so it is the same on every
// heap); 0 for a null buffer.
size_t BufferCapacity(const void *buffer);

// ---- Path texts (pure).
// Appends a backslash unless `path` is non-empty and ends in one, then
// `tail`. Null, and the path unchanged, when the result with its NUL would
// not fit `capacity` bytes; otherwise the path.
char *JoinPath(char *path, size_t capacity, const char *tail);
// Just after the last backslash; else after the last slash; else after the
// last colon; else the whole path.
const char *FileNamePart(const char *path);
// Whether the name is "." or "..".
bool IsDotName(const char *name);

// ---- The one directory search.
void ResetDirSearch();
Status EndDirSearch();
// One entry of `directory` per call ("." and ".." skipped); *endOfList 1 at
// the end of the directory or on a failure. Names of EntryNameSize
// characters or more are skipped too, never cut. A search text (directory,
// backslash, pattern) longer than SearchTextSize with its NUL fails as
// "FindFirstFile" with the system's code for a name that is too long.
Status NextDirEntry(const char *directory, DirEntry *entry, const char *pattern, int *endOfList);

// ---- Listings. The caller frees both buffers with FreeListing, also after
// ---- a failure.
// The entries that pass `flags`, in the system's order: Ok at the end of the
// directory; a failed search or a full heap ends the listing with that
// status and the entries gathered so far in *count.
Status ListDirectory(int *count, char **pool, ListingEntry **listed, const char *directory, unsigned flags);
// By name, ASCII letters folded to lower case, other bytes unsigned.
void SortListing(int count, const char *pool, ListingEntry *listed);
// SortListing's order: negative, 0 or positive; a name sorts before every
// longer name that starts with it.
int CompareNames(const char *left, const char *right);
Status FreeListing(char **pool, ListingEntry **listed);
