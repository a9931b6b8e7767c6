// The exit codes of the installer and the uninstaller: the system
// installer's own codes, which deployment tools already read and for which
// FormatMessage has a text. The README's table lists the same.
#pragma once

enum ExitCode {
    ExitSuccess = 0,          // installed (finish page or silent success) / removed
    ExitCancelled = 1602,     // the user cancelled; nothing of this run is left
    ExitFailed = 1603,        // the install (rolled back) or the removal failed; the log says why
    ExitNotInstalled = 1605,  // uninstaller: the product is not installed there
    ExitAlreadyRunning = 1618, // another install or removal of the product runs
    ExitDamagedPackage = 1620, // the installer's package failed its check
    ExitBadCommandLine = 1639, // an option is unknown, repeated or malformed
};
