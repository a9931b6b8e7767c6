// The program entry: the command line, start-up, the install script, and
// shutdown.
#include <windows.h>

#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "install/transaction.h"
#include "package/package_check.h"
#include "program/install_script.h"
#include "shell/page_host.h"
#include "shell/window.h"
#include "system/app_instance.h"
#include "system/library_loading.h"
#include "system/run_log.h"
#include "system/running_lock.h"
#include "system/texts.h"
#include "system/utf8_text.h"

#include "installer_texts.h"

// Every entry that the install script shows or installs: the licence is
// the one of the user's language.
static const char *PackageEntries[] = {nullptr, Product::DictionaryEntry, Product::UninstallerEntry};

// True for /S: no window and no message box.
static bool Silent;

// Ends the run with `code`, after saying why in a message box unless silent.
[[noreturn]] static void Refuse(const char *text, unsigned code)
{
    if (!Silent)
        MessageBoxA(nullptr, text, UserText(TextCaption), MB_OK | MB_ICONERROR);
    EndRun(code);
}

// Says what is wrong and what to do, before any page is shown: the user
// must not read or agree to anything from a package that is not whole.
[[noreturn]] static void RefuseDamagedPackage()
{
    char text[ErrorTextSize + 320];
    FormatText(text, sizeof text, UserText(TextDamaged), TheErrorReport.text);
    Refuse(text, ExitDamagedPackage);
}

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
        Refuse(UserText(TextUsage), ExitBadCommandLine);
    if (!TakeRunningLock(Product::RunningLockName))
        Refuse(UserText(TextAlreadyRunning), ExitAlreadyRunning);
    // Before anything reads what a stopped run may have half written.
    if (RecoverStoppedRun(nullptr) != Ok)
        Refuse(TheErrorReport.text, ExitFailed);
    PackageEntries[0] = UserText(TextLicenceEntry);
    Status status = OpenCheckedPackage(PackageEntries, sizeof PackageEntries / sizeof PackageEntries[0]);
    RunLog("package check: %s", ResultText(status));
    if (status != Ok)
        RefuseDamagedPackage();
    InitShell();
    const char *directory = (options.given & OptionDirectory) ? options.directory : nullptr;
    if (Silent)
        EndRun(RunSilentInstall(directory));
    if (RegisterInstallClass() != 0)
        Refuse(UserText(TextRegisterFailed), ExitFailed);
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
