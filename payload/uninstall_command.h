// The uninstaller's command line, split into its words. Needs no system.
//
// A word is a run of characters other than spaces and tabs, or a text in
// double quotes (the quotes dropped; a quote never escapes another). The
// system's program list starts the uninstaller as
//     "D\Uninstall.exe" "D\install.log"
// and the uninstaller checks with it that a stored uninstall command names
// its own record.
#pragma once

#include <cstddef>

constexpr int MaxCommandWords = 4;

struct CommandWord {
    const char *text; // into the command line, not terminated
    size_t length;
};

// The number of words, or -1 when there are more than MaxCommandWords or a
// quote is not closed.
int SplitCommandLine(const char *line, CommandWord words[MaxCommandWords]);
