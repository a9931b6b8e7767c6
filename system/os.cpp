#include "system/os.h"

#include "system/library_loading.h"

#ifdef INSTALLER_FAULT_SEAM
#include "system/os_fault_seam.h"
#endif

int32_t ReadLastErrorCode()
{
    return static_cast<int32_t>(GetLastError());
}

void ReadSystemText(int32_t code, char *buffer, size_t capacity)
{
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(capacity), nullptr);
    // No message for the code (or one that does not fit): the suffix alone.
    if (length == 0)
        buffer[0] = '\0';
}

#define OS_CALL_TEXT(id, name) name "\0"
static const char OsCallNames[] = OS_CALLS(OS_CALL_TEXT);
#undef OS_CALL_TEXT

const char *OsCallName(OsCall call)
{
    const char *name = OsCallNames;
    for (int skipped = 0; skipped < call; ++skipped)
        while (*name++ != '\0') {
        }
    return name;
}

// The reports of every wrapper: `detail` is the path or name the call was
// about, null for none. Ok for a result code of 0 (ERROR_SUCCESS), else the
// failed status. Out of line, so that each wrapper only passes its call's
// result on.
static __attribute__((noinline)) Status CodeErrorUnless(LONG code, OsCall call, const char *detail)
{
    if (code == ERROR_SUCCESS)
        return Ok;
    return ReportCodeError(code, OsCallName(call), detail ? "%s" : nullptr, detail);
}

// A call succeeded when `result` is not 0, so a BOOL or a handle that is
// null on failure goes in as it stands, without a test at each wrapper. A
// failure that left no last error code is Ok, as ReportLastError has it.
static __attribute__((noinline)) Status LastErrorUnless(uintptr_t result, OsCall call, const char *detail)
{
    return CodeErrorUnless(result ? ERROR_SUCCESS : ReadLastErrorCode(), call, detail);
}

static Status LastErrorUnless(const void *result, OsCall call, const char *detail)
{
    return LastErrorUnless(reinterpret_cast<uintptr_t>(result), call, detail);
}

Status OsGetFileAttributes(const char *path, DWORD *attributesOut)
{
    DWORD attributes = GetFileAttributesA(path);
    Status status = LastErrorUnless(attributes != INVALID_FILE_ATTRIBUTES, GetFileAttributesCall, path);
    if (status == Ok)
        *attributesOut = attributes;
    return status;
}

Status OsGetFullPathName(const char *path, DWORD capacity, char *full, DWORD *lengthOut)
{
    DWORD length = GetFullPathNameA(path, capacity, full, nullptr);
    *lengthOut = length;
    return LastErrorUnless(length, GetFullPathNameCall, path);
}

Status OsCreateDirectory(const char *path, SECURITY_ATTRIBUTES *security)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(CreateDirectoryA(path, security), CreateDirectoryCall, path);
}

Status OsCreateFile(const char *path, DWORD access, DWORD share, SECURITY_ATTRIBUTES *security,
                    DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile, HANDLE *fileOut)
{
    *fileOut = CreateFileA(path, access, share, security, disposition, flagsAndAttributes, templateFile);
    return LastErrorUnless(*fileOut != INVALID_HANDLE_VALUE, CreateFileCall, path);
}

Status OsFindFirstFile(const char *pattern, WIN32_FIND_DATAA *findData, HANDLE *searchOut)
{
    *searchOut = FindFirstFileA(pattern, findData);
    return LastErrorUnless(*searchOut != INVALID_HANDLE_VALUE, FindFirstFileCall, pattern);
}

Status OsFindNextFile(HANDLE search, WIN32_FIND_DATAA *findData, int *endOfList)
{
    if (FindNextFileA(search, findData)) {
        *endOfList = 0;
        return Ok;
    }
    Status status = CodeErrorUnless(ReadLastErrorCode(), FindNextFileCall, "");
    // A failure that left no error code ends the listing as well: there is
    // nothing more the search can be asked for.
    if (status == Ok || TheErrorReport.code == ERROR_NO_MORE_FILES) {
        *endOfList = 1;
        return Ok;
    }
    return status;
}

