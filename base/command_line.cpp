#include "base/command_line.h"

#include <cstring>

// The options' names after their slash, each ended by its NUL, in the order
// of their bits in CommandOption.
static constexpr char OptionNames[] = "S\0LOG=\0D=\0REMOVE\0";

static bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

static bool EndsWord(char character)
{
    return character == '\0' || IsBlank(character);
}

const char *SkipProgramName(const char *line)
{
    if (*line == '"') {
        const char *closing = strchr(line + 1, '"');
        return closing ? closing + 1 : line + strlen(line);
    }
    while (!EndsWord(*line))
        ++line;
    return line;
}

// The text after `name` (upper case) at the start of `text`, letter case
// aside; null when it does not start so.
static const char *AfterName(const char *text, const char *name)
{
    for (; *name != '\0'; ++text, ++name) {
        char character = *text;
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
        if (character != *name)
            return nullptr;
    }
    return text;
}

// `length` characters into a path buffer; the text after them (`rest`), or
// null when they do not fit.
static const char *CopyValue(char *to, const char *text, size_t length, const char *rest)
{
    if (length >= PathTextSize)
        return nullptr;
    memcpy(to, text, length);
    to[length] = '\0';
    return rest;
}

// One word: a text in double quotes (the quotes dropped, and nothing but a
// blank or the end after the closing one) or a run of non-blank characters
// without quotes. The text after it, with the word in `to`; null when it is
// neither.
static const char *ReadWord(const char *position, char *to)
{
    const char *start = position;
    if (*position == '"') {
        const char *end = strchr(++start, '"');
        if (!end || !EndsWord(end[1]))
            return nullptr;
        return CopyValue(to, start, static_cast<size_t>(end - start), end + 1);
    }
    while (!EndsWord(*position) && *position != '"')
        ++position;
    if (*position == '"')
        return nullptr;
    return CopyValue(to, start, static_cast<size_t>(position - start), position);
}

// The option at `position` into *options, its bit into *option; the text
// after it, or null when it is not one.
static const char *ReadOption(const char *position, CommandOptions *options, unsigned *option)
{
    *option = OptionRecord;
    if (*position != '/')
        return ReadWord(position, options->record);
    *option = 1;
    for (const char *name = OptionNames; *name != '\0'; name += strlen(name) + 1, *option <<= 1) {
        const char *after = AfterName(position + 1, name);
        if (!after)
            continue;
        if (*option == OptionLog) {
            // An empty name, quoted or not, names no file.
            after = ReadWord(after, options->log);
            return options->log[0] != '\0' ? after : nullptr;
        }
        if (*option != OptionDirectory)
            return EndsWord(*after) ? after : nullptr;
        // The rest of the line, blanks at its end aside.
        size_t length = strlen(after);
        const char *rest = after + length;
        while (length > 0 && IsBlank(after[length - 1]))
            --length;
        if (length >= 2 && after[0] == '"' && after[length - 1] == '"') {
            ++after;
            length -= 2;
        }
        return CopyValue(options->directory, after, length, rest);
    }
    return nullptr;
}

bool ParseCommandLine(const char *arguments, unsigned accepted, CommandOptions *options)
{
    memset(options, 0, sizeof *options);
    bool valid = true;
    const char *position = arguments;
    for (;;) {
        while (IsBlank(*position))
            ++position;
        if (*position == '\0')
            break;
        unsigned option;
        const char *next = ReadOption(position, options, &option);
        if (next && (accepted & option) && !(options->given & option)) {
            options->given |= option;
        } else {
            // The rest is still read, so that a /S anywhere keeps a silent
            // run silent, and a /LOG= gets the refusal logged.
            valid = false;
            next = position;
            while (!EndsWord(*next))
                ++next;
        }
        position = next;
    }
    if (!valid) {
        // A later, refused /LOG= may have emptied the name.
        options->given &= options->log[0] != '\0' ? OptionSilent | OptionLog : OptionSilent;
        options->directory[0] = '\0';
        options->record[0] = '\0';
    }
    return valid;
}
