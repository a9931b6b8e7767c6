#include "pages/message_pages.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Each page's template, its first paragraph's control (the other two
// follow it) and its Back button (0: none), in the order of MessagePage.
struct MessagePageLayout {
    const char *templateName;
    short firstId;
    short backId;
};
static const MessagePageLayout Layouts[] = {
    {"Prompt1", IDC_WELCOME_TEXT1, 0},
    {"Prompt2", IDC_READY_TEXT1, IDC_READY_BACK},
    {"Prompt3", IDC_FINISH_TEXT1, 0},
};
static_assert(IDC_WELCOME_TEXT2 == IDC_WELCOME_TEXT1 + 1 && IDC_WELCOME_TEXT3 == IDC_WELCOME_TEXT1 + 2);
static_assert(IDC_READY_TEXT2 == IDC_READY_TEXT1 + 1 && IDC_READY_TEXT3 == IDC_READY_TEXT1 + 2);
static_assert(IDC_FINISH_TEXT2 == IDC_FINISH_TEXT1 + 1 && IDC_FINISH_TEXT3 == IDC_FINISH_TEXT1 + 2);

Status ShowMessagePage(MessagePage page, const char *first, const char *second, const char *third)
{
    const MessagePageLayout &layout = Layouts[page];
    Status status = BeginPage(layout.templateName, PageButtonHandler, IDOK, layout.backId);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, layout.firstId, first);
    SetItemText(CurrentPage, layout.firstId + 1, second);
    SetItemText(CurrentPage, layout.firstId + 2, third);
    return RunPage(IDOK);
}
