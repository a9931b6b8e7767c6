#include "pages/directory_page.h"

#include "chooser/chooser_window.h"
#include "resources/resource_ids.h"
#include "shell/install_directory.h"
#include "shell/page_host.h"

char *DirectoryBuffer;
int DirectoryBufferSize;

Status ShowDirectoryPage(const char *text, char *buffer, int capacity)
{
    Status status = BeginPage("Directory", DirectoryPageHandler, IDOK, IDC_DIRECTORY_BACK);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, IDC_DIRECTORY_TEXT, text);
    SetItemText(CurrentPage, IDC_DIRECTORY_EDIT, buffer);
    DirectoryBuffer = buffer;
    DirectoryBufferSize = capacity;
    return RunPage(IDOK);
}

static void Browse(HWND page)
{
    char start[PathTextSize];
    GetItemText(page, IDC_DIRECTORY_EDIT, start, sizeof start);
    OpenDirectoryChooser(CurrentPage, start, OnDirectoryChosen);
}

LRESULT DirectoryPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        int id = LOWORD(wParam);
        if (id == IDC_DIRECTORY_BROWSE) {
            Browse(window);
            return 0;
        }
        // Continue and Back keep the edit box's text; Continue only a
        // directory that can be installed into, in its canonical form.
        if (id == IDOK || id == IDC_DIRECTORY_BACK)
            GetItemText(window, IDC_DIRECTORY_EDIT, DirectoryBuffer, DirectoryBufferSize);
        if (id == IDOK && !AcceptDirectory(window, DirectoryBuffer))
            return 0;
    }
    return PageButtonHandler(window, message, wParam, lParam);
}

void OnDirectoryChosen(const char *path)
{
    char canonical[PathTextSize];
    size_t badName;
    CanonicalDirectory(path, canonical, &badName);
    SetItemText(CurrentPage, IDC_DIRECTORY_EDIT, canonical);
}
