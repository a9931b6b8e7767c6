// The options of both programs' command lines. Needs no system: the host
// tests and a fuzz target run it under the sanitizers.
//
// Options are separated by spaces or tabs; their names are case-insensitive.
//     /S          silent: no window and no message box
//     /LOG=FILE   append the run log to FILE; "FILE" in double quotes may
//                 hold spaces
//     /D=DIR      the install directory: the rest of the line, spaces
//                 included, with one pair of surrounding double quotes
//                 removed; it must come last
//     /REMOVE     the uninstaller's temporary copy, in its removing role
// and the uninstaller's record, the one word that is not an option. Any
// other word, an option given twice or one the program does not take makes
// the whole line invalid.
#pragma once

#include <cstddef>

#include "system/utf8_text.h"

// Bits of CommandOptions::given, and of what a program accepts.
enum CommandOption : unsigned {
    OptionSilent = 1,
    OptionLog = 2,
    OptionDirectory = 4,
    OptionRemove = 8,
    OptionRecord = 16,
};

struct CommandOptions {
    unsigned given;
    char log[PathTextSize];
    char directory[PathTextSize];
    char record[PathTextSize];
};

// The text after the program's name, which the system's rule ends at the
// closing quote when it starts with one, else at the first space or tab.
const char *SkipProgramName(const char *line);

// Parses `arguments` (a line without its program name) into *options,
// taking only the options in `accepted`. False when the line is not valid;
// *options then keeps only /S and /LOG= (when given well somewhere on the
// line), so that the program can stay silent and log the refusal.
bool ParseCommandLine(const char *arguments, unsigned accepted, CommandOptions *options);
