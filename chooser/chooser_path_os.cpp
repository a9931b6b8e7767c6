// NormaliseStartPath over the file system.
#include "chooser/chooser_path.h"
#include "system/files.h"

// Only directories count: a start text naming a file would otherwise open
// the chooser on the file, and OK would hand the file over as the directory.
static bool IsDirectory(const char *path)
{
    FileKind kind;
    GetFileKind(path, &kind);
    return kind == Directory;
}

void NormaliseStartPath(char *path, const char *start)
{
    NormalisePathWith(path, start, IsDirectory);
}
