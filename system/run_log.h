// The run log: a plain-text file of what this run did, one line per event,
// asked for on the command line (/LOG=FILE). Without one, every call does
// nothing. Both programs use it; it formats with the system's wvsprintf
// (%s, %d, %u, %lu, %x, %c, widths; no precision), so that it brings no C
// run-time formatting into the uninstaller.
#pragma once

#include "system/status.h"

// Opens `path` for appending, created when missing, shared with other
// writers (the uninstaller's temporary copy appends to the same file). A
// file that cannot be opened leaves the log off, and so does a name that is
// no plain file of its own (system/plain_file.h): an elevated run never
// writes through a link that someone else put at the name.
void OpenRunLog(const char *path);

// Appends one line, the local date and time before the formatted text (at
// most 1024 characters, cut beyond). A log that cannot be written is
// dropped: it never stops the install.
void RunLog(const char *format, ...) PRINTF_LIKE(1, 2);

// Logs the exit code, then ends the process with it.
[[noreturn]] void EndRun(unsigned code);
