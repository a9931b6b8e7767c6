// Extraction benchmark (run by tools/bench-extract; not a test).
//
// usage: extract_bench OUTDIR STORED_SMALL STORED_LARGE DEFLATED_SMALL DEFLATED_LARGE
//
// Each archive holds one entry, payload.bin. The archive is mapped read-only,
// as the system maps the installer's resource, and opened in place. For each
// archive the program times ExtractEntry against the limit of what it does:
// - stored: one plain WriteFile of the same bytes to a new file;
// - deflated: bare zlib raw inflate of the same stream in 32 KiB passes,
//   each written with WriteFile;
// and the CRC-32 of the entry alone, and the flush to disk that extraction
// does before it closes the file, each timed on its own.
// Then it measures peak memory for the small and the large entry of each
// kind, each in a child process of its own (peaks never fall within a
// process), against a child that only maps and reads the archive.
//
// Child mode: extract_bench --memory extract|map ARCHIVE OUTDIR RESULTFILE
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "package/archive.h"
#include "package/crc32.h"
#include "package/extract.h"
#include "tests/bench_clock.h"

namespace {

const char EntryName[] = "payload.bin";
constexpr int Rounds = 7;
constexpr double MiB = 1024.0 * 1024.0;

// The machine-readable lines "figure: NAME VALUE UNIT", printed last.
std::string Figures;

struct Mapping {
    HANDLE file;
    HANDLE mapping;
    const uint8_t *bytes;
    uint32_t size;
};

[[noreturn]] void Fail(const char *what, const char *detail)
{
    fprintf(stderr, "extract_bench: %s %s (last error %lu)\n", what, detail, GetLastError());
    exit(1);
}

Mapping MapArchive(const char *path)
{
    Mapping m = {};
    m.file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m.file == INVALID_HANDLE_VALUE)
        Fail("cannot open", path);
    m.size = GetFileSize(m.file, nullptr);
    m.mapping = CreateFileMappingA(m.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m.mapping)
        Fail("cannot map", path);
    m.bytes = static_cast<const uint8_t *>(MapViewOfFile(m.mapping, FILE_MAP_READ, 0, 0, 0));
    if (!m.bytes)
        Fail("cannot view", path);
    if (OpenArchiveBytes(m.bytes, m.size) != Ok)
        Fail("not an archive:", path);
    return m;
}

void Unmap(Mapping &m)
{
    UnmapViewOfFile(m.bytes);
    CloseHandle(m.mapping);
    CloseHandle(m.file);
    memset(&ThePackage, 0, sizeof ThePackage);
}

// Reads every page once, so that no timed run pays the first touch (and the
// pages count in the working set, as extraction makes them count).
void TouchPages(const Mapping &m)
{
    volatile unsigned sum = 0;
    for (uint32_t at = 0; at < m.size; at += 4096)
        sum = sum + m.bytes[at];
}

// The best of the rounds: other work on the machine only ever adds time.
double Best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

HANDLE CreateOutput(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("cannot create", path.c_str());
    return file;
}

void WriteOrFail(HANDLE file, const uint8_t *data, uint32_t length)
{
    while (length != 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, length, &written, nullptr) || written == 0)
            Fail("cannot write", "");
        data += written;
        length -= written;
    }
}

double TimeExtract(const std::string &directory, const std::string &output)
{
    DeleteFileA(output.c_str());
    double start = Seconds();
    Status status = ExtractEntry(EntryName, directory.c_str());
    double seconds = Seconds() - start;
    if (status != Ok)
        Fail("extraction failed:", status->text);
    return seconds;
}

// The flush to disk that ExtractEntry does before it closes the file, timed
// on its own after each run of the limit: the limit leaves it out.
double LastFlush;

void TimeFlush(HANDLE file)
{
    double start = Seconds();
    if (!FlushFileBuffers(file))
        Fail("cannot flush", "");
    LastFlush = Seconds() - start;
}

