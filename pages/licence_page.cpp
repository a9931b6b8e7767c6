#include "pages/licence_page.h"

#include "package/archive.h"
#include "package/package_check.h"
#include "resources/resource_ids.h"
#include "shell/page_host.h"
#include "system/texts.h"

// Puts the entry's text, UTF-8, into the licence box, as a NUL-terminated
// copy in the system's code page (a NUL inside the entry ends the text
// there), once its bytes have matched their CRC-32. An entry that is
// missing, not stored or damaged is never shown: the box says why instead
// and Agree is disabled, since no one can agree to a text they were not
// shown.
static void ShowLicenceEntry(const char *entryName)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    if (ViewCheckedEntry(entryName, &data, &length) != Ok) {
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, TheErrorReport.text);
        EnableWindow(GetDlgItem(CurrentPage, IDC_LICENCE_AGREE), FALSE);
        return;
    }
    char *text = CopyInCodePage(reinterpret_cast<const char *>(data), length, nullptr);
    if (text) {
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, text);
        HeapFree(GetProcessHeap(), 0, text);
    }
    ReleaseEntryView(&data);
}

Status ShowLicencePage(const char *upperText, const char *lowerText, const char *inlineText, const char *entryName)
{
    Status status = BeginPage("Licence", PageButtonHandler, IDC_LICENCE_AGREE, IDC_LICENCE_BACK);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, IDC_LICENCE_UPPER, upperText);
    SetItemText(CurrentPage, IDC_LICENCE_LOWER, lowerText);
    if (inlineText)
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, inlineText);
    if (entryName)
        ShowLicenceEntry(entryName);
    return RunPage(IDC_LICENCE_TEXT);
}
