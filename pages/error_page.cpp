#include "pages/error_page.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"
#include "system/os.h"

HWND ErrorWindow;
Status ErrorPageResult;

Status ShowErrorPage(Status status)
{
    if (status == Ok)
        return Ok;
    RunFlag = 1;
    if (OsCreateDialog(AppInstance, "Error", MainWindow, nullptr, &ErrorWindow) != Ok)
        return status;
    if (ErrorWindow) {
        SetItemText(ErrorWindow, IDC_ERROR_TEXT, TheErrorRecord.text);
        FocusItem(ErrorWindow, IDOK);
    }
    RunPageLoop();
    return ErrorPageResult;
}

static void CloseErrorPage(Status result)
{
    OsDestroyWindow(ErrorWindow);
    ErrorWindow = nullptr;
    RunFlag = 0;
    ErrorPageResult = result;
}

LRESULT ErrorPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDOK:
            CloseErrorPage(Retry);
            return 0;
        case IDC_ERROR_BACK:
            CloseErrorPage(Back);
            return 0;
        case IDCANCEL:
            // There is no current page while the error page is up, so the
            // question has no owner and the error page stays enabled.
            ConfirmCancel(CurrentPage);
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}
