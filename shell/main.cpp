// The program entry: the command line, start-up, the install script, and
// shutdown.
#include <windows.h>

#include "package/package_check.h"
#include "shell/command_line.h"
#include "shell/exit_codes.h"
#include "shell/install_script.h"
#include "shell/page_host.h"
#include "shell/product.h"
#include "shell/window.h"
#include "system/library_loading.h"
#include "system/run_log.h"
#include "system/running_lock.h"

// Every entry that the install script shows or installs.
static const char *const PackageEntries[] = {Product::LicenceEntry, Product::DictionaryEntry,
                                             Product::UninstallerEntry};

// Says what is wrong and what to do, before any page is shown: the user
// must not read or agree to anything from a package that is not whole.
static void ReportDamagedPackage()
{
    char text[ErrorTextSize + 320];
    FormatText(text, sizeof text,
               "This installer is damaged, so it cannot install anything.\r\n\r\n%s.\r\n\r\nNothing has been installed "
               "and nothing on this computer has been changed. Please get the installer again (download or copy it "
               "once more) and run the new copy.",
               TheErrorRecord.text);
    MessageBoxA(nullptr, text, InstallClassName, MB_OK | MB_ICONERROR);
}

static constexpr char Usage[] = "Invalid command line. Options, each once: /S, /LOG=FILE, /D=DIR (last).";

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // First, before anything can make the system load a library.
    RestrictLibraryLoading();
    AppInstance = instance;
    // Static: the options hold three paths, too much for a frame.
    static CommandOptions options;
    const char *line = GetCommandLineA();
    bool valid = ParseCommandLine(SkipProgramName(line), OptionSilent | OptionLog | OptionDirectory, &options);
    bool silent = options.given & OptionSilent;
    if (options.given & OptionLog)
        OpenRunLog(options.log);
    RunLog("installer %s: %s (/S %d /D=%s)", Product::DisplayVersion, line, silent, options.directory);
    if (!valid) {
        if (!silent)
            MessageBoxA(nullptr, Usage, InstallClassName, MB_OK | MB_ICONERROR);
        EndRun(ExitBadCommandLine);
    }
    if (!TakeRunningLock(Product::RunningLockName)) {
        if (!silent)
            MessageBoxA(nullptr, Product::AlreadyRunningText, InstallClassName, MB_OK | MB_ICONWARNING);
        EndRun(ExitAlreadyRunning);
    }
    Status status = OpenCheckedPackage(PackageEntries, sizeof PackageEntries / sizeof PackageEntries[0]);
    RunLog("package check: %s", ResultText(status));
    if (status != Ok) {
        if (!silent)
            ReportDamagedPackage();
        EndRun(ExitDamagedPackage);
    }
    InitShell();
    const char *directory = (options.given & OptionDirectory) ? options.directory : nullptr;
    if (silent)
        EndRun(RunSilentInstall(directory));
    unsigned exitCode = ExitFailed;
    if (RegisterInstallClass() == 0 && CreateMainWindow() == Ok) {
        ShowWindow(MainWindow, showCommand);
        exitCode = RunInstallScript(directory);
    }
    // The final loop dispatches what is still queued, then ends the process
    // with the exit code on the quit message.
    PostQuitMessage(static_cast<int>(exitCode));
    RunFlag = 1;
    RunPageLoop();
    return 0;
}
