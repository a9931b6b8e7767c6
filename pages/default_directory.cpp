#include "pages/directory_page.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>

#include "shell/page_host.h"
#include "system/library_loading.h"
#include "system/os.h"

uint32_t ShellVersion;

static constexpr char FallbackProgramFiles[] = "C:\\Program Files";
static constexpr uint32_t FirstShellWithFolderIds = 0x00050000;
static constexpr int ProgramFilesFolderId = CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE;

// The library is loaded by its full path in the system directory: a program
// started from a downloads folder must not pick up a planted copy found
// along the default search path. It stays loaded, as the shell calls that
// follow need it anyway.
uint32_t ReadShellVersion(const char *fileName)
{
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(SystemLibraryFunction(fileName, "DllGetVersion"));
    if (!getVersion)
        return 0;
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof info;
    if (getVersion(&info) < 0)
        return 0;
    return (info.dwMajorVersion & 0xFFFF) << 16 | (info.dwMinorVersion & 0xFFFF);
}

// Asks the shell for the program-files folder. The status of the last shell
// call made; the allocator is released and the id list freed whatever
// happened after they were obtained.
static Status AskShellForProgramFiles(HWND owner, char *buffer)
{
    IMalloc *allocator = nullptr;
    Status status = OsSHGetMalloc(&allocator);
    if (status != Ok)
        return status;
    LPITEMIDLIST idList = nullptr;
    status = OsSHGetSpecialFolderLocation(owner, ProgramFilesFolderId, &idList);
    if (status == Ok) {
        status = OsSHGetPathFromIDList(idList, buffer);
        if (idList)
            allocator->Free(idList);
    }
    allocator->Release();
    return status;
}

Status GetProgramFilesFolder(HWND owner, char *buffer)
{
    buffer[0] = '\0';
    Status status = Ok;
    if (ShellVersion >= FirstShellWithFolderIds)
        status = AskShellForProgramFiles(owner, buffer);
    if (buffer[0] == '\0')
        strcpy(buffer, FallbackProgramFiles);
    return status;
}

Status GetDefaultDirectory(char *buffer, int capacity, const char *suffix)
{
    char folder[MAX_PATH];
    Status status = GetProgramFilesFolder(CurrentPage, folder);
    // The shell's answer may leave no room for the suffix: the folder alone
    // is kept (cut to fit), and the failure says why.
    size_t folderLength = FormatText(buffer, capacity, "%s", folder);
    if (status != Ok)
        return status;
    if (folderLength + strlen(suffix) >= static_cast<size_t>(capacity))
        return ReportOwnError("The default directory under %s is too long", buffer);
    strcpy(buffer + folderLength, suffix);
    return Ok;
}
