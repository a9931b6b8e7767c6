#include "pages/message_pages.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"

// Creates a message page, fills its three paragraphs, focuses its forward
// button and runs it. Ok once it has run, or the creation failure.
static Status RunMessagePage(const char *templateName, Handler handler, const int textIds[3],
                             const char *const texts[3])
{
    Status status = BeginPage(templateName, handler);
    if (status != Ok)
        return status;
    for (int i = 0; i < 3; ++i)
        SetItemText(CurrentPage, textIds[i], texts[i]);
    FocusItem(CurrentPage, IDOK);
    RunPageLoop();
    return Ok;
}

Status ShowWelcomePage(const char *first, const char *second, const char *third)
{
    static constexpr int ids[3] = {IDC_WELCOME_TEXT1, IDC_WELCOME_TEXT2, IDC_WELCOME_TEXT3};
    const char *const texts[3] = {first, second, third};
    return RunMessagePage("Prompt1", WelcomePageHandler, ids, texts);
}

Status ShowReadyPage(const char *first, const char *second, const char *third)
{
    static constexpr int ids[3] = {IDC_READY_TEXT1, IDC_READY_TEXT2, IDC_READY_TEXT3};
    const char *const texts[3] = {first, second, third};
    Status status = RunMessagePage("Prompt2", ReadyPageHandler, ids, texts);
    return status == Ok ? PageResult : status;
}

Status ShowFinishPage(const char *first, const char *second, const char *third)
{
    static constexpr int ids[3] = {IDC_FINISH_TEXT1, IDC_FINISH_TEXT2, IDC_FINISH_TEXT3};
    const char *const texts[3] = {first, second, third};
    return RunMessagePage("Prompt3", FinishPageHandler, ids, texts);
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
            EndPage();
            PageResult = Ok;
            return 0;
        case IDC_READY_BACK:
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

LRESULT FinishPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam) && LOWORD(wParam) == IDOK) {
        EndPage();
        return 0;
    }
    return DefDlgProcA(window, message, wParam, lParam);
}
