// libFuzzer target of the archive reader: any byte range is opened, every
// entry walked, every local header read, every entry viewed and every
// viewed byte touched. Run by tools/fuzz-archive.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "package/archive.h"
#include "tests/archive_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    // A block of exactly the input's size, so that AddressSanitizer reports
    // a read one byte past it.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (size > 0)
        memcpy(bytes.get(), input, size);
    ThePackage = PackageArchive{};
    if (OpenArchiveBytes(bytes.get(), static_cast<uint32_t>(size)) != Ok)
        return 0;

    static char name[0x10000 + 1];
    volatile uint8_t sum = 0;
    const uint8_t *start = nullptr;
    const uint8_t *resume = nullptr;
    while (const uint8_t *local = FindEntry(nullptr, start, name, &resume)) {
        LocalHeader header;
        const uint8_t *data;
        if (ReadLocalHeader(local, &header, &data)) {
            uint32_t length = header.method == 0 ? header.uncompressedSize : header.compressedSize;
            for (uint32_t i = 0; i < length; ++i)
                sum = sum + data[i];
        }

        // The name just delivered finds an entry again, and its view lies
        // inside the archive.
        const uint8_t *view = nullptr;
        uint32_t viewLength = 0;
        ViewEntry(name, &view, &viewLength);
        if (view) {
            if (viewLength > static_cast<size_t>(ThePackage.end - view))
                __builtin_trap();
            for (uint32_t i = 0; i < viewLength; ++i)
                sum = sum + view[i];
            ReleaseEntryView(&view);
        }
        if (!resume || resume == start)
            __builtin_trap();
        start = resume;
    }
    return 0;
}
