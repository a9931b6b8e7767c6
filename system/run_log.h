// The run log: a plain-text file of what this run did, one line per event,
// asked for on the command line. Without one, every call does nothing.
#pragma once

#include "system/status.h"

// Appends one line, the local date and time before the formatted text. A
// log that cannot be written is dropped: it never stops the install.
void RunLog(const char *format, ...) PRINTF_LIKE(1, 2);
