// Path components as the directory chooser walks them (pure code except
// NormaliseStartPath, which asks the file system).
#pragma once

#include <cstddef>

#include "system/status.h"

// Bytes, terminator included: in UTF-8 a path of letters beyond ASCII is
// shorter in characters (about 129 Cyrillic, 86 Chinese); a longer one is
// typed on the directory page.
constexpr size_t ChooserPathSize = 260;

// Copies the characters from `cursor` up to the next backslash or the end
// into `component` (cut to fit `capacity` bytes). Returns the position after
// that backslash; the NUL when the end ended a non-empty component; null
// when the cursor was already at the end.
const char *SplitPathComponent(const char *cursor, char *component, size_t capacity);

// The number of backslashes, from the root's on, that are followed by another
// character, for a path that starts with a letter, a colon and a backslash;
// 0 for any other path.
void PathDepth(const char *path, int *depth);

// The longest leading run of `start`'s components that names a directory
// (always at least a drive root), into `path` (ChooserPathSize bytes). Start texts that
// are not drive paths give "c:\".
void NormaliseStartPath(char *path, const char *start);

// Whether the walk may go on to a path.
using PathExistsFunction = bool (*)(const char *path);

// NormaliseStartPath with `exists` asked instead of the file system (pure).
// A drive path is a letter and a colon, then a backslash or the end; its root
// is kept whether it exists or not. The walk skips empty components (a
// doubled backslash) and stops before a "." or ".." component and before a
// component that would not fit the path with its NUL, so the result never
// ends in a backslash below the root.
void NormalisePathWith(char *path, const char *start, PathExistsFunction exists);
