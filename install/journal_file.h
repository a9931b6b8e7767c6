// The journal's file: the changes of an install run written ahead, one line
// each, so that a run stopped by a kill or a power cut can be rolled back by
// the next run of either program. Pure text code: the system calls that
// write, flush and read the file are install/transaction.cpp's, and the host
// tests and the fuzzer run this under the sanitizers.
//
// The file is text, every line ending in CR LF:
//
//     Quenlit install journal 2                    the first line, exactly
//     dir:C:\Program Files\Orlenby\Quenlit         the run's install directory
//     made:C:\Program Files\Orlenby                a directory about to be made
//     new:C:\Program Files\Orlenby\Quenlit\Italian.dic     a file about to be made
//     kept:C:\...\Uninstall.exe                    a file about to be kept aside (ol~) and replaced
//     key:HKLM\Software\Orlenby                    a registry key about to be made
//     value:HKLM\...\OrlenbyQuenlit\DisplayName    a value about to be written; it was absent
//     value:HKLM\Software\Orlenby\Quenlit\|1|433a5c5100    its earlier type and data (hex)
//
// As in the record, "journal 2" says the rest is UTF-8 and "journal 1"
// the system's legacy code page; the reader takes the text in its own code
// page (TextToOwnCodePage). The earlier data of a value stays as the
// program that wrote the line read it.
//
// A line is written and flushed before its change is made. The text after
// the last CR LF, and a last line that is not valid, is the entry that was
// being written when the run stopped: its change was never made, so it is
// ignored. Every other line must be valid.
//
// Only administrators can write where the file lives, but it is read as
// untrusted input all the same, as the install record is: a line is honoured
// only when it names what the installer itself changes for the install
// directory (a level of its directory chain, one of the product's files or
// the record in it, a level of the product's registry keys, one of the
// product's values), so what a journal can make a rollback touch is fixed by
// the program, never by the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "install/install_record.h"
#include "install/journal.h"

inline constexpr char JournalHeader[] = "Quenlit install journal 1";
inline constexpr char JournalUtf8Header[] = "Quenlit install journal 2";
static_assert(sizeof JournalHeader == sizeof JournalUtf8Header, "one length for both headers");
// In the program-files folder (install/transaction.cpp says why).
inline constexpr char JournalFileName[] = "Orlenby Quenlit setup.journal";

// Bounds: the earlier data of one value (the quiet uninstall command of 522
// characters, three bytes each in UTF-8), one line with its CR LF and NUL,
// and the whole file (129 levels, three files, the keys and fifteen values
// of the longest data fit it).
constexpr uint32_t JournalValueLimit = 2048;
constexpr size_t JournalLineSize = PathTextSize + 32 + 2 * JournalValueLimit;
constexpr size_t JournalSizeLimit = 3 * 131072;

enum JournalProblem {
    JournalValid,
    JournalTooLarge,      // more than JournalSizeLimit bytes
    JournalNotOurs,       // the first line is not JournalHeader
    JournalBadLine,       // a line too long, with a NUL or without CR LF
    JournalUnknownLine,   // no known prefix, or a second dir: line
    JournalBadDirectory,  // the second line is not dir: with a clean directory
    JournalPathOutside,   // a path the installer would not change
    JournalForeignKey,    // a registry path that is not the product's
    JournalBadValue,      // a value's earlier type or data not well formed
    JournalNoMemory,      // the entries did not fit in memory
    JournalBadText,       // a character that is not one of the program's code page
};

// True when the text starts with JournalUtf8Header and its CR LF.
bool IsUtf8Journal(const char *text, size_t size);

// A short English text for a problem ("" for JournalValid).
const char *JournalProblemText(JournalProblem problem);

// The header and the dir: line of a run into `directory` (normalized and
// clean), into `text` (JournalLineSize bytes); its length.
size_t FormatJournalStart(const char *directory, char *text);

// The line of one change, CR LF included, into `line` (JournalLineSize
// bytes); its length, 0 when the change has no line (a value's data larger
// than JournalValueLimit).
size_t FormatJournalLine(JournalKind kind, const char *path, uint32_t type, const uint8_t *data, uint32_t size,
                         char *line);

// Takes one entry of a valid journal, oldest first; false when there is no
// memory for it.
using TakeJournalEntry = bool (*)(JournalKind kind, const char *path, uint32_t type, const uint8_t *data,
                                  uint32_t size);

// Reads `size` bytes of a journal: the install directory into `directory`
// (PathTextSize bytes) and each entry handed to `take`, then JournalValid.
// Nothing is handed on before the whole file is checked. On a problem,
// *problemLine says where (1-based).
JournalProblem ParseJournal(const char *text, size_t size, char *directory, TakeJournalEntry take,
                            int *problemLine);

// ParseJournal into the empty journal (install/journal.h), whose entries are
// then the file's, newest first; on a problem the journal stays empty. An
// empty directory means the run stopped before it named one: nothing to
// undo.
JournalProblem LoadJournal(const char *text, size_t size, char *directory, int *problemLine);
