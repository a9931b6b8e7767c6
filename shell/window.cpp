#include "shell/window.h"

#include "chooser/chooser_window.h"
#include "pages/error_page.h"
#include "shell/page_host.h"
#include "shell/exit_codes.h"
#include "system/os.h"
#include "system/run_log.h"
#include "system/texts.h"

#include "installer_texts.h"

HINSTANCE AppInstance;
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
    return OsCreateDialog(AppInstance, InstallClassName, nullptr, nullptr, &MainWindow);
}

// Every dialog of the program has this procedure and no dialog procedure of
// its own. A window is told apart by its handle; one whose handle is not
// recorded yet (its creation messages) gets default processing.
LRESULT CALLBACK InstallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Handler handler = nullptr;
    if (window == MainWindow)
        handler = MainWindowHandler;
    else if (window == ChooserWindow)
        handler = ChooserHandler;
    else if (window == CurrentPage)
        handler = PageHandler;
    else if (window == ErrorWindow)
        handler = ErrorPageHandler;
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
