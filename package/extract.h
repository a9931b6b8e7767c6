// Writing an archive entry to a file.
#pragma once

#include <cstdint>

#include "system/status.h"

// Writes the entry `name` to directory\name. A failed status (code 0)
// naming the entry, writing nothing, when no entry matches.
Status ExtractEntry(const char *name, const char *directory);

// As ExtractEntry, but the file written is directory\name with the
// name's three-letter extension replaced by `extension`, and deleted again
// when anything fails; directory\name goes to `path` (260 bytes).
Status ExtractEntryBeside(const char *name, const char *directory, const char *extension, char *path);

// Writes the entry whose local header is at `localHeader` to `path`, and
// flushes it to the disk; a failed status (code 0), creating nothing, when
// no local header stands there.
Status WriteEntryFile(const uint8_t *localHeader, const char *path);
