// Wrappers of the fallible system calls.
//
// Each wrapper makes exactly one system call with the caller's arguments,
// stores the call's raw result in its out-parameter (where it has one), and
// turns a failure into a Status through a reporter. Decisions about a failure
// belong to the caller.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "system/status.h"

// The name each wrapper's report gives its call. The reports find a name by
// its index in one text of all of them (OsCallName): a wrapper that passed
// the name's address would need a base relocation for it.
#define OS_CALLS(CALL) \
    CALL(GetFileAttributesCall, "GetFileAttributes") \
    CALL(GetFullPathNameCall, "GetFullPathName") \
    CALL(CreateDirectoryCall, "Create Directory") \
    CALL(CreateFileCall, "CreateFile") \
    CALL(FindFirstFileCall, "FindFirstFile") \
    CALL(FindNextFileCall, "FindNextFile") \
    CALL(FindCloseCall, "FindClose") \
    CALL(ReadFileCall, "ReadFile") \
    CALL(WriteFileCall, "WriteFile") \
    CALL(CloseHandleCall, "CloseHandle") \
    CALL(FlushFileBuffersCall, "FlushFileBuffers") \
    CALL(MoveFileExCall, "MoveFileEx") \
    CALL(CreateHardLinkCall, "CreateHardLink") \
    CALL(CopyFileCall, "CopyFile") \
    CALL(DeleteFileCall, "DeleteFile") \
    CALL(RemoveDirectoryCall, "RemoveDirectory") \
    CALL(SetFileAttributesCall, "SetFileAttributes") \
    CALL(RegDeleteValueCall, "RegDeleteValue") \
    CALL(RegDeleteKeyCall, "RegDeleteKey") \
    CALL(RegQueryInfoKeyCall, "RegQueryInfoKey") \
    CALL(RegSetValueExCall, "RegSetValueEx") \
    CALL(RegCloseKeyCall, "RegCloseKey") \
    CALL(RegCreateKeyCall, "RegCreateKey") \
    CALL(RegOpenKeyCall, "RegOpenKey") \
    CALL(RegQueryValueExCall, "RegQueryValueEx") \
    CALL(FindResourceCall, "FindResource") \
    CALL(LoadResourceCall, "LoadResource") \
    CALL(SizeofResourceCall, "SizeofResource") \
    CALL(CreateDialogCall, "CreateDialog") \
    CALL(DestroyWindowCall, "DestroyWindow") \
    CALL(GetDlgItemCall, "GetDlgItem") \
    CALL(SetFocusCall, "SetFocus")

enum OsCall : unsigned char {
#define OS_CALL_ENUM(id, name) id,
    OS_CALLS(OS_CALL_ENUM)
#undef OS_CALL_ENUM
};

// The name of `call` in the wrappers' reports, for a caller that reports on
// the same call in the same words.
const char *OsCallName(OsCall call);

Status OsGetFileAttributes(const char *path, DWORD *attributesOut);
// *lengthOut is the system's answer: the full path's length, or the size
// it needs (terminator included) when that exceeds `capacity`.
Status OsGetFullPathName(const char *path, DWORD capacity, char *full, DWORD *lengthOut);
Status OsCreateDirectory(const char *path, SECURITY_ATTRIBUTES *security);
Status OsCreateFile(const char *path, DWORD access, DWORD share, SECURITY_ATTRIBUTES *security,
                    DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile, HANDLE *fileOut);
Status OsFindFirstFile(const char *pattern, WIN32_FIND_DATAA *findData, HANDLE *searchOut);
// Ok with *endOfList 1 after the last entry (the error report still holds the
// "no more files" report); Ok with *endOfList 0 on success.
Status OsFindNextFile(HANDLE search, WIN32_FIND_DATAA *findData, int *endOfList);
Status OsFindClose(HANDLE search);
Status OsReadFile(HANDLE file, void *data, DWORD count, DWORD *countRead, OVERLAPPED *overlapped);
Status OsWriteFile(HANDLE file, const void *data, DWORD count, DWORD *countWritten, OVERLAPPED *overlapped);
Status OsCloseHandle(HANDLE handle);
Status OsFlushFileBuffers(HANDLE file);
Status OsMoveFileEx(const char *from, const char *to, DWORD flags);
Status OsCreateHardLink(const char *link, const char *existing);
Status OsCopyFile(const char *from, const char *to, BOOL failIfExists);
Status OsDeleteFile(const char *path);
Status OsRemoveDirectory(const char *path);
Status OsSetFileAttributes(const char *path, DWORD attributes);

Status OsRegSetValueEx(HKEY key, const char *valueName, DWORD reserved, DWORD type, const BYTE *data, DWORD size);
Status OsRegCloseKey(HKEY key);
Status OsRegCreateKeyEx(HKEY key, const char *subkey, DWORD reserved, char *keyClass, DWORD options,
                        REGSAM access, SECURITY_ATTRIBUTES *security, HKEY *resultKey, DWORD *disposition);
Status OsRegOpenKeyEx(HKEY key, const char *subkey, DWORD options, REGSAM access, HKEY *resultKey);
Status OsRegDeleteValue(HKEY key, const char *valueName);
Status OsRegDeleteKey(HKEY key, const char *subkey);
Status OsRegQueryInfoKey(HKEY key, DWORD *subkeys, DWORD *values);
Status OsRegQueryValueEx(HKEY key, const char *valueName, DWORD *reserved, DWORD *type, BYTE *data, DWORD *size);

Status OsFindResource(HMODULE module, const char *name, const char *type, HRSRC *resourceOut);
Status OsLoadResource(HMODULE module, HRSRC resource, HGLOBAL *dataOut);
Status OsLockResource(HGLOBAL data, const void **bytesOut);
Status OsSizeofResource(HMODULE module, HRSRC resource, DWORD *sizeOut);

Status OsCreateDialog(HINSTANCE instance, const char *templateName, HWND parent, DLGPROC dialogProc, HWND *windowOut);
Status OsDestroyWindow(HWND window);
Status OsGetDlgItem(HWND dialog, int controlId, HWND *controlOut);
Status OsSetFocus(HWND window, HWND *previousOut);

Status OsSHGetMalloc(IMalloc **allocator);
Status OsSHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST *idList);
Status OsSHGetPathFromIDList(LPCITEMIDLIST idList, char *path);
