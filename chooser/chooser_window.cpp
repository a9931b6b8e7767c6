#include "chooser/chooser_window.h"

HWND ChooserWindow;

// The chooser is not built yet: Browse... finds nothing to open, and the
// directory page ignores the answer.
Status OpenDirectoryChooser(HWND, const char *, ChooserCallbackFunction)
{
    return RecordTextError(0, "%s", "The directory chooser is not available");
}

LRESULT ChooserHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcA(window, message, wParam, lParam);
}
