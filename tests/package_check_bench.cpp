// Benchmark of the start-up check of the package (run by
// tools/bench-package-check; not a test). Prints figures, asserts nothing.
//
// usage: package_check_bench LARGE_ARCHIVE LARGE_RECORD
//
// 1. The installer's own package, as this program's PACKAGE and
//    PACKAGECHECK resources (the installer's .rc lines): OpenCheckedPackage
//    the first time (the resource's pages are touched for the first time)
//    and the best of several later runs.
// 2. A large archive (1 GiB from the script) mapped read-only from its file,
//    as the system maps an executable's resources: CheckArchiveBytes the
//    first time after mapping and the best of a few later runs, beside
//    the CRC-32 alone over the same bytes, ours and zlib's.
// Built with the product's compiler flags and its package library.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <zlib.h>

#include "package/archive.h"
#include "package/crc32.h"
#include "package/package_check.h"
#include "tests/bench_clock.h"

HINSTANCE AppInstance;

namespace {

const char *const Needed[] = {"licence.txt", "Italian.dic", "Uninstall.exe"};
constexpr size_t NeededCount = sizeof Needed / sizeof Needed[0];
constexpr int Rounds = 5;
constexpr double MiB = 1024.0 * 1024.0;

[[noreturn]] void Fail(const char *what, const char *detail)
{
    fprintf(stderr, "package_check_bench: %s %s (last error %lu; %s)\n", what, detail, GetLastError(),
            TheErrorReport.text);
    exit(1);
}

template <typename Work> double TimeOf(Work work)
{
    double start = Seconds();
    work();
    return Seconds() - start;
}

template <typename Work> double Best(Work work)
{
    double best = 1e9;
    for (int i = 0; i < Rounds; ++i) {
        double seconds = TimeOf(work);
        if (seconds < best)
            best = seconds;
    }
    return best;
}

void OwnPackage()
{
    AppInstance = GetModuleHandleA(nullptr);
    double first = TimeOf([] {
        if (OpenCheckedPackage(Needed, NeededCount) != Ok)
            Fail("the own package fails its check", "");
    });
    double best = Best([] { OpenCheckedPackage(Needed, NeededCount); });
    printf("own package  %9u bytes: OpenCheckedPackage first %8.3f ms, best of %d %8.3f ms (%6.0f MiB/s)\n",
           static_cast<unsigned>(ThePackage.size), first * 1e3, Rounds, best * 1e3, ThePackage.size / MiB / best);
    printf("figure: package_check_own_first %.3f ms\n", first * 1e3);
    printf("figure: package_check_own_best %.3f ms\n", best * 1e3);
}

std::vector<uint8_t> ReadRecord(const char *path)
{
    std::vector<uint8_t> record(PackageCheckRecordSize);
    FILE *file = fopen(path, "rb");
    if (!file || fread(record.data(), 1, record.size(), file) != record.size())
        Fail("cannot read", path);
    fclose(file);
    return record;
}

void LargePackage(const char *archivePath, const char *recordPath)
{
    std::vector<uint8_t> record = ReadRecord(recordPath);
    HANDLE file = CreateFileA(archivePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("cannot open", archivePath);
    uint32_t size = GetFileSize(file, nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const uint8_t *bytes =
        mapping ? static_cast<const uint8_t *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (!bytes)
        Fail("cannot map", archivePath);

    auto check = [&] {
        if (CheckArchiveBytes(bytes, size, record.data(), static_cast<uint32_t>(record.size()), Needed,
                              NeededCount) != Ok)
            Fail("the large archive fails its check", archivePath);
    };
    double first = TimeOf(check);
    double best = Best(check);
    volatile uint32_t sink = 0;
    double crcAlone = Best([&] { sink = Crc32(0, bytes, size); });
    double zlibCrc = Best([&] { sink = static_cast<uint32_t>(crc32(0, bytes, size)); });
    printf("large archive %9u bytes (%.0f MiB): CheckArchiveBytes first %8.3f s, best of %d %8.3f s (%6.0f MiB/s); "
           "CRC-32 alone %8.3f s (%6.0f MiB/s), zlib's %8.3f s (%6.0f MiB/s)\n",
           static_cast<unsigned>(size), size / MiB, first, Rounds, best, size / MiB / best, crcAlone,
           size / MiB / crcAlone, zlibCrc, size / MiB / zlibCrc);
    printf("figure: package_check_%.0fMiB_first %.3f s\n", size / MiB, first);
    printf("figure: package_check_%.0fMiB_best %.3f s\n", size / MiB, best);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: package_check_bench LARGE_ARCHIVE LARGE_RECORD\n");
        return 2;
    }
    OwnPackage();
    LargePackage(argv[1], argv[2]);
    return 0;
}
