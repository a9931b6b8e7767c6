#include "shell/window.h"

#include "base/exit_codes.h"
#include "system/app_instance.h"
#include "system/os.h"
#include "system/run_log.h"
#include "system/texts.h"

#include "installer_texts.h"

HWND MainWindow;
bool InstallComplete;

static constexpr char InstallIconName[] = "!Install";

int RegisterInstallClass()
{
    // No style, class bytes or menu.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = InstallWindowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = AppInstance;
    windowClass.hIcon = LoadIconA(AppInstance, InstallIconName);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = InstallClassName;
    return RegisterClassA(&windowClass) != 0 ? 0 : 1;
}

Status CreateMainWindow()
{
    Status status = OsCreateDialog(AppInstance, InstallClassName, nullptr, nullptr, &MainWindow);
    if (status == Ok)
        SetWindowHandler(MainWindow, MainWindowHandler);
    return status;
}

void SetWindowHandler(HWND window, Handler handler)
{
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(handler));
}

// Every dialog of the program has this procedure and no dialog procedure of
// its own. A window is told apart by the handler stored with it; one that
// has none yet (its creation messages) gets default processing.
LRESULT CALLBACK InstallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto handler = reinterpret_cast<Handler>(GetWindowLongPtrA(window, DWLP_USER));
    if (handler)
        return handler(window, message, wParam, lParam);
    return DefDlgProcA(window, message, wParam, lParam);
}

LRESULT MainWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        return 0;
    // Default processing then turns WM_CLOSE into a Cancel command to this
    // window, which has no controls and handles no commands.
    if (message == WM_CLOSE && InstallComplete)
        PostQuitMessage(ExitSuccess);
    else if (message == WM_CLOSE)
        ConfirmCancel(window);
    return DefDlgProcA(window, message, wParam, lParam);
}

void ConfirmCancel(HWND owner)
{
    int answer = MessageBoxA(owner, UserText(TextStopQuestion), UserText(TextCaption), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        RunLog("cancelled");
        PostQuitMessage(ExitCancelled);
    }
}

void SetItemText(HWND dialog, int controlId, const char *text)
{
    SetDlgItemTextA(dialog, controlId, text);
}

void GetItemText(HWND dialog, int controlId, char *buffer, int capacity)
{
    GetDlgItemTextA(dialog, controlId, buffer, capacity);
}
