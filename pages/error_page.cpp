#include "pages/error_page.h"

#include "resources/resource_ids.h"
#include "shell/page_host.h"
#include "system/app_instance.h"
#include "system/os.h"
#include "system/run_log.h"

HWND ErrorWindow;
Status ErrorPageResult;

static void CloseErrorPage(Status result);

Status ShowErrorPage(Status status)
{
    if (status == Ok)
        return Ok;
    // Cancel and the close box come back here as a quit: the failed install
    // is undone before the process ends.
    RunFlag = RunFlagQuitReturns;
    if (OsCreateDialog(AppInstance, "Error", MainWindow, nullptr, &ErrorWindow) != Ok)
        return status;
    if (ErrorWindow) {
        SetWindowHandler(ErrorWindow, ErrorPageHandler);
        SetItemText(ErrorWindow, IDC_ERROR_TEXT, TheErrorReport.text);
        FocusItem(ErrorWindow, IDOK);
    }
    RunPageLoop();
    if (RunFlag == RunFlagQuitReturns)
        CloseErrorPage(Cancelled);
    return ErrorPageResult;
}

static void CloseErrorPage(Status result)
{
    OsDestroyWindow(ErrorWindow);
    ErrorWindow = nullptr;
    // The loop notices the ended page only with the next message. A page
    // inside the main window leaves a repaint behind when it goes; this
    // popup need not (a composited desktop keeps what lay under it), and a
    // click that sends no further input would then leave the loop waiting.
    // A paint request comes after any pending input, so a key that ended
    // the page is still the message that is dropped.
    InvalidateRect(MainWindow, nullptr, TRUE);
    RunFlag = 0;
    ErrorPageResult = result;
    RunLog("error page: %s", result == Retry ? "Retry" : result == Back ? "Back" : "Cancel");
}

LRESULT ErrorPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam)) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_ERROR_BACK:
            CloseErrorPage(LOWORD(wParam) == IDOK ? Retry : Back);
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
