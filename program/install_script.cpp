#include "program/install_script.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "base/exit_codes.h"
#include "base/product.h"
#include "install/install_actions.h"
#include "install/record_writer.h"
#include "install/journal.h"
#include "install/transaction.h"
#include "pages/directory_page.h"
#include "pages/error_page.h"
#include "pages/licence_page.h"
#include "pages/message_pages.h"
#include "shell/install_directory.h"
#include "shell/window.h"
#include "system/folder_security.h"
#include "system/library_loading.h"
#include "system/registry.h"
#include "system/run_log.h"
#include "system/texts.h"

// PACKAGE_INSTALLED_KIB, written by the build from the payload archive.
#include "installed_size.h"
#include "installer_texts.h"

static constexpr int ValueTextSize = 3 * 520;

void InitShell()
{
    CoInitialize(nullptr);
    ShellVersion = ReadShellVersion(ShellLibraryFile);
}

enum Step : unsigned char { Welcome, Licence, DefaultDirectory, Directory, Ready, Install, Finish, Done };

// Each step as the run log names it, and the step after it. Back goes to
// `back`, Ok to `forward`. A failure (a page that could not be created, an
// action that failed) goes through the error page: Continue goes to
// `retry`, Back to `back`, and when not even the error page can be shown
// the flow ends, so that nothing is ever installed past a page the user did
// not see. The licence page's forward step and the ready page's back step
// are set by the run: both skip the directory pages after a previous
// install, and the default directory for a directory given on the command
// line.
struct StepRule {
    const char *name;
    Step retry;
    Step back;
    Step forward;
};
static StepRule StepRules[] = {
    {"welcome page", Welcome, Welcome, Licence},
    {"licence page", Licence, Welcome, Ready},
    // Continue after a failure goes on to the directory page, with the
    // folder that GetDefaultDirectory left in the buffer.
    {"default directory", Directory, DefaultDirectory, Directory},
    {"directory page", Directory, Licence, Ready},
    {"ready page", Ready, Licence, Install},
    {"install", Install, Ready, Finish},
    {"finish page", Finish, Finish, Done},
};
// The flow's exit code once it is Done: ExitFailed when a failure could not
// be shown.
static unsigned FlowExitCode;

static Step StepAfter(Step step, Status result)
{
    const StepRule &rule = StepRules[step];
    RunLog("%s: %s", rule.name, result == Back ? "Back" : result == Ok ? "Continue" : TheErrorReport.text);
    if (result == Back)
        return rule.back;
    if (result == Ok)
        return rule.forward;
    Status choice = ShowErrorPage(result);
    if (choice == Retry)
        return rule.retry;
    // Every other way out of a failure (Back, Cancel, the close box, an
    // error page that cannot be shown) first undoes what the install
    // changed, when it changed anything. Only a rollback that fails says
    // so, in one message.
    Status undone = RollBackInstall();
    if (undone != Ok) {
        char text[ErrorTextSize + 200];
        FormatText(text, sizeof text, UserText(TextNotUndone), TheErrorReport.text);
        MessageBoxA(MainWindow, text, UserText(TextCaption), MB_OK | MB_ICONWARNING);
    }
    if (choice == Back)
        return rule.back;
    FlowExitCode = choice == Cancelled && undone == Ok ? ExitCancelled : ExitFailed;
    return Done;
}

// The product key names a directory when a previous run installed the
// product. A stored text that cannot be installed into counts as no
// previous install: the user then picks the directory on the directory page
// instead of meeting a refusal that no page could mend.
static bool ReadPreviousInstall(char *directory)
{
    return ReadInstalledDirectory(directory);
}

// The first of the three texts of each message page, in the order of
// MessagePage; the other two follow it.
static const InstallerText MessagePageTexts[] = {TextWelcome1, TextReady1, TextFinish1};
static_assert(sizeof MessagePageTexts / sizeof MessagePageTexts[0] == FinishPage + 1);
static_assert(TextWelcome3 == TextWelcome1 + 2 && TextReady3 == TextReady1 + 2 && TextFinish3 == TextFinish1 + 2);

// The install directory of this run.
static char InstallDirectoryText[PathTextSize];

// The directory given on the command line, else the previous install's,
// into InstallDirectoryText; false when there is neither.
static bool ChooseDirectory(const char *given)
{
    if (!given)
        return ReadPreviousInstall(InstallDirectoryText);
    // Shown on the directory page in its canonical form, or as far as it
    // could be brought there; the page's Continue says what is wrong.
    size_t badName;
    CanonicalDirectory(given, InstallDirectoryText, &badName);
    return true;
}

unsigned RunInstallScript(const char *givenDirectory)
{
    char *directory = InstallDirectoryText;
    bool previousInstall = ChooseDirectory(givenDirectory) && !givenDirectory;
    // A directory given on the command line is shown on the directory page,
    // never replaced by the default one.
    Step toDirectory = givenDirectory ? Directory : DefaultDirectory;
    StepRules[Licence].forward = previousInstall ? Ready : toDirectory;
    StepRules[Ready].back = previousInstall ? Licence : toDirectory;

    Step step = Welcome;
    while (step != Done) {
        Status result;
        switch (step) {
        case Licence:
            result = ShowLicencePage(UserText(TextLicenceUpper), UserText(TextLicenceLower), nullptr,
                                     UserText(TextLicenceEntry));
            break;
        case DefaultDirectory:
            result = GetDefaultDirectory(directory, PathTextSize, Product::DirectorySuffix);
            break;
        case Directory:
            result = ShowDirectoryPage(UserText(TextDirectoryText), directory, PathTextSize);
            break;
        case Install:
            result = RunInstallSequence(directory);
            // From now on the product is installed: the close box ends the
            // run as the finish page's OK does.
            InstallComplete = result == Ok;
            break;
        default: { // the welcome, ready and finish pages
            MessagePage page = step == Welcome ? WelcomePage : step == Ready ? ReadyPage : FinishPage;
            unsigned first = MessagePageTexts[page];
            result = ShowMessagePage(page, UserText(first), UserText(first + 1), UserText(first + 2));
            break;
        }
        }
        step = StepAfter(step, result);
    }
    return FlowExitCode;
}

