// Writing an archive entry to a file.
#pragma once

#include <cstdint>

#include "system/status.h"

// Writes the entry `name` to directory\name: LocateEntry's failures,
// writing nothing, or WriteEntryFile's status.
Status ExtractEntry(const char *name, const char *directory);

// The local header of the entry `name` and directory\name in `path` (260
// bytes): a failed status (code 0) naming the entry when no entry matches,
// and one when directory\name does not fit in a path.
Status LocateEntry(const char *name, const char *directory, const uint8_t **localHeader, char *path);

// Writes the entry whose local header is at `localHeader` to `path`, and
// flushes it to the disk; a failed status (code 0), creating nothing, when
// no local header stands there.
Status WriteEntryFile(const uint8_t *localHeader, const char *path);
