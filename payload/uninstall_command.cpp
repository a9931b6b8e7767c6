#include "payload/uninstall_command.h"

int SplitCommandLine(const char *line, CommandWord words[MaxCommandWords])
{
    int count = 0;
    const char *position = line;
    for (;;) {
        while (*position == ' ' || *position == '\t')
            ++position;
        if (*position == '\0')
            return count;
        if (count == MaxCommandWords)
            return -1;
        CommandWord &word = words[count++];
        if (*position == '"') {
            word.text = ++position;
            while (*position != '"') {
                if (*position == '\0')
                    return -1;
                ++position;
            }
            word.length = static_cast<size_t>(position - word.text);
            ++position;
            // A closing quote glued to more text is not a word of ours.
            if (*position != '\0' && *position != ' ' && *position != '\t')
                return -1;
        } else {
            word.text = position;
            while (*position != '\0' && *position != ' ' && *position != '\t') {
                if (*position == '"')
                    return -1;
                ++position;
            }
            word.length = static_cast<size_t>(position - word.text);
        }
    }
}
