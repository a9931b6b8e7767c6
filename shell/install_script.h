// The program's top level: start-up, the wizard flow, the install sequence
// and shutdown.
#pragma once

#include "system/status.h"

// Initialises COM for the thread and measures ShellVersion.
void InitShell();

// The wizard flow and the install sequence; returns when the finish page has
// been left, or when a failure can no longer be shown. Always 0.
int RunInstallScript();

// The eleven install actions in order, for the install directory
// `directory`; the first failure, or Ok. Each action journals its changes
// before it makes them (install/transaction.h); on Ok the run is committed.
// A failed run stays in the journal until RollBackInstall or a retry.
Status RunInstallSequence(char *directory);
