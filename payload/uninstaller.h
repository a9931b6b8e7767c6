// The uninstaller's units and what they share, grouped by the file that
// owns them: the entry (payload/uninstall.cpp), the texts, the record and
// files, the registry, and the two roles: the uninstaller the program list
// starts (payload/uninstall_original.cpp) and its temporary copy that
// removes the product (payload/uninstall_copy.cpp).
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/command_line.h"
#include "install/install_record.h"

// ---- payload/uninstall.cpp

// /S: no question and no message; each message goes to the run log alone.
// Written by WinMain only.
extern bool Silent;

// ---- payload/uninstall_text.cpp

// A message being built, always terminated; what does not fit is cut.
struct Text {
    char bytes[4096];
    size_t length;
};

// Appends `length` characters of `part`, as many as the text has room for.
void Append(Text *text, const char *part, size_t length);

// Appends the text `part`.
void Append(Text *text, const char *part);

// Appends a user text of this program, formatted; cut at the end of the
// buffer.
void AppendText(Text *text, unsigned id, ...);

// The system's message for `code`, its trailing line break dropped.
void AppendSystemText(Text *text, DWORD code);

// `left` and then `right` into `target`.
void Copy(char *target, const char *left, const char *right);

// The answer, IDOK when silent.
int Show(const char *message, UINT type);

// Shows `reason` and that nothing was removed; `exitCode`.
int Refuse(const char *reason, int exitCode);

// ---- payload/uninstall_files.cpp

// The install record of the folder the uninstaller runs from.
struct Record {
    char directory[PathTextSize];
    char path[PathTextSize + sizeof RecordFileName];
    InstallRecord entries;
};

// ExitSuccess when the record of `directory` is read and valid; otherwise
// the exit code, after a message saying why.
int LoadRecord(Record *record);

// The install directory named by a record path of `length` characters,
// into `directory`.
bool DirectoryOfRecord(const char *text, size_t length, char *directory);

// What a removal did not do.
struct Outcome {
    Text left;    // what of ours could not be removed, and why
    Text kept;    // folders kept because they hold the user's files
    Text already; // what was gone before the removal
};

// Notes that `what` could not be removed, with the system's text for `code`.
void NoteLeft(Outcome *outcome, const char *what, DWORD code);

// Notes that `what` could not be removed, and `reason`.
void NoteLeftBecause(Outcome *outcome, const char *what, const char *reason);

// Adds `what` to `list` on a line of its own.
void Note(Text *list, const char *what);

// Whether `code` says that the file or folder is not there.
bool IsGone(DWORD code);

// Whether to try again after a failure with `code` at attempt `attempt`
// (from 0): a file in use may be let go of in a moment (the original
// uninstaller's image just after it ends, a virus scanner's look), so that
// is tried for up to two seconds, 100 ms apart.
bool MayTryAgain(DWORD code, int attempt);

// True when the file is gone (now or before).
bool RemoveFile(const char *path, Outcome *outcome);

// The product file `file`, when the record names it.
bool RemoveProductFile(const Record &record, RecordFile file, Outcome *outcome);

// Removes the levels of the directory chain that the installer created,
// deepest first, each only when empty.
void RemoveDirectories(const Record &record, Outcome *outcome);

// ---- payload/uninstall_registry.cpp

// Removes the uninstall entry and the product key's value when the record
// names them, each only when it belongs to this install, then the
// product's keys when nothing else is left in them.
void RemoveRegistryEntries(const Record &record, Outcome *outcome);

// ---- payload/uninstall_original.cpp

// The role the program list starts: "D\Uninstall.exe" "D\install.log".
int RunUninstaller(const CommandOptions &options);

// ---- payload/uninstall_copy.cpp

// The temporary copy's role: /REMOVE "D\install.log".
int RunRemover(const CommandOptions &options);
