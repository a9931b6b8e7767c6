// The program's top level: start-up, the wizard flow, the install sequence
// and shutdown.
#pragma once

#include "system/status.h"

// Initialises COM for the thread and measures ShellVersion.
void InitShell();

// The wizard flow and the install sequence into `givenDirectory` (from the
// command line; null for the previous install's or the default one, as the
// flow finds them); returns when the finish page has been left (0), or when
// a failure can no longer be shown (ExitFailed). Cancel ends the process.
unsigned RunInstallScript(const char *givenDirectory);

// The install sequence with no window, into `givenDirectory`, else the
// previous install's directory, else the default one. The exit code: a
// directory that is not a full path changes nothing (ExitBadCommandLine);
// a failure is rolled back (ExitFailed).
unsigned RunSilentInstall(const char *givenDirectory);

// The eleven install actions in order, for the install directory
// `directory`; the first failure, or Ok. Each action journals its changes
// before it makes them (install/transaction.h); on Ok the run is committed.
// A failed run stays in the journal until RollBackInstall or a retry.
Status RunInstallSequence(char *directory);