double TimePlainWrite(const std::string &output, const uint8_t *data, uint32_t length)
{
    DeleteFileA(output.c_str());
    double start = Seconds();
    HANDLE file = CreateOutput(output);
    WriteOrFail(file, data, length);
    double seconds = Seconds() - start;
    TimeFlush(file);
    start = Seconds();
    CloseHandle(file);
    return seconds + Seconds() - start;
}

double TimeBareInflate(const std::string &output, const uint8_t *data, uint32_t compressedSize)
{
    DeleteFileA(output.c_str());
    static uint8_t buffer[32768];
    double start = Seconds();
    HANDLE file = CreateOutput(output);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = compressedSize;
    if (inflateInit2(&stream, -15) != Z_OK)
        Fail("inflateInit2", "");
    int code;
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_SYNC_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END)
            Fail("inflate", "");
        WriteOrFail(file, buffer, sizeof buffer - stream.avail_out);
    } while (code == Z_OK);
    inflateEnd(&stream);
    double seconds = Seconds() - start;
    TimeFlush(file);
    start = Seconds();
    CloseHandle(file);
    return seconds + Seconds() - start;
}

// The CRC-32 of the entry's content alone, over memory.
double TimeCrc(const uint8_t *data, uint32_t length)
{
    double start = Seconds();
    volatile uint32_t crc = Crc32(0, data, length);
    (void)crc;
    return Seconds() - start;
}

struct Entry {
    LocalHeader header;
    const uint8_t *data;
};

Entry FindPayload()
{
    Entry entry;
    if (!ReadLocalHeader(FindEntryByName(EntryName), &entry.header, &entry.data))
        Fail("no entry", EntryName);
    return entry;
}

void TimeArchive(const char *archive, const std::string &directory)
{
    std::string output = directory + "\\" + EntryName;
    Mapping m = MapArchive(archive);
    TouchPages(m);
    Entry entry = FindPayload();
    bool stored = entry.header.method == 0;

    // One untimed round warms the file system and the caches.
    TimeExtract(directory, output);
    std::vector<double> extract, limit, flush;
    auto timeLimit = [&] {
        double seconds = stored ? TimePlainWrite(output, entry.data, entry.header.uncompressedSize)
                                : TimeBareInflate(output, entry.data, entry.header.compressedSize);
        flush.push_back(LastFlush);
        return seconds;
    };
    // The two take turns going first, so that neither always follows the
    // other's freshly deleted file.
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0) {
            extract.push_back(TimeExtract(directory, output));
            limit.push_back(timeLimit());
        } else {
            limit.push_back(timeLimit());
            extract.push_back(TimeExtract(directory, output));
        }
    }
    // The CRC over the inflated bytes: the extracted file, read into memory.
    std::vector<uint8_t> content;
    const uint8_t *crcData = entry.data;
    if (!stored) {
        content.resize(entry.header.uncompressedSize);
        HANDLE file = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD got = 0;
        ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
        CloseHandle(file);
        crcData = content.data();
    }
    std::vector<double> crc;
    for (int round = 0; round < Rounds; ++round)
        crc.push_back(TimeCrc(crcData, entry.header.uncompressedSize));
    DeleteFileA(output.c_str());

    double e = Best(extract), l = Best(limit), c = Best(crc), f = Best(flush);
    double megabytes = entry.header.uncompressedSize / MiB;
    printf("%-8s %7.1f MiB (archive %7.1f MiB): ExtractEntry %6.3f s (%6.1f MiB/s), %-18s %6.3f s (%6.1f MiB/s), "
           "ratio %.3f; CRC-32 alone %6.3f s, ratio to the limit plus the CRC %.3f\n",
           stored ? "stored" : "deflated", megabytes, m.size / MiB, e, megabytes / e,
           stored ? "plain WriteFile" : "bare inflate+write", l, megabytes / l, e / l, c, e / (l + c));
    printf("%-8s the flush of the written file alone %6.3f s; ratio to the limit plus the CRC and the flush %.3f\n",
           stored ? "stored" : "deflated", f, e / (l + c + f));
    fflush(stdout);
    char figures[640];
    const char *kind = stored ? "stored" : "deflated";
    snprintf(figures, sizeof figures,
             "figure: extract_%s_%.0fMiB_speed %.1f MiB/s\nfigure: extract_%s_%.0fMiB_ratio %.3f x\n"
             "figure: extract_%s_%.0fMiB_ratio_with_crc %.3f x\n"
             "figure: extract_%s_%.0fMiB_flush %.1f ms\nfigure: extract_%s_%.0fMiB_ratio_with_crc_and_flush %.3f x\n",
             kind, megabytes, megabytes / e, kind, megabytes, e / l, kind, megabytes, e / (l + c), kind, megabytes,
             f * 1000, kind, megabytes, e / (l + c + f));
    Figures += figures;
    Unmap(m);
}

