/*
 * Keeps the run's changes as a singly linked list of heap blocks in TheJournal, newest first.
 * JournalChange, and TakeEntry for LoadJournal's parse (which hands entries over oldest first),
 * build each entry with NewEntry and prepend it. FindChange searches the list. RollBackJournal and
 * CommitJournal walk it from the newest entry, hand each entry to the caller's function, free it
 * and leave the list empty.
 */
#include "install/journal.h"

#include <cstdlib>
#include <cstring>

#include "install/install_record.h"
#include "install/journal_file.h"

JournalEntry *TheJournal = nullptr;
WriteChange JournalWriter = nullptr;

const JournalEntry *FindChange(JournalKind kind, const char *path)
{
    for (const JournalEntry *entry = TheJournal; entry; entry = entry->older)
        if (entry->kind == kind && SamePathText(entry->path, path))
            return entry;
    return nullptr;
}

// A new entry, not linked in yet; null when there is no memory.
static JournalEntry *NewEntry(JournalKind kind, const char *path, uint32_t type, const void *data, uint32_t size)
{
    size_t length = strlen(path);
    // One block holds the entry, its path and its data. path[1] already counts the path's NUL, so
    // length + size more bytes fit the path text and, right after that NUL, the data.
    JournalEntry *entry = static_cast<JournalEntry *>(malloc(sizeof(JournalEntry) + length + size));
    if (!entry)
        return nullptr;
    entry->kind = kind;
    entry->type = type;
    entry->size = size;
    memcpy(entry->path, path, length + 1);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(entry->path + length + 1);
    if (size)
        memcpy(bytes, data, size);
    entry->data = bytes;
    entry->older = TheJournal;
    return entry;
}

Status JournalChange(JournalKind kind, const char *path, uint32_t type, const void *data, uint32_t size)
{
    if (FindChange(kind, path))
        return Ok;
    JournalEntry *entry = NewEntry(kind, path, type, data, size);
    if (!entry)
        return ReportOwnError("There is not enough memory to record the change of %s.", path);
    // The writer runs before the entry joins the list, so a change that could not be written ahead
    // is neither journalled nor made.
    Status status = JournalWriter ? JournalWriter(entry) : Ok;
    if (status != Ok) {
        free(entry);
        return status;
    }
    TheJournal = entry;
    return Ok;
}

static bool TakeEntry(JournalKind kind, const char *path, uint32_t type, const uint8_t *data, uint32_t size)
{
    JournalEntry *entry = NewEntry(kind, path, type, data, size);
    if (entry)
        TheJournal = entry;
    return entry != nullptr;
}

JournalProblem LoadJournal(const char *text, size_t size, char *directory, int *problemLine)
{
    JournalProblem problem = ParseJournal(text, size, directory, TakeEntry, problemLine);
    if (problem != JournalValid)
        CommitJournal([](const JournalEntry *) {});
    return problem;
}

Status RollBackJournal(UndoChange undo)
{
    ErrorReport first = {};
    Status result = Ok;
    while (JournalEntry *entry = TheJournal) {
        // Later undos may overwrite TheErrorReport, so the first failure's report is copied here
        // and put back after the loop.
        if (undo(entry) != Ok && result == Ok) {
            first = TheErrorReport;
            result = &TheErrorReport;
        }
        TheJournal = entry->older;
        free(entry);
    }
    if (result != Ok)
        TheErrorReport = first;
    return result;
}

void CommitJournal(FinishChange finish)
{
    while (JournalEntry *entry = TheJournal) {
        finish(entry);
        TheJournal = entry->older;
        free(entry);
    }
}
