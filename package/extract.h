// Writing an archive entry to a file.
#pragma once

#include <cstdint>

#include "system/status.h"

// Writes the entry `name` to directory\name. Ok, writing nothing, when no
// entry matches.
Status ExtractEntry(const char *name, const char *directory);

// Writes the entry whose local header is at `localHeader` to `path`.
Status WriteEntryFile(const uint8_t *localHeader, const char *path);
