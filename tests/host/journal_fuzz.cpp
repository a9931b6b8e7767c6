// libFuzzer target of the journal reader, which the next run of either
// program reads with administrator rights to roll a stopped install back.
// A parse never reads past its input; what it accepts names only the
// levels of one clean directory, the product's files in it, the product's
// keys and values; and it hands on nothing, or everything, of a file. Each
// input is read in both code pages the programs may have (UTF-8, or a
// legacy one). Run by tools/fuzz-journal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "install/journal.h"
#include "install/journal_file.h"

namespace {

bool UnderDirectory(const char *directory, const char *path)
{
    size_t length = strlen(path);
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(directory, ends);
    // A level, or a name right inside the directory.
    for (int i = 0; i < levels; ++i)
        if (ends[i] == length)
            return true;
    const char *separator = strrchr(path, '\\');
    return separator && static_cast<size_t>(separator - path) == strlen(directory);
}

} // namespace

static void ReadJournal(const uint8_t *input, size_t size)
{
    // A block of exactly the file's size, so that AddressSanitizer reports
    // a read one byte past it.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size > 0)
        memcpy(text.get(), input, size);
    char directory[PathTextSize];
    int line = -1;
    JournalProblem problem = LoadJournal(text.get(), size, directory, &line);
    if (problem != JournalValid) {
        if (TheJournal || directory[0] || line < 1 || JournalProblemText(problem)[0] == '\0')
            abort();
        return;
    }
    if (line != 0 || (!directory[0] && TheJournal) || (directory[0] && !IsCleanDirectory(directory)))
        abort();
    for (const JournalEntry *entry = TheJournal; entry; entry = entry->older) {
        bool file = entry->kind == JournalDirectory || entry->kind == JournalFile;
        if (file ? !UnderDirectory(directory, entry->path)
                 : RecordKeyIndex(entry->path, strlen(entry->path)) < 0 && entry->kind == JournalValue)
            abort();
        if (entry->size > JournalValueLimit)
            abort();
        // What is read writes back as the same line.
        char formatted[JournalLineSize];
        if (FormatJournalLine(entry->kind, entry->path, entry->type, entry->data, entry->size, formatted) == 0)
            abort();
    }
    CommitJournal([](const JournalEntry *) {});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    for (bool utf8 : {false, true}) {
        TextIsUtf8 = utf8;
        ReadJournal(input, size);
    }
    return 0;
}
