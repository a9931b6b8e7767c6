// File-system operations.
#pragma once

#include <windows.h>

#include <cstdint>

#include "system/status.h"

enum FileKind { Missing = 0, File = 1, Directory = 2 };

// What stands at `path`; a failed query reads as Missing.
void GetFileKind(const char *path, FileKind *kind);
// Mode 'r' (read an existing file), 'u' (read and write, created when
// missing) or any other, such as 'w' (read and write, made new: a plain file
// of that name is deleted first, and anything else there, such as a link,
// makes the open fail because the name exists). The handle is null on
// failure.
Status OpenFile(const char *path, char mode, HANDLE *handle);
// Always closes; the earlier status when it is a failure, else the close's.
Status CloseFile(HANDLE handle, Status earlier);
Status WriteAll(HANDLE handle, const void *data, uint32_t length);
Status MakeDirectory(const char *path);
// Deletes the file after a failure, whose report stays; only a
// plain file (IsPlainFile) is deleted.
void DeleteAfterFailure(const char *path);
// Creates every missing directory of `path`, each with `security`; the text
// is the same on return.
Status MakeDirectoryChain(char *path, int endIsSeparator, SECURITY_ATTRIBUTES *security = nullptr);
// Whether `path` names a plain file of its own (system/plain_file.h); false
// when it cannot be opened. Nothing is reported.
bool IsPlainFile(const char *path);
// Whether `path` and `other` are two names (hard links) of one file; false
// when either cannot be opened. Nothing is reported.
bool IsSameFile(const char *path, const char *other);
