#include "shell/page_host.h"

#include "system/app_instance.h"
#include "system/os.h"
#include "system/run_log.h"

HWND CurrentPage;
int RunFlag;
Status PageResult;
static int ForwardId;
static int BackId;

Status BeginPage(const char *templateName, Handler handler, int forwardId, int backId)
{
    Status status = OsCreateDialog(AppInstance, templateName, MainWindow, nullptr, &CurrentPage);
    if (status != Ok)
        return status;
    SetWindowHandler(CurrentPage, handler);
    ForwardId = forwardId;
    BackId = backId;
    RunFlag = 1;
    return Ok;
}

void EndPage()
{
    OsDestroyWindow(CurrentPage);
    CurrentPage = nullptr;
    RunFlag = 0;
}

// The program's own dialog that contains `window`: the nearest window up the
// parent chain whose procedure is InstallWindowProc, or none.
static HWND FindOwnDialog(HWND window)
{
    auto ownProcedure = reinterpret_cast<LONG_PTR>(InstallWindowProc);
    while (window && GetWindowLongPtrA(window, GWLP_WNDPROC) != ownProcedure)
        window = GetParent(window);
    return window;
}

void RunPageLoop()
{
    // The wide calls: a character typed outside the ANSI code page (a key
    // of KEYEVENTF_UNICODE, an input method) reaches the edit boxes as it
    // is. The 8-bit ones would turn it into "?" on its way, even in UTF-8.
    MSG message;
    for (;;) {
        if (GetMessageW(&message, nullptr, 0, 0) == 0)
            break;
        // The page has ended: this message is dropped, so that the key that
        // ended a page never reaches the next one.
        if (RunFlag == 0)
            break;
        HWND dialog = FindOwnDialog(message.hwnd);
        if (dialog && IsDialogMessageW(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (RunFlag == 1)
        EndRun(static_cast<unsigned>(message.wParam));
}

Status RunPage(int focusId)
{
    FocusItem(CurrentPage, focusId);
    RunPageLoop();
    return PageResult;
}

LRESULT PageButtonHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsControlCommand(message, lParam) && IsWindowEnabled(reinterpret_cast<HWND>(lParam))) {
        int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            ConfirmCancel(window);
            return 0;
        }
        if (id == ForwardId || id == BackId) {
            EndPage();
            PageResult = id == ForwardId ? Ok : Back;
            return 0;
        }
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

Status FocusItem(HWND dialog, int controlId)
{
    HWND control;
    OsGetDlgItem(dialog, controlId, &control);
    HWND previous;
    return OsSetFocus(control, &previous);
}
