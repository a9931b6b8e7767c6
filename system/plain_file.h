// Whether a file found at a name is that name's own plain file, and not a
// way into some other file.
#pragma once

#include <windows.h>

// Whether the open `file`, opened at `path` with FILE_FLAG_OPEN_REPARSE_POINT
// (so that a link is examined itself), is a plain file: not a folder, not a
// reparse point, with no other name (a hard link), and known by the name
// `path` ends with. A query that fails reads as not plain; nothing is
// reported.
bool IsPlainOpenFile(HANDLE file, const char *path);
