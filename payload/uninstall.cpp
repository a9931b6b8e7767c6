// The product's uninstaller. Started by the system's program list (or a
// deployment tool) as
//     "D\Uninstall.exe" "D\install.log" [/S] [/LOG=FILE]
// it checks that the record names install.log beside itself, undoes an
// install that was stopped (install/transaction.h), reads and checks the
// record, and asks for confirmation (not with /S). A running
// program's file cannot be deleted, so it then writes a copy of itself into
// a new folder that only administrators can change, holds the copy so that
// nobody can change it until it has started, and starts it in its removing
// role (/REMOVE). The copy accepts that role only from the uninstaller of
// the record's own folder; it removes what the record names (only the fixed
// candidates of install/install_record.h, never anything recursively),
// renames the running original out of the install directory (a running
// program's file can be renamed), removes the folders, and only then hands
// the result back through a pipe; this process waits for it and ends with
// it as its exit code. The copy then deletes the original's file, shows the
// result (not with /S) and asks the system to delete itself and its folder
// at the next restart.
//
// The recovery of a stopped install is the installer's own code
// (install/transaction.h); payload/uninstaller.h lists this program's units.
#include "payload/uninstaller.h"

#include "base/command_line.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "system/library_loading.h"
#include "system/run_log.h"
#include "system/texts.h"
#include "system/utf8_text.h"

#include "uninstaller_texts.h"

bool Silent;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictLibraryLoading();
    TextIsUtf8 = GetACP() == CP_UTF8;
    const char *line = GetCommandLineA();
    CommandOptions options;
    bool valid =
        ParseCommandLine(SkipProgramName(line), OptionSilent | OptionLog | OptionRecord | OptionRemove, &options);
    Silent = options.given & OptionSilent;
    if (options.given & OptionLog)
        OpenRunLog(options.log);
    RunLog("uninstaller %s: %s", Product::DisplayVersion, line);
    int result;
    if (!valid)
        result = Refuse(UserText(TextUsage), ExitBadCommandLine);
    else if (options.given & OptionRemove)
        result = RunRemover(options);
    else
        result = RunUninstaller(options);
    RunLog("exit code %d", result);
    return result;
}
