// The install as a transaction: the changes of the install actions go into
// the journal (install/journal.h) before they are made; a successful run
// commits them, a failed one that the user leaves is rolled back, and the
// leftovers of a killed run are cleaned up before the next install.
#pragma once

#include "system/status.h"

// Puts the file `temporary`, written whole and flushed beside `path` with
// the status `written`, in place as `path` by renaming it over the real
// name. An earlier file that this run has not kept yet is first renamed
// aside (KeptExtension), so that the real name always holds the earlier
// file, the new one, or nothing. On any failure, the writing's or its own,
// `temporary` is deleted and the failure returned.
Status PutFileInPlace(Status written, const char *temporary, const char *path);

// Journals each key of the registry path's key (HKLM\A\B\value) that does
// not exist yet, outermost first.
Status RecordNewKeys(const char *path);

// Journals the value's earlier type and data, or that it is absent.
Status RecordEarlierValue(const char *path);

// The end of a successful install: the kept earlier files are deleted and
// the journal ends.
void CommitInstall();

// Undoes this run's changes, newest first: files it created are deleted,
// files it replaced are put back (renamed back, so bytes, attributes and
// times are the earlier file's), values restored or deleted, keys and
// directories it created deleted when empty. A step that fails is retried
// for a few seconds. Ok when everything was restored; otherwise the first
// failure, whose text names what could not be restored and where the kept
// copy is; nothing of it is deleted then (the next run's cleanup puts a
// kept file back). The journal ends either way. Shows no window.
Status RollBackInstall();

// Before an install into `directory`: deletes the temporary files a killed
// run left, and renames each kept earlier file back to its real name. Only
// plain files are touched (IsPlainFile): a link or a second name of another
// file at a side name stays as it is.
void CleanUpLeftovers(const char *directory);
