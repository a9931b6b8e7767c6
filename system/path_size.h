// The size of a path text, terminator included: the system's MAX_PATH, which
// every buffer that holds a path uses. Here rather than taken from
// <windows.h>, so that the pure code (the record, the command line, the
// chooser's paths) builds on the host too.
#pragma once

#include <cstddef>

constexpr size_t PathSize = 260;
