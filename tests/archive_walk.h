// The tests' walk over the payload archive's entries, built on the reader's
// own central-header step (package/archive.h): every entry in turn, with
// its stored name, which the installer never asks for.
#pragma once

#include <cstdint>

#include "package/archive.h"

// The local header of the first entry at or after the central header
// `start` (the directory's first when null) that `wantedName` names (any
// entry when null), or null. `nameOut` (when not null) receives the entry's
// stored name with / as \, and *resumeOut (when not null) the central header
// after the match, null when there is none.
const uint8_t *FindEntry(const char *wantedName, const uint8_t *start, char *nameOut, const uint8_t **resumeOut);
