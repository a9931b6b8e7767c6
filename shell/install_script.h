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
// `directory`; the first failure, or Ok.
Status RunInstallSequence(char *directory);
