// The chooser's path helpers that need no file system.
#include "chooser/chooser_path.h"

#include <cstring>

#include "chooser/dir_listing.h"

namespace {
bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter and a colon, then a backslash or nothing.
bool IsDriveComponent(const char *component)
{
    return IsAsciiLetter(component[0]) && component[1] == ':' && component[2] == '\0';
}
} // namespace

const char *SplitPathComponent(const char *cursor, char *component, size_t capacity)
{
    if (*cursor == '\0') {
        if (capacity > 0)
            component[0] = '\0';
        return nullptr;
    }
    size_t used = 0;
    for (; *cursor != '\0' && *cursor != '\\'; ++cursor) {
        if (used + 1 < capacity)
            component[used++] = *cursor;
    }
    if (capacity > 0)
        component[used] = '\0';
    return *cursor == '\\' ? cursor + 1 : cursor;
}

void PathDepth(const char *path, int *depth)
{
    *depth = 0;
    if (!IsAsciiLetter(path[0]) || path[1] != ':' || path[2] != '\\')
        return;
    for (const char *at = path + 2; *at != '\0'; ++at) {
        if (*at == '\\' && at[1] != '\0')
            ++*depth;
    }
}

void NormalisePathWith(char *path, const char *start, PathExistsFunction exists)
{
    char component[ChooserPathSize];
    const char *cursor = SplitPathComponent(start ? start : "", component, sizeof component);
    if (!cursor || !IsDriveComponent(component)) {
        strcpy(path, "c:\\");
        return;
    }
    // The root stays whether it exists or not.
    path[0] = component[0];
    strcpy(path + 1, ":\\");
    if (!exists(path))
        return;

    while ((cursor = SplitPathComponent(cursor, component, sizeof component)) != nullptr) {
        // A doubled backslash gives an empty component: it joins nothing.
        if (component[0] == '\0')
            continue;
        // "." and ".." would sit in the path as names of their own and
        // count as levels of it.
        if (IsDotName(component))
            break;
        size_t length = strlen(path);
        // A component cut to fit its buffer never fits here either, so no
        // cut name is ever asked for.
        if (!JoinPath(path, ChooserPathSize, component))
            break;
        if (!exists(path)) {
            path[length] = '\0';
            break;
        }
    }
}
