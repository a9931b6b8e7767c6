// The install as a transaction: the changes of the install actions go into
// the journal (install/journal.h) and its file (install/journal_file.h)
// before they are made; a successful run commits them, a failed one that
// the user leaves is rolled back, and a run that was stopped is rolled back
// by the next run of either program.
#pragma once

#include "system/status.h"

// Puts the file `temporary`, written whole and flushed beside `path` with
// the status `written`, in place as `path` by renaming it over the real
// name. An earlier file that this run has not kept yet is first kept aside
// (KeptExtension) by a second name or a copy, so that the real name always
// holds the earlier file or the new one. On any failure, the writing's or
// its own, `temporary` is deleted and the failure returned.
Status PutFileInPlace(Status written, const char *temporary, const char *path);

// `status`; a failure's report names `path` where it named `temporary`. A
// failure of a product file's steps names the file the user knows, never
// the side file it was written as: the two names have the same length, so
// the side file's name is replaced where the report holds it.
Status NameRealFile(Status status, const char *temporary, const char *path);

// Journals each key of the registry path's key (HKLM\A\B\value) that does
// not exist yet, outermost first.
Status JournalNewKeys(const char *path);

// Journals the value's earlier type and data, or that it is absent.
Status JournalEarlierValue(const char *path);

// The end of a successful install: the journal's file is deleted (the
// commit), then the kept earlier files, and the journal ends.
void CommitInstall();

// Undoes this run's changes, newest first: files it created are deleted,
// files it replaced are put back (renamed back, so bytes, attributes and
// times are the earlier file's), values restored or deleted, keys and
// directories it created deleted when empty. A step that fails is retried
// for a few seconds. Ok when everything was restored; otherwise the first
// failure, whose text names what could not be restored and where the kept
// copy is; nothing of it is deleted then, and the journal's file stays, so
// that the next run of either program undoes the rest (RecoverStoppedRun).
// The journal ends either way. Shows no window.
Status RollBackInstall();

// The start of an install run into `directory` (its journal empty): undoes
// a run that was stopped (RecoverStoppedRun), cleans up the directory
// (CleanUpLeftovers), and starts the journal's file, to which every change
// is written ahead from then on (install/journal_file.h). A directory that is
// not a plain local path is refused.
Status StartInstall(const char *directory);

// First of all in both programs, under the running lock: when a journal's
// file is there, a run was stopped (killed, or the power went) or its
// rollback failed. Its changes are undone newest first, as RollBackInstall
// undoes them, each step in the run log, and the file deleted. `running`
// is the uninstaller's own file, null in the installer: it cannot be
// deleted or replaced while it runs, so it stays for the removal (its kept
// earlier copy is deleted), and when the stopped run created it and no
// record is left, a record naming it and the directories that run made is
// written for the removal. Ok when nothing was found or all was undone;
// otherwise the failure, and the file stays for the next run.
Status RecoverStoppedRun(const char *running);

// Deletes the registry key `key` (HKLM\A\B) when it holds neither values
// nor subkeys; a key that holds something stays, and that is no failure.
// The rollback's undoing of a key it made, and the uninstaller's removal of
// the product's keys.
Status RemoveEmptyKey(const char *key);

// Deletes the side files (temporary and kept) of the product's names in
// `directory`: without a journal they are leftovers of a finished run. Only
// plain files are touched (IsPlainFile): a link or a second name of another
// file at a side name stays as it is.
void CleanUpLeftovers(const char *directory);
