// The journal of one install run: every change the install actions made,
// newest first, so that a failed install can be undone and a successful one
// committed. Plain data and pure code: the system calls that undo a change
// or finish it are the caller's (install/transaction.cpp), handed in, so the
// host tests run the journal's logic under the sanitizers.
//
// The verbs are the only way in: an action journals a change before it makes
// it (a failed entry means it must not make it); RollBackJournal undoes the
// changes newest first and ends the journal; CommitJournal finishes them and
// ends the journal. A change is journalled
// once: a retried action that journals it again keeps the first entry, so
// the earliest kept file and the earliest value are never lost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/status.h"

enum JournalKind : uint8_t {
    JournalDirectory, // a directory the run created
    JournalFile,      // a file the run created (type JournalCreated) or replaced (JournalReplaced)
    JournalKey,       // a registry key the run created (HKLM\key)
    JournalValue,     // a registry value the run wrote, with its earlier type and data
};

// The type of a file entry.
constexpr uint32_t JournalCreated = 0;
constexpr uint32_t JournalReplaced = 1;
// The earlier type of a value that did not exist.
constexpr uint32_t JournalAbsent = 0xFFFFFFFFu;

struct JournalEntry {
    JournalEntry *older;
    JournalKind kind;
    uint32_t type;
    uint32_t size;       // bytes of `data`
    const uint8_t *data; // the earlier value's bytes, in the same heap block
    char path[1];        // the path text, NUL-terminated; the block holds all of it
};

// ---- Written by the journal's verbs only; newest entry first, null when
// empty.
extern JournalEntry *TheJournal;

// The entry of `kind` that names `path` (ASCII letter case aside), or null.
const JournalEntry *FindChange(JournalKind kind, const char *path);

// Writes a new entry to the journal's file (install/journal_file.h), before
// it joins the journal; null keeps the journal in memory only (the host
// tests, and a journal read back from its file).
using WriteChange = Status (*)(const JournalEntry *entry);
extern WriteChange JournalWriter;

// Journals a change that is about to be made: Ok, or a failed status (code
// 0, nothing journalled) when there is no memory or the writer fails, and the
// change must then not be made. Ok without a new entry when the change is
// journalled already.
Status JournalChange(JournalKind kind, const char *path, uint32_t type, const void *data, uint32_t size);


// Undoes one change; Ok when it is undone (or was never made).
using UndoChange = Status (*)(const JournalEntry *entry);
// Finishes one change of a successful run (deletes a kept file).
using FinishChange = void (*)(const JournalEntry *entry);

// Undoes every change, newest first, and empties the journal. Ok when each
// was undone; otherwise the first failure's status (its report restored
// after the later steps). A change that could not be undone is forgotten
// too: a later commit must never delete the earlier file it kept aside,
// which the next run's cleanup puts back instead.
Status RollBackJournal(UndoChange undo);

// Finishes every change, newest first, and empties the journal.
void CommitJournal(FinishChange finish);
