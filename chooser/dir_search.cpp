// The one program-wide directory search and the listings built on it.
#include <windows.h>

#include <cstring>

#include "chooser/dir_listing.h"
#include "system/files.h"
#include "system/os.h"

namespace {
constexpr size_t FirstEntries = 64;
constexpr size_t PoolBlock = 2048;

// ---- Written by NextDirEntry, ResetDirSearch and EndDirSearch only. Null
// ---- while no search is open: the system's handles are never null, and a
// ---- zero-filled variable takes no room in the program.
HANDLE SearchHandle;

// Starts the search over `directory` joined with `pattern`. A search text
// that does not fit fails as the system fails a path that is too long.
Status StartSearch(const char *directory, const char *pattern, WIN32_FIND_DATAA *found)
{
    char text[SearchTextSize];
    size_t length = strlen(directory);
    bool fits = length < sizeof text;
    if (fits) {
        memcpy(text, directory, length + 1);
        if (pattern && *pattern != '\0')
            fits = JoinPath(text, sizeof text, pattern) != nullptr;
    }
    if (!fits)
        return ReportCodeError(ERROR_FILENAME_EXCED_RANGE, OsCallName(FindFirstFileCall), "%s", directory);
    Status status = OsFindFirstFile(text, found, &SearchHandle);
    if (status == Ok && SearchHandle == INVALID_HANDLE_VALUE)
        // Failed without an error code: still no listing to give.
        status = ReportCodeError(0, OsCallName(FindFirstFileCall), "%s", text);
    if (status != Ok)
        SearchHandle = nullptr;
    return status;
}

// The next entry of the open search; Ok with *endOfList 1, the search
// closed, at the end or on a failure.
Status FetchNext(WIN32_FIND_DATAA *found, int *endOfList)
{
    Status status = OsFindNextFile(SearchHandle, found, endOfList);
    if (status != Ok || *endOfList) {
        OsFindClose(SearchHandle);
        SearchHandle = nullptr;
        *endOfList = 1;
    }
    return status;
}

// A name that does not fit DirEntry::name is left out whole: cut, it would
// name another entry.
bool Wanted(const char *name)
{
    return !IsDotName(name) && strlen(FileNamePart(name)) < EntryNameSize;
}

bool FilteredOut(const DirEntry &entry, unsigned flags)
{
    // The filters whose condition holds for the entry.
    unsigned holding = 0;
    if (entry.kind != Directory)
        holding |= OnlyDirectories;
    if (entry.attributes & FILE_ATTRIBUTE_HIDDEN)
        holding |= SkipHidden;
    if (entry.attributes & FILE_ATTRIBUTE_SYSTEM)
        holding |= SkipSystem;
    if (entry.attributes & FILE_ATTRIBUTE_READONLY)
        holding |= SkipReadOnly;
    return (flags & holding) != 0;
}
} // namespace

void ResetDirSearch()
{
    SearchHandle = nullptr;
}

Status EndDirSearch()
{
    if (SearchHandle)
        FindClose(SearchHandle);
    SearchHandle = nullptr;
    return Ok;
}

Status NextDirEntry(const char *directory, DirEntry *entry, const char *pattern, int *endOfList)
{
    *endOfList = 1;
    WIN32_FIND_DATAA found;
    int end = 0;
    Status status = !SearchHandle ? StartSearch(directory, pattern, &found) : FetchNext(&found, &end);
    while (status == Ok && !end && !Wanted(found.cFileName))
        status = FetchNext(&found, &end);
    if (status != Ok || end)
        return status;

    strcpy(entry->name, FileNamePart(found.cFileName));
    entry->fileSize = found.nFileSizeLow;
    entry->attributes = found.dwFileAttributes;
    entry->kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Directory : File;
    *endOfList = 0;
    return Ok;
}

namespace {
// Stores one entry at the end of the listing, growing both buffers first.
Status AppendEntry(const DirEntry &entry, int count, size_t *poolUsed, char **pool, ListingEntry **listed)
{
    void *block = *listed;
    Status status = BufferReserve(&block, (count + 1) * sizeof(ListingEntry), FirstEntries * sizeof(ListingEntry));
    *listed = static_cast<ListingEntry *>(block);
    size_t nameSize = strlen(entry.name) + 1;
    if (status == Ok) {
        block = *pool;
        status = BufferReserve(&block, *poolUsed + nameSize, PoolBlock);
        *pool = static_cast<char *>(block);
    }
    if (status != Ok)
        return status;

    ListingEntry &slot = (*listed)[count];
    slot.kind = entry.kind;
    slot.fileSize = entry.fileSize;
    slot.attributes = entry.attributes;
    slot.nameOffset = static_cast<uint32_t>(*poolUsed);
    memcpy(*pool + *poolUsed, entry.name, nameSize);
    *poolUsed += nameSize;
    return Ok;
}
} // namespace

Status ListDirectory(int *count, char **pool, ListingEntry **listed, const char *directory, unsigned flags)
{
    *count = 0;
    void *entryBlock = nullptr;
    void *poolBlock = nullptr;
    Status status = BufferAllocate(&entryBlock, FirstEntries * sizeof(ListingEntry));
    if (status == Ok)
        status = BufferAllocate(&poolBlock, PoolBlock);
    *listed = static_cast<ListingEntry *>(entryBlock);
    *pool = static_cast<char *>(poolBlock);
    if (status != Ok)
        return status;

    size_t poolUsed = 0;
    int held = 0;
    ResetDirSearch();
    for (;;) {
        DirEntry entry;
        int end;
        status = NextDirEntry(directory, &entry, "*.*", &end);
        if (status != Ok || end)
            break;
        if (FilteredOut(entry, flags))
            continue;
        status = AppendEntry(entry, held, &poolUsed, pool, listed);
        if (status != Ok)
            break;
        ++held;
    }
    *count = held;
    EndDirSearch();
    return status;
}
