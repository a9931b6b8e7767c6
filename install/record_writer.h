// The install record's writer: the lines that the install actions
// (install/install_actions.h) gather, and the file install.log that a
// successful install writes from them (install/install_record.h), where
// the uninstaller reads them.
//
// Each action, when it succeeds, links one line naming what it created in
// at the head of RecordLines. The lines live on the heap until the process
// ends. At the end of a successful install, WriteInstallRecord writes them
// to install.log in the install directory.
#pragma once

#include <cstddef>

#include "install/install_record.h"
#include "system/status.h"

// A line of the record and its next older neighbour; `text` ends in CR LF
// and NUL and lives in the same heap block as the node.
struct RecordLine {
    RecordLine *next;
    char *text;
};

// ---- Written by AppendRecordLine only; newest line first, null when empty.
extern RecordLine *RecordLines;

// A line's characters, terminator included, and the bytes that hold them
// (up to three each in UTF-8).
constexpr size_t RecordLineCharacters = 520;
constexpr size_t RecordLineSize = 3 * RecordLineCharacters;

// Links the formatted line, CR LF added, in at the head. An empty
// line, a formatting failure or a failed allocation add nothing, and a line
// longer than RecordLineCharacters - 3 characters is cut to that length. The lines
// of the install sequence are far shorter (a directory has at most 259
// characters); a cut line that reached the install record would make the
// uninstaller refuse the record, never act on a wrong path.
void AppendRecordLine(const char *format, ...) PRINTF_LIKE(1, 2);

// What install.log in the canonical install `directory` is: *ours when it
// starts with the record's header (install/install_record.h), and its
// problem as a record; on RecordValid *record says what it claims. A file
// that is missing or cannot be read is RecordNotOurs and names nothing.
RecordProblem ReadRecordIn(const char *directory, bool *ours, InstallRecord *record);

// Writes the install record, install.log in `directory`, from the lines of
// the last run of the install sequence (RecordLines back to its newest dir:
// line) and the levels of the directory chain that an install of ours
// created: in this run (the journal), or as the record already there says.
// It is written beside the real name, flushed, and put in place as a
// product file is (install/transaction.h). A file of
// that name that the installer did not write (no record header) is never
// overwritten: the install fails, so that the user can move it and retry.
Status WriteInstallRecord(const char *directory);
