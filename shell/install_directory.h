// The install directory at the door: brought to its one canonical form,
// and refused before anything changes when it cannot be served, when it
// holds files of the product's names that are not ours, or when the product
// is installed in another directory.
#pragma once

#include <windows.h>

#include <cstddef>

#include "install/install_record.h"
#include "system/status.h"

// What the door says of a directory.
enum DirectoryVerdict : unsigned char {
    DirectoryAccepted,
    DirectoryRefused,     // no directory the product can be installed into
    DirectoryOtherInstall, // the product is installed in another directory
    DirectoryNotOurs,     // it holds files of the product's names that are not ours
};

// The why texts hold a few paths and a sentence or two.
constexpr size_t VerdictTextSize = 1024;

// ---- Written by KeepFilesBeside's caller (the directory page, when the
// ---- user agrees); read by the install sequence. The directory whose files
// ---- that are not ours are to be kept beside under other names; empty for
// ---- none.
extern char KeepBesideIn[PathTextSize];

// `text` in its canonical form into `canonical` (PathTextSize bytes):
// the system's full path with "." and ".." resolved, backslashes only, no
// doubled or trailing separator. DirectoryClean, or what is wrong with it;
// `canonical` then holds the text as far as it could be brought.
DirectoryProblem CanonicalDirectory(const char *text, char *canonical, size_t *badName);

// The product key's directory in its canonical form; false when there is
// none, or it is no directory the product could be installed into.
bool ReadInstalledDirectory(char *directory);

// The whole check at the door: the canonical form into `canonical`, and
// DirectoryAccepted; otherwise the verdict, with a message for the user in
// `why` (VerdictTextSize bytes) that says what is wrong and what to do.
DirectoryVerdict JudgeDirectory(const char *text, char *canonical, char *why);

// Renames each file of the product's names in `directory` that is not ours
// to its name with " (before Quenlit)" before the extension. Not journalled:
// the renamed files are the user's, and nothing of the install deletes or
// restores them. The first failure, naming the file.
Status KeepFilesBeside(const char *directory);

// The directory page's Continue: true when `buffer` may be installed into,
// which then holds its canonical form; otherwise a message box, owned by
// `page`, has said why, and the page stays. Files that are not ours are
// named in a question: Yes keeps them beside (KeepBesideIn).
bool AcceptDirectory(HWND page, char *buffer);