// ---- Memory, in child processes

int MemoryChild(const char *mode, const char *archive, const char *directory, const char *resultFile)
{
    Mapping m = MapArchive(archive);
    if (strcmp(mode, "map") == 0)
        TouchPages(m);
    else if (ExtractEntry(EntryName, directory) != Ok)
        Fail("extraction failed:", TheErrorReport.text);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    FILE *out = fopen(resultFile, "w");
    if (!out)
        Fail("cannot write", resultFile);
    fprintf(out, "%lu %lu\n", static_cast<unsigned long>(counters.PeakPagefileUsage),
            static_cast<unsigned long>(counters.PeakWorkingSetSize));
    fclose(out);
    return 0;
}

struct Peaks {
    double pagefile;
    double workingSet;
};

Peaks RunMemoryChild(const char *mode, const char *archive, const std::string &directory)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string resultFile = directory + "\\memory.txt";
    std::string command = std::string("\"") + self + "\" --memory " + mode + " \"" + archive + "\" \"" + directory +
                          "\" \"" + resultFile + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        Fail("cannot start", command.c_str());
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    unsigned long pagefile = 0, workingSet = 0;
    FILE *in = fopen(resultFile.c_str(), "r");
    if (!in || fscanf(in, "%lu %lu", &pagefile, &workingSet) != 2)
        Fail("no memory figures from", command.c_str());
    fclose(in);
    DeleteFileA(resultFile.c_str());
    DeleteFileA((directory + "\\" + EntryName).c_str());
    return {pagefile / MiB, workingSet / MiB};
}

void MeasureMemory(const char *kind, const char *small, const char *large, const std::string &directory)
{
    for (const char *archive : {small, large}) {
        Mapping m = MapArchive(archive);
        uint32_t entrySize = FindPayload().header.uncompressedSize;
        double archiveSize = m.size / MiB;
        Unmap(m);
        Peaks extract = RunMemoryChild("extract", archive, directory);
        Peaks mapOnly = RunMemoryChild("map", archive, directory);
        printf("%-8s entry %7.1f MiB, archive mapped %7.1f MiB: peak pagefile %7.1f MiB (map only %7.1f, +%5.1f), "
               "peak working set %7.1f MiB (map only %7.1f, +%5.1f)\n",
               kind, entrySize / MiB, archiveSize, extract.pagefile, mapOnly.pagefile,
               extract.pagefile - mapOnly.pagefile, extract.workingSet, mapOnly.workingSet,
               extract.workingSet - mapOnly.workingSet);
        fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && strcmp(argv[1], "--memory") == 0)
        return MemoryChild(argv[2], argv[3], argv[4], argv[5]);
    if (argc != 6) {
        fprintf(stderr, "usage: extract_bench OUTDIR STORED_SMALL STORED_LARGE DEFLATED_SMALL DEFLATED_LARGE\n");
        return 2;
    }
    std::string directory = argv[1];
    CreateDirectoryA(directory.c_str(), nullptr);

    printf("Time (best of %d rounds after one warm-up round):\n", Rounds);
    for (int i = 2; i <= 5; ++i)
        TimeArchive(argv[i], directory);

    printf("Peak memory (each figure from a child process of its own):\n");
    MeasureMemory("stored", argv[2], argv[3], directory);
    MeasureMemory("deflated", argv[4], argv[5], directory);
    fputs(Figures.c_str(), stdout);
    return 0;
}
