#include "pages/message_pages.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Creates a message page, fills its three paragraphs (controls `firstId`
// and the two ids after it), focuses its forward button and runs it. How it
// ended (Ok, or Back from a page with `backId`), or the creation failure.
static Status RunMessagePage(const char *templateName, int firstId, int backId, const char *first,
                             const char *second, const char *third)
{
    Status status = BeginPage(templateName, PageButtonHandler, IDOK, backId);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, firstId, first);
    SetItemText(CurrentPage, firstId + 1, second);
    SetItemText(CurrentPage, firstId + 2, third);
    return RunPage(IDOK);
}

static_assert(IDC_WELCOME_TEXT2 == IDC_WELCOME_TEXT1 + 1 && IDC_WELCOME_TEXT3 == IDC_WELCOME_TEXT1 + 2);
static_assert(IDC_READY_TEXT2 == IDC_READY_TEXT1 + 1 && IDC_READY_TEXT3 == IDC_READY_TEXT1 + 2);
static_assert(IDC_FINISH_TEXT2 == IDC_FINISH_TEXT1 + 1 && IDC_FINISH_TEXT3 == IDC_FINISH_TEXT1 + 2);

// The welcome and finish pages have no Back button.
Status ShowWelcomePage(const char *first, const char *second, const char *third)
{
    return RunMessagePage("Prompt1", IDC_WELCOME_TEXT1, 0, first, second, third);
}

Status ShowReadyPage(const char *first, const char *second, const char *third)
{
    return RunMessagePage("Prompt2", IDC_READY_TEXT1, IDC_READY_BACK, first, second, third);
}

Status ShowFinishPage(const char *first, const char *second, const char *third)
{
    return RunMessagePage("Prompt3", IDC_FINISH_TEXT1, 0, first, second, third);
}
