// The program entry: the command line, start-up, the install script, and
// shutdown.
#include <windows.h>

#include "install/transaction.h"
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
#include "system/utf8_text.h"

// Every entry that the install script shows or installs.
static const char *const PackageEntries[] = {Product::LicenceEntry, Product::DictionaryEntry,
                                             Product::UninstallerEntry};

// True for /S: no window and no message box.
static bool Silent;

// Ends the run with `code`, after saying why in a message box unless silent.
[[noreturn]] static void Refuse(const char *text, unsigned code)
{
    if (!Silent)
        MessageBoxA(nullptr, text, InstallClassName, MB_OK | MB_ICONERROR);
    EndRun(code);
}

// Says what is wrong and what to do, before any page is shown: the user
// must not read or agree to anything from a package that is not whole.
[[noreturn]] static void RefuseDamagedPackage()
{
    char text[ErrorTextSize + 320];
    FormatText(text, sizeof text,
               "This installer is damaged, so it cannot install anything.\r\n\r\n%s.\r\n\r\nNothing has been installed "
               "and nothing on this computer has been changed. Please get the installer again (download or copy it "
               "once more) and run the new copy.",
               TheErrorRecord.text);
    Refuse(text, ExitDamagedPackage);
}

static constexpr char Usage[] = "Invalid command line. Options, each once: /S, /LOG=FILE, /D=DIR (last).";

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // First, before anything can make the system load a library.
    RestrictLibraryLoading();
    AppInstance = instance;
    TextIsUtf8 = GetACP() == CP_UTF8;
    // Static: the options hold three paths, too much for a frame.
    static CommandOptions options;
    const char *line = GetCommandLineA();
    bool valid = ParseCommandLine(SkipProgramName(line), OptionSilent | OptionLog | OptionDirectory, &options);
    Silent = options.given & OptionSilent;
    if (options.given & OptionLog)
        OpenRunLog(options.log);
    RunLog("installer %s: %s (/S %d /D=%s)", Product::DisplayVersion, line, Silent, options.directory);
    if (!valid)
        Refuse(Usage, ExitBadCommandLine);
    if (!TakeRunningLock(Product::RunningLockName))
        Refuse(Product::AlreadyRunningText, ExitAlreadyRunning);
    // Before anything reads what a stopped run may have half written.
    if (RecoverStoppedRun(nullptr) != Ok)
        Refuse(TheErrorRecord.text, ExitFailed);
    Status status = OpenCheckedPackage(PackageEntries, sizeof PackageEntries / sizeof PackageEntries[0]);
    RunLog("package check: %s", ResultText(status));
    if (status != Ok)
        RefuseDamagedPackage();
    InitShell();
    const char *directory = (options.given & OptionDirectory) ? options.directory : nullptr;
    if (Silent)
        EndRun(RunSilentInstall(directory));
    if (RegisterInstallClass() != 0)
        Refuse("Failed to register Install class", ExitFailed);
    unsigned exitCode = ExitFailed;
    if (CreateMainWindow() == Ok) {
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
