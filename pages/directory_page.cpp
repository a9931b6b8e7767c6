#include "pages/directory_page.h"

#include "chooser/chooser_window.h"
#include "resources/resource_ids.h"
#include "shell/page_host.h"

char *DirectoryBuffer;
int DirectoryBufferSize;

static constexpr int BrowseTextSize = 260;

Status ShowDirectoryPage(const char *text, char *buffer, int capacity)
{
    Status status = BeginPage("Directory", DirectoryPageHandler);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, IDC_DIRECTORY_TEXT, text);
    SetItemText(CurrentPage, IDC_DIRECTORY_EDIT, buffer);
    FocusItem(CurrentPage, IDOK);
    DirectoryBuffer = buffer;
    DirectoryBufferSize = capacity;
    RunPageLoop();
    return PageResult;
}

static void LeaveDirectoryPage(HWND page, Status result)
{
    GetItemText(page, IDC_DIRECTORY_EDIT, DirectoryBuffer, DirectoryBufferSize);
    EndPage();
    PageResult = result;
}

static void Browse(HWND page)
{
    char start[BrowseTextSize];
    GetItemText(page, IDC_DIRECTORY_EDIT, start, sizeof start);
    OpenDirectoryChooser(CurrentPage, start, OnDirectoryChosen);
}

LRESULT DirectoryPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_DIRECTORY_BACK:
            LeaveDirectoryPage(window, LOWORD(wParam) == IDOK ? Ok : Back);
            return 0;
        case IDC_DIRECTORY_BROWSE:
            Browse(window);
            return 0;
        case IDCANCEL:
            ConfirmCancel(CurrentPage);
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

Status OnDirectoryChosen(const char *path)
{
    SetItemText(CurrentPage, IDC_DIRECTORY_EDIT, path);
    return Ok;
}
