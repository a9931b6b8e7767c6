#include "install/journal.h"

#include <cstdlib>
#include <cstring>

#include "install/install_record.h"

JournalEntry *TheJournal = nullptr;

const JournalEntry *FindChange(JournalKind kind, const char *path)
{
    for (const JournalEntry *entry = TheJournal; entry; entry = entry->older)
        if (entry->kind == kind && SamePathText(entry->path, path))
            return entry;
    return nullptr;
}

Status RecordChange(JournalKind kind, const char *path, uint32_t type, const void *data, uint32_t size)
{
    if (FindChange(kind, path))
        return Ok;
    size_t length = strlen(path);
    JournalEntry *entry = static_cast<JournalEntry *>(malloc(sizeof(JournalEntry) + length + size));
    if (!entry)
        return RecordOwnError("There is not enough memory to record the change of %s.", path);
    entry->kind = kind;
    entry->type = type;
    entry->size = size;
    memcpy(entry->path, path, length + 1);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(entry->path + length + 1);
    if (size)
        memcpy(bytes, data, size);
    entry->data = bytes;
    entry->older = TheJournal;
    TheJournal = entry;
    return Ok;
}

Status RollBackJournal(UndoChange undo)
{
    ErrorRecord first = {};
    Status result = Ok;
    while (JournalEntry *entry = TheJournal) {
        if (undo(entry) != Ok && result == Ok) {
            first = TheErrorRecord;
            result = &TheErrorRecord;
        }
        TheJournal = entry->older;
        free(entry);
    }
    if (result != Ok)
        TheErrorRecord = first;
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
