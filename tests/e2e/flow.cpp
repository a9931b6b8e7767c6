// The installer's flow: welcome → licence → directory → ready → the install
// sequence (error page on a failure; Continue retries, Back goes to ready)
// → finish. The install is made to fail by a folder standing where the
// second file, Uninstall.exe, is to be written.
#include "tests/e2e/flow.h"

#include <shlobj.h>

#include "install/install_record.h"
#include "resources/resource_ids.h"
#include "base/product.h"
#include "tests/english_texts.h"
#include "tests/system_text.h"

// The pages shown before the install step, in order.
static const PageKind PagesBeforeInstall[] = {PageKind::Welcome, PageKind::Licence, PageKind::Directory,
                                              PageKind::Ready};

static std::string DefaultDirectory()
{
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder);
    return std::string(folder) + Product::DirectorySuffix;
}

static std::string BlockedFile()
{
    return DefaultDirectory() + "\\" + Product::UninstallerEntry;
}

std::vector<ItemText> ExpectedTexts(PageKind kind)
{
    switch (kind) {
    case PageKind::Welcome:
        return {{IDC_WELCOME_TEXT1, English::Welcome1},
                {IDC_WELCOME_TEXT2, English::Welcome2},
                {IDC_WELCOME_TEXT3, English::Welcome3}};
    case PageKind::Licence:
        return {{IDC_LICENCE_UPPER, English::LicenceUpper}, {IDC_LICENCE_LOWER, English::LicenceLower}};
    case PageKind::Directory:
        return {{IDC_DIRECTORY_TEXT, English::DirectoryText}};
    case PageKind::Ready:
        return {{IDC_READY_TEXT1, English::Ready1}, {IDC_READY_TEXT2, English::Ready2}, {IDC_READY_TEXT3, English::Ready3}};
    case PageKind::Finish:
        return {{IDC_FINISH_TEXT1, English::Finish1},
                {IDC_FINISH_TEXT2, English::Finish2},
                {IDC_FINISH_TEXT3, English::Finish3}};
    default:
        return {};
    }
}

int ForwardButton(PageKind kind)
{
    return kind == PageKind::Licence ? IDC_LICENCE_AGREE : IDOK;
}

PageKind PageAfterForward(PageKind kind)
{
    switch (kind) {
    case PageKind::Welcome:
        return PageKind::Licence;
    case PageKind::Licence:
        return PageKind::Directory;
    case PageKind::Directory:
        return PageKind::Ready;
    case PageKind::Ready:
    case PageKind::Error:
        return PageKind::Error;
    default:
        return PageKind::Unknown;
    }
}

PageKind PageAfterReadyBack()
{
    return PageKind::Directory;
}

bool MakeInstallFail()
{
    std::string blocked = BlockedFile();
    for (size_t slash = blocked.find('\\', 3); slash != std::string::npos; slash = blocked.find('\\', slash + 1))
        CreateDirectoryA(blocked.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(blocked.c_str(), nullptr);
    return (GetFileAttributesA(blocked.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeInstallSucceed()
{
    std::string blocked = BlockedFile();
    RemoveDirectoryA(blocked.c_str());
    return GetFileAttributesA(blocked.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::string ExpectedErrorText()
{
    // The installer writes the file beside its name, then renames it onto
    // the name, where a folder stands: ask the system for the same rename,
    // for the code it gives now.
    std::string blocked = BlockedFile();
    std::string probe = blocked + " probe";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    BOOL renamed = MoveFileExA(probe.c_str(), blocked.c_str(), MOVEFILE_REPLACE_EXISTING);
    DWORD code = GetLastError();
    DeleteFileA(probe.c_str());
    if (renamed) {
        DeleteFileA(blocked.c_str());
        return "(nothing stands in the way: no failure)";
    }
    // The failure names the product's file, not the side file written.
    return FailureText(static_cast<int32_t>(code), "MoveFileEx", blocked.c_str());
}

static bool LeaveForward(Installer *installer, HWND page, PageKind kind)
{
    return Click(installer, page, ForwardButton(kind)) && WaitUntilGone(installer, page, PageName(kind));
}

// Walks the pages before the install step up to `kind`, or through all of
// them and on past the install step when `kind` comes after.
static HWND WalkTo(Installer *installer, PageKind kind)
{
    HWND page = nullptr;
    PageKind shown = PageKind::Unknown;
    for (PageKind step : PagesBeforeInstall) {
        if (page && !LeaveForward(installer, page, shown))
            return nullptr;
        page = WaitForPage(installer, step);
        shown = step;
        if (!page || step == kind)
            return page;
    }
    if (!LeaveForward(installer, page, shown))
        return nullptr;
    return WaitForPage(installer, kind);
}

HWND ReachPage(Installer *installer, PageKind kind)
{
    if (kind == PageKind::Error && !MakeInstallFail())
        return nullptr;
    if (kind == PageKind::Finish && !MakeInstallSucceed())
        return nullptr;
    return WalkTo(installer, kind);
}

std::vector<PageKind> WalkPages()
{
    std::vector<PageKind> pages(std::begin(PagesBeforeInstall), std::end(PagesBeforeInstall));
    pages.push_back(PageKind::Error);
    pages.push_back(PageKind::Finish);
    return pages;
}

bool WalkOn(Installer *installer, HWND page, PageKind kind)
{
    if (kind == PageKind::Error && !MakeInstallSucceed())
        return false;
    return Click(installer, page, ForwardButton(kind));
}