Status OsFindClose(HANDLE search)
{
    return LastErrorUnless(FindClose(search), FindCloseCall, nullptr);
}

Status OsReadFile(HANDLE file, void *data, DWORD count, DWORD *countRead, OVERLAPPED *overlapped)
{
    return LastErrorUnless(ReadFile(file, data, count, countRead, overlapped), ReadFileCall, nullptr);
}

Status OsWriteFile(HANDLE file, const void *data, DWORD count, DWORD *countWritten, OVERLAPPED *overlapped)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(WriteFile(file, data, count, countWritten, overlapped), WriteFileCall, nullptr);
}

Status OsCloseHandle(HANDLE handle)
{
    return LastErrorUnless(CloseHandle(handle), CloseHandleCall, nullptr);
}

Status OsFlushFileBuffers(HANDLE file)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(FlushFileBuffers(file), FlushFileBuffersCall, nullptr);
}

Status OsMoveFileEx(const char *from, const char *to, DWORD flags)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(MoveFileExA(from, to, flags), MoveFileExCall, from);
}

Status OsCreateHardLink(const char *link, const char *existing)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(CreateHardLinkA(link, existing, nullptr), CreateHardLinkCall, link);
}

Status OsCopyFile(const char *from, const char *to, BOOL failIfExists)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(CopyFileA(from, to, failIfExists), CopyFileCall, from);
}

Status OsDeleteFile(const char *path)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return LastErrorUnless(DeleteFileA(path), DeleteFileCall, path);
}

Status OsRemoveDirectory(const char *path)
{
    return LastErrorUnless(RemoveDirectoryA(path), RemoveDirectoryCall, path);
}

Status OsSetFileAttributes(const char *path, DWORD attributes)
{
    return LastErrorUnless(SetFileAttributesA(path, attributes), SetFileAttributesCall, path);
}

Status OsRegDeleteValue(HKEY key, const char *valueName)
{
    return CodeErrorUnless(RegDeleteValueA(key, valueName), RegDeleteValueCall, valueName);
}

Status OsRegDeleteKey(HKEY key, const char *subkey)
{
    return CodeErrorUnless(RegDeleteKeyA(key, subkey), RegDeleteKeyCall, subkey);
}

Status OsRegQueryInfoKey(HKEY key, DWORD *subkeys, DWORD *values)
{
    return CodeErrorUnless(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, subkeys, nullptr, nullptr, values, nullptr,
                                            nullptr, nullptr, nullptr),
                           RegQueryInfoKeyCall, nullptr);
}

Status OsRegSetValueEx(HKEY key, const char *valueName, DWORD reserved, DWORD type, const BYTE *data, DWORD size)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
    LONG injected;
    if (InjectedFault(OsCallName(RegSetValueExCall), valueName, &injected))
        return ReportCodeError(injected, OsCallName(RegSetValueExCall), "%s", valueName);
#endif
    return CodeErrorUnless(RegSetValueExA(key, valueName, reserved, type, data, size), RegSetValueExCall, valueName);
}

Status OsRegCloseKey(HKEY key)
{
    return CodeErrorUnless(RegCloseKey(key), RegCloseKeyCall, nullptr);
}

Status OsRegCreateKeyEx(HKEY key, const char *subkey, DWORD reserved, char *keyClass, DWORD options,
                        REGSAM access, SECURITY_ATTRIBUTES *security, HKEY *resultKey, DWORD *disposition)
{
#ifdef INSTALLER_FAULT_SEAM
    PauseAtStep();
#endif
    return CodeErrorUnless(
        RegCreateKeyExA(key, subkey, reserved, keyClass, options, access, security, resultKey, disposition),
        RegCreateKeyCall, subkey);
}

Status OsRegOpenKeyEx(HKEY key, const char *subkey, DWORD options, REGSAM access, HKEY *resultKey)
{
    return CodeErrorUnless(RegOpenKeyExA(key, subkey, options, access, resultKey), RegOpenKeyCall, subkey);
}

