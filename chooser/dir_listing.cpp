// The pure half of the directory listing: growable buffers, path texts,
// sorting and release. The directory search itself is in dir_search.cpp.
#include "chooser/dir_listing.h"

#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A buffer's block starts with a header that holds the size last asked for;
// the caller's bytes follow it. So BufferReserve's capacity is the same on
// every heap (msvcrt's and the host's would report different slack), and the
// header keeps the caller's bytes aligned as malloc's own are.
namespace {
constexpr size_t HeaderSize = 16;
static_assert(HeaderSize >= sizeof(size_t) && HeaderSize % alignof(std::max_align_t) == 0);

// The system's code for "not enough memory", which every heap failure is
// reported with; the message is the system's own text for it.
constexpr int32_t NotEnoughMemoryCode = 8;

unsigned char *BlockOf(void *buffer)
{
    return static_cast<unsigned char *>(buffer) - HeaderSize;
}

Status HeapFailure(const char *callName, size_t size)
{
    return ReportCodeError(NotEnoughMemoryCode, callName, "%lu", static_cast<unsigned long>(size));
}

// Gives `block` (a block of ours, or null for a new one) `size` bytes for
// the caller and stores the buffer; a failure is reported as `callName`'s,
// with the buffer unchanged.
Status Reallocate(void **buffer, unsigned char *block, size_t size, const char *callName)
{
    if (size > SIZE_MAX - HeaderSize)
        return HeapFailure(callName, size);
    block = static_cast<unsigned char *>(realloc(block, HeaderSize + size));
    if (!block)
        return HeapFailure(callName, size);
    memcpy(block, &size, sizeof size);
    *buffer = block + HeaderSize;
    return Ok;
}
} // namespace

size_t BufferCapacity(const void *buffer)
{
    if (!buffer)
        return 0;
    size_t size;
    memcpy(&size, static_cast<const unsigned char *>(buffer) - HeaderSize, sizeof size);
    return size;
}

Status BufferAllocate(void **buffer, size_t size)
{
    return Reallocate(buffer, nullptr, size, "malloc");
}

Status BufferFree(void **buffer)
{
    if (*buffer)
        free(BlockOf(*buffer));
    *buffer = nullptr;
    return Ok;
}

Status BufferResize(void **buffer, size_t size)
{
    if (!*buffer)
        return BufferAllocate(buffer, size);
    return Reallocate(buffer, BlockOf(*buffer), size, "realloc");
}

Status BufferReserve(void **buffer, size_t needed, size_t block)
{
    size_t capacity = BufferCapacity(*buffer);
    bool full = needed >= capacity;
    bool tooRoomy = capacity > needed && capacity - needed > block;
    if (!full && !tooRoomy)
        return Ok;
    // The smallest whole number of blocks that is more than `needed`.
    if (block == 0 || needed / block >= SIZE_MAX / block)
        return HeapFailure("realloc", needed);
    return BufferResize(buffer, block * (needed / block + 1));
}

char *JoinPath(char *path, size_t capacity, const char *tail)
{
    size_t length = strlen(path);
    bool separator = length == 0 || path[length - 1] != '\\';
    size_t tailLength = strlen(tail);
    if (length + (separator ? 1 : 0) + tailLength + 1 > capacity)
        return nullptr;
    if (separator)
        path[length++] = '\\';
    memcpy(path + length, tail, tailLength + 1);
    return path;
}

const char *FileNamePart(const char *path)
{
    for (char separator : {'\\', '/', ':'}) {
        if (const char *last = strrchr(path, separator))
            return last + 1;
    }
    return path;
}

bool IsDotName(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int CompareNames(const char *left, const char *right)
{
    auto fold = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
    };
    for (;; ++left, ++right) {
        int difference = fold(*left) - fold(*right);
        if (difference != 0 || *left == '\0')
            return difference;
    }
}

// A Shell sort: a fraction of std::sort's code, and with these gaps (each
// beyond 701 about 2.25 times the next) as quick for the few thousand names
// a folder holds.
void SortListing(int count, const char *pool, ListingEntry *listed)
{
    static constexpr int Gaps[] = {1, 4, 10, 23, 57, 132, 301, 701, 1577, 3548, 7983, 17961, 40412, 90927, 204585, 460316, 1035711};
    int gapIndex = 0;
    while (gapIndex + 1 < static_cast<int>(std::size(Gaps)) && Gaps[gapIndex + 1] < count)
        ++gapIndex;
    for (; gapIndex >= 0; --gapIndex) {
        const int gap = Gaps[gapIndex];
        for (int i = gap; i < count; ++i) {
            ListingEntry moving = listed[i];
            int j = i;
            for (; j >= gap && CompareNames(pool + moving.nameOffset, pool + listed[j - gap].nameOffset) < 0; j -= gap)
                listed[j] = listed[j - gap];
            listed[j] = moving;
        }
    }
}

Status FreeListing(char **pool, ListingEntry **listed)
{
    void *block = *pool;
    BufferFree(&block);
    *pool = nullptr;
    block = *listed;
    BufferFree(&block);
    *listed = nullptr;
    return Ok;
}
