// A preview of the wizard until the install script is in place: welcome,
// ready, a sample install step that fails while its file is missing (so the
// error page comes up, and Continue retries it), then finish.
#include <windows.h>

#include "pages/error_page.h"
#include "pages/message_pages.h"
#include "shell/page_host.h"
#include "shell/window.h"
#include "system/os.h"

// The sample step: open a file that does not exist on a fresh system.
static constexpr char SampleFile[] = "C:\\Quenlit preview\\sample.txt";

static Status RunSampleStep()
{
    HANDLE file;
    Status status = OsCreateFile(SampleFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr, &file);
    if (status == Ok)
        OsCloseHandle(file);
    return status;
}

static void RunPreview()
{
    ShowWelcomePage("This program will install the Italian dictionary on your computer",
                    "It is a good idea to ensure that no other programs are running whilst installation is taking place",
                    "");
    for (;;) {
        if (ShowReadyPage("You are now ready to install Quenlit.", "Click on Continue to commence installation.", "") == Back)
            continue;
        Status result;
        do
            result = ShowErrorPage(RunSampleStep());
        while (result == Retry);
        if (result != Back)
            break;
    }
    ShowFinishPage("", "The installation of Quenlit is now complete", "Click on OK to finish this program");
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    AppInstance = instance;
    if (RegisterInstallClass() == 0 && CreateMainWindow() == Ok) {
        ShowWindow(MainWindow, showCommand);
        RunPreview();
    }
    PostQuitMessage(0);
    RunFlag = 1;
    RunPageLoop();
    return 0;
}
