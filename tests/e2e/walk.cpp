// Walks through every page of the installer for screenshots. At each page
// it prints "page NAME" and waits for a line on its input before it goes
// on, so that a script can take a picture of the screen meanwhile.
// usage: walk [INSTALLER.exe]     exit code 0 when every page was seen
#include <cstdio>
#include <string>

#include "tests/e2e/driver.h"
#include "tests/e2e/flow.h"

int main(int argc, char **argv)
{
    Installer installer = {};
    if (!MakeInstallFail() || !StartInstaller(&installer, argc > 1 ? argv[1] : nullptr))
        return 1;
    for (PageKind kind : WalkPages()) {
        HWND page = WaitForPage(&installer, kind);
        // Time for the page to be painted after it took the focus.
        if (!page || !Settle(&installer))
            return 1;
        Sleep(200);
        printf("page %s\n", PageName(kind));
        fflush(stdout);
        char line[256];
        if (!fgets(line, sizeof line, stdin)) {
            KillInstaller(&installer);
            return 1;
        }
        if (!WalkOn(&installer, page, kind) || !WaitUntilGone(&installer, page, PageName(kind)))
            return 1;
    }
    DWORD exitCode = 1;
    if (!WaitForExit(&installer, &exitCode))
        return 1;
    printf("exit %lu\n", exitCode);
    return exitCode == 0 ? 0 : 1;
}
