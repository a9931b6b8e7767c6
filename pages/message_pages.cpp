#include "pages/message_pages.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Creates a message page, fills its three paragraphs (controls `firstId`
// and the two ids after it), focuses its forward button and runs it. Ok
// once it has run, or the creation failure.
static Status RunMessagePage(const char *templateName, Handler handler, int firstId, const char *first,
                             const char *second, const char *third)
{
    Status status = BeginPage(templateName, handler);
    if (status != Ok)
        return status;
    SetItemText(CurrentPage, firstId, first);
    SetItemText(CurrentPage, firstId + 1, second);
    SetItemText(CurrentPage, firstId + 2, third);
    FocusItem(CurrentPage, IDOK);
    RunPageLoop();
    return Ok;
}

static_assert(IDC_WELCOME_TEXT2 == IDC_WELCOME_TEXT1 + 1 && IDC_WELCOME_TEXT3 == IDC_WELCOME_TEXT1 + 2);
static_assert(IDC_READY_TEXT2 == IDC_READY_TEXT1 + 1 && IDC_READY_TEXT3 == IDC_READY_TEXT1 + 2);
static_assert(IDC_FINISH_TEXT2 == IDC_FINISH_TEXT1 + 1 && IDC_FINISH_TEXT3 == IDC_FINISH_TEXT1 + 2);

Status ShowWelcomePage(const char *first, const char *second, const char *third)
{
    return RunMessagePage("Prompt1", WelcomePageHandler, IDC_WELCOME_TEXT1, first, second, third);
}

Status ShowReadyPage(const char *first, const char *second, const char *third)
{
    Status status = RunMessagePage("Prompt2", ReadyPageHandler, IDC_READY_TEXT1, first, second, third);
    return status == Ok ? PageResult : status;
}

Status ShowFinishPage(const char *first, const char *second, const char *third)
{
    return RunMessagePage("Prompt3", FinishPageHandler, IDC_FINISH_TEXT1, first, second, third);
}

LRESULT WelcomePageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDOK:
            EndPage();
            return 0;
        case IDCANCEL:
            ConfirmCancel(CurrentPage);
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

LRESULT ReadyPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_READY_BACK:
            EndPage();
            PageResult = LOWORD(wParam) == IDOK ? Ok : Back;
            return 0;
        case IDCANCEL:
            ConfirmCancel(CurrentPage);
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

LRESULT FinishPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam) && LOWORD(wParam) == IDOK) {
        EndPage();
        return 0;
    }
    return DefDlgProcA(window, message, wParam, lParam);
}
