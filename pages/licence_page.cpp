#include "pages/licence_page.h"

#include <cstdlib>
#include <cstring>

#include "package/archive.h"
#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Puts the entry's bytes into the licence box, as a NUL-terminated copy (a
// NUL inside the entry ends the text there). An entry that is not found, or
// is not stored, leaves the box as it was.
static void ShowLicenceEntry(const char *entryName)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ViewEntry(entryName, &data, &length);
    if (!data)
        return;
    char *text = static_cast<char *>(malloc(size_t{length} + 1));
    if (text) {
        memcpy(text, data, length);
        text[length] = '\0';
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, text);
        free(text);
    }
    ReleaseEntryView(&data);
}

Status ShowLicencePage(const char *upperText, const char *lowerText, const char *inlineText, const char *entryName)
{
    Status status = BeginPage("Licence", LicencePageHandler);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, IDC_LICENCE_UPPER, upperText);
    SetItemText(CurrentPage, IDC_LICENCE_LOWER, lowerText);
    if (inlineText)
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, inlineText);
    if (entryName)
        ShowLicenceEntry(entryName);
    FocusItem(CurrentPage, IDC_LICENCE_TEXT);
    RunPageLoop();
    return PageResult;
}

LRESULT LicencePageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDC_LICENCE_AGREE:
            EndPage();
            PageResult = Ok;
            return 0;
        case IDC_LICENCE_BACK:
            EndPage();
            PageResult = Back;
            return 0;
        case IDCANCEL:
            ConfirmCancel(CurrentPage);
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}