Status OsRegQueryValueEx(HKEY key, const char *valueName, DWORD *reserved, DWORD *type, BYTE *data, DWORD *size)
{
    return CodeErrorUnless(RegQueryValueExA(key, valueName, reserved, type, data, size), RegQueryValueExCall, valueName);
}

Status OsFindResource(HMODULE module, const char *name, const char *type, HRSRC *resourceOut)
{
    *resourceOut = FindResourceA(module, name, type);
    if (!*resourceOut)
        return ReportLastError(OsCallName(FindResourceCall), "(%s)", name);
    return Ok;
}

Status OsLoadResource(HMODULE module, HRSRC resource, HGLOBAL *dataOut)
{
    *dataOut = LoadResource(module, resource);
    return LastErrorUnless(*dataOut, LoadResourceCall, nullptr);
}

Status OsLockResource(HGLOBAL data, const void **bytesOut)
{
    *bytesOut = LockResource(data);
    return Ok;
}

Status OsSizeofResource(HMODULE module, HRSRC resource, DWORD *sizeOut)
{
    *sizeOut = SizeofResource(module, resource);
    return LastErrorUnless(*sizeOut, SizeofResourceCall, nullptr);
}

Status OsCreateDialog(HINSTANCE instance, const char *templateName, HWND parent, DLGPROC dialogProc, HWND *windowOut)
{
#ifdef INSTALLER_FAULT_SEAM
    LONG injected;
    if (InjectedFault(OsCallName(CreateDialogCall), templateName, &injected)) {
        *windowOut = nullptr;
        return ReportCodeError(injected, OsCallName(CreateDialogCall), nullptr);
    }
#endif
    *windowOut = CreateDialogParamA(instance, templateName, parent, dialogProc, 0);
    return LastErrorUnless(*windowOut, CreateDialogCall, nullptr);
}

Status OsDestroyWindow(HWND window)
{
    return LastErrorUnless(DestroyWindow(window), DestroyWindowCall, nullptr);
}

Status OsGetDlgItem(HWND dialog, int controlId, HWND *controlOut)
{
    *controlOut = GetDlgItem(dialog, controlId);
    return LastErrorUnless(*controlOut, GetDlgItemCall, nullptr);
}

Status OsSetFocus(HWND window, HWND *previousOut)
{
    // SetFocus returns null both on failure and when no window had the
    // focus; only a last error code tells them apart, so clear it first.
    SetLastError(0);
    *previousOut = SetFocus(window);
    return LastErrorUnless(*previousOut, SetFocusCall, nullptr);
}

// The shell's functions are looked up in shell32 loaded from the system
// directory, not imported: an import of shell32 is resolved before the
// program's first line, with the default search, and drags in libraries
// (shlwapi, shcore) that systems without them on a known-libraries list
// then take from the installer's own folder.
Status OsSHGetMalloc(IMalloc **allocator)
{
    static constexpr char name[] = "SHGetMalloc";
    auto call = reinterpret_cast<HRESULT(WINAPI *)(IMalloc **)>(SystemLibraryFunction(ShellLibraryFile, name));
    if (!call || call(allocator) != S_OK)
        return ReportOwnError("%s failed", name);
    return Ok;
}

Status OsSHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST *idList)
{
    static constexpr char name[] = "SHGetSpecialFolderLocation";
    auto call = reinterpret_cast<HRESULT(WINAPI *)(HWND, int, LPITEMIDLIST *)>(
        SystemLibraryFunction(ShellLibraryFile, name));
    if (!call || call(owner, folder, idList) != S_OK)
        return ReportOwnError("%s failed", name);
    return Ok;
}

Status OsSHGetPathFromIDList(LPCITEMIDLIST idList, char *path)
{
    static constexpr char name[] = "SHGetPathFromIDListA";
    auto call =
        reinterpret_cast<BOOL(WINAPI *)(LPCITEMIDLIST, char *)>(SystemLibraryFunction(ShellLibraryFile, name));
    // The report names the function without the A of its ANSI form.
    if (!call || !call(idList, path))
        return ReportOwnError("%.*s", static_cast<int>(sizeof name - 2), name);
    return Ok;
}