unsigned RunSilentInstall(const char *givenDirectory)
{
    // Without a default directory there is nothing to install into: the
    // shell's fallback is the program-files folder itself.
    if (!ChooseDirectory(givenDirectory) &&
        GetDefaultDirectory(InstallDirectoryText, PathTextSize, Product::DirectorySuffix) != Ok) {
        RunLog("%s: %s", StepRules[DefaultDirectory].name, TheErrorReport.text);
        return ExitFailed;
    }
    // Refused before anything changes: a directory that cannot be served is
    // a command line that is not valid; one that would destroy what is not
    // ours, or orphan another directory's install, a failed install.
    char canonical[PathTextSize];
    char why[VerdictTextSize + 80];
    DirectoryVerdict verdict = JudgeDirectory(InstallDirectoryText, canonical, why);
    if (verdict != DirectoryAccepted) {
        RunLog("install directory: %s%s", why, verdict == DirectoryNotOurs ? "\r\nMove them away, or give another directory." : "");
        RunLog("install: nothing was changed");
        return verdict == DirectoryRefused ? ExitBadCommandLine : ExitFailed;
    }
    Status status = RunInstallSequence(canonical);
    RunLog("%s: %s", StepRules[Install].name, ResultText(status));
    if (status == Ok)
        return ExitSuccess;
    // Not retried: the run is undone, each step logged, and it fails.
    RollBackInstall();
    return ExitFailed;
}

// The uninstall key, then its values. The command is formatted when its
// turn comes, so that a failure leaves the values before it written, as any
// other failing value does.
static Status InstallUninstallEntry(const char *directory)
{
    using namespace Product;
    SYSTEMTIME today;
    GetLocalTime(&today);
    Status status = InstallRegistryValue(UninstallKey, nullptr);
    char path[sizeof UninstallKey - 1 + UninstallValueNameSize];
    memcpy(path, UninstallKey, sizeof UninstallKey - 1);
    for (const UninstallValue &value : UninstallValues) {
        if (status != Ok)
            break;
        memcpy(path + sizeof UninstallKey - 1, value.name, strlen(value.name) + 1);
        char command[ValueTextSize];
        switch (value.kind) {
        case ProductText:
            status = InstallRegistryValue(path, "%s", value.text);
            break;
        case DirectoryValue:
            status = InstallRegistryValue(path, value.text, directory);
            break;
        case CommandValue:
            status = FormatUninstallString(directory, command, sizeof command);
            if (status == Ok)
                status = InstallRegistryValue(path, value.text, command);
            break;
        case DateValue:
            status = InstallRegistryValue(path, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
            break;
        default:
            status = InstallRegistryNumber(path, value.kind == SizeValue ? PACKAGE_INSTALLED_KIB : 1);
            break;
        }
    }
    return status;
}

// The door's check once more, as the sequence starts: the directory pages
// are skipped after a previous install, and a folder may have changed since
// the page was left. A retry's own files stand in the directory by now, so
// it checks the directory's form alone. `directory` becomes canonical.
static Status CheckInstallDirectory(char *directory)
{
    char canonical[PathTextSize];
    char why[VerdictTextSize];
    DirectoryVerdict verdict = JudgeDirectory(directory, canonical, why);
    if (verdict != DirectoryRefused)
        memcpy(directory, canonical, sizeof canonical);
    if (verdict == DirectoryAccepted || (verdict != DirectoryRefused && TheJournal))
        return Ok;
    if (verdict == DirectoryNotOurs && SamePathText(canonical, KeepBesideIn))
        return KeepFilesBeside(canonical);
    return ReportOwnError("%s", why);
}

Status RunInstallSequence(char *directory)
{
    using namespace Product;
    Status status = CheckInstallDirectory(directory);
    if (status == Ok)
        status = CheckFolderIsProtected(directory);
    // A retry runs with this run's changes in the journal; a fresh run
    // starts the journal's file, after undoing a run whose rollback failed.
    if (status == Ok && !TheJournal)
        status = StartInstall(directory);
    if (status == Ok)
        status = InstallDirectory(directory);
    if (status == Ok)
        status = InstallFile(DictionaryEntry, directory);
    if (status == Ok)
        status = InstallFile(UninstallerEntry, directory);
    if (status == Ok)
        status = InstallUninstallEntry(directory);
    if (status == Ok)
        status = InstallRegistryValue(ProductKey, "%s", directory);
    // The record the uninstaller reads; an install without it could not be
    // removed, so failing to write it fails the install.
    if (status == Ok)
        status = WriteInstallRecord(directory);
    if (status == Ok)
        CommitInstall();
    return status;
}
