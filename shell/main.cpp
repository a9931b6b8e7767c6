// The program entry: start-up, the install script, and shutdown.
#include <windows.h>

#include "package/archive.h"
#include "shell/install_script.h"
#include "shell/page_host.h"
#include "shell/window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    AppInstance = instance;
    if (RegisterInstallClass() == 0 && CreateMainWindow() == Ok) {
        InitShell();
        // A package that cannot be opened shows later as entries not found.
        OpenPackage();
        ShowWindow(MainWindow, showCommand);
        RunInstallScript();
    }
    // The final loop dispatches what is still queued, then ends the process
    // with exit code 0 on the quit message.
    PostQuitMessage(0);
    RunFlag = 1;
    RunPageLoop();
    return 0;
}
