#include "pages/licence_page.h"

#include <cstdlib>
#include <cstring>

#include "package/archive.h"
#include "package/package_check.h"
#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Puts the entry's bytes into the licence box, as a NUL-terminated copy (a
// NUL inside the entry ends the text there), once they have matched their
// CRC-32. An entry that is missing, not stored or damaged is never shown:
// the box says why instead and Agree is disabled, since no one can agree to
// a text they were not shown.
static void ShowLicenceEntry(const char *entryName)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    if (ViewCheckedEntry(entryName, &data, &length) != Ok) {
        SetItemText(CurrentPage, IDC_LICENCE_TEXT, TheErrorReport.text);
        EnableWindow(GetDlgItem(CurrentPage, IDC_LICENCE_AGREE), FALSE);
        return;
    }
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
