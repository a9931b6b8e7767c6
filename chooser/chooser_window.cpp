#include "chooser/chooser_window.h"

#include <shellapi.h>

#include <climits>
#include <cstring>

#include "chooser/chooser_controls.h"
#include "chooser/dir_listing.h"
#include "chooser/item_markup.h"
#include "resources/resource_ids.h"
#include "shell/window.h"
#include "system/app_instance.h"
#include "system/library_loading.h"
#include "system/os.h"

// ---- Written by OpenDirectoryChooser, CloseChooser and the moves; read by
// ---- the dispatcher and the chooser's handlers.
HWND ChooserWindow;
HWND ChooserOwner;
char ChooserPath[ChooserPathSize];
int ChooserDepth;
ChooserCallbackFunction ChooserCallback;
static ComboController *DriveCombo;
static ListController *DirectoryList;

static constexpr char ChooserTemplateName[] = "Getdir";
// Every backslash here is an introducer of the item markup.
static constexpr char ListItemFormat[] = "\\t%d\\l%d %d\\s%s";
// A drive item is a list item without the indentation field.
static constexpr const char *DriveItemFormat = ListItemFormat + 4;
static_assert(ListItemFormat[4] == '\\' && ListItemFormat[5] == 'l');

// Texts, terminator included.
static constexpr size_t DriveStringsSize = 256; // the drive roots as the system lists them
static constexpr size_t DriveItemSize = 64;     // an escaped drive string; a drive item
static constexpr size_t DriveValueSize = 64;    // a field of a drive item read back
static constexpr size_t ListEntrySize = 256;    // a path component, an escaped name, a list item

static constexpr unsigned ListedDirectories = OnlyDirectories | SkipHidden | SkipSystem;
// A directory with any of these may show an icon of its own (read-only or
// system marks a customised folder, a reparse point a link); any other
// shows the system's closed folder.
static constexpr DWORD OwnIconAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;

// The system's small-icon list (as the number an item stores) and the icon
// of `path` (with `attributes`, as SHGetFileInfo takes them) in it.
// shell32 is not imported (see system/os.cpp): SHGetFileInfo is looked up
// in the system directory's copy when the chooser first asks for an icon.
// Without it there are no icons, and the items keep their room.
static void SystemIcon(const char *path, DWORD attributes, UINT flags, int *imageList, int *icon)
{
    using Function = DWORD_PTR(WINAPI *)(const char *, DWORD, SHFILEINFOA *, UINT, UINT);
    static Function call;
    if (!call)
        call = reinterpret_cast<Function>(SystemLibraryFunction(ShellLibraryFile, "SHGetFileInfoA"));
    SHFILEINFOA info = {};
    DWORD_PTR list = 0;
    if (call)
        list = call(path, attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    *imageList = static_cast<int>(list);
    *icon = info.iIcon;
}

// The closed-folder icon as the system shows it for every plain directory:
// asked once by the attributes alone. Asked by path, each look-up costs a
// parse of the path by the shell, which is slow beside a large directory.
// (The open form cannot be asked this way: given the attributes alone, the
// system answers with the closed folder.)
static void ClosedFolderIcon(int *imageList, int *icon)
{
    SystemIcon("folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES, imageList, icon);
}

static bool IsPlainDirectory(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & OwnIconAttributes);
}

// The room for an escaped name in a list item at `level`: ListEntrySize
// less the NUL and the fields before the caption, written with the widest
// numbers they can hold. A name then fits as a path item (open-folder icon)
// exactly when it fitted as a subdirectory item (closed-folder icon) one
// move earlier, whatever the icon indices.
static size_t ListNameRoom(int level)
{
    char fieldsText[64];
    int fields = FormatText(fieldsText, sizeof fieldsText, ListItemFormat, level * ChooserIndentStep, INT_MIN, INT_MIN, "");
    return ListEntrySize - 1 - static_cast<size_t>(fields);
}

// The item of `name` at `level` into `item` (ListEntrySize bytes), given
// the level's room; false, with `item` empty, when it does not fit.
static bool MakeListItem(char *item, size_t room, int level, int imageList, int icon, const char *name)
{
    char escaped[ListEntrySize];
    item[0] = '\0';
    if (!EscapeMarkup(escaped, sizeof escaped, name) || strlen(escaped) > room)
        return false;
    FormatText(item, ListEntrySize, ListItemFormat, level * ChooserIndentStep, imageList, icon, escaped);
    return true;
}

static bool ListItemFits(int level, const char *name)
{
    char item[ListEntrySize];
    return MakeListItem(item, ListNameRoom(level), level, 0, 0, name);
}

// The next component of a path into `component` (ListEntrySize bytes), or
// null at the end or when the component does not fit whole.
static const char *NextComponent(const char *cursor, char *component)
{
    const char *next = SplitPathComponent(cursor, component, ListEntrySize);
    if (!next)
        return nullptr;
    size_t length = static_cast<size_t>(next - cursor) - (next[-1] == '\\' ? 1 : 0);
    return strlen(component) == length ? next : nullptr;
}

// Cuts `path` (a drive path) back to its longest leading run of components
// that the list can show: a start path too long for the list opens on the
// deepest directory of it that the list can show.
static void KeepListablePart(char *path)
{
    char component[ListEntrySize];
    const char *at = NextComponent(path, component);
    for (int level = 1; at && *at != '\0'; ++level) {
        const char *next = NextComponent(at, component);
        if (!next || !ListItemFits(level, component)) {
            // Keep the root's own backslash; otherwise cut at the one
            // before the component.
            path[level == 1 ? at - path : at - path - 1] = '\0';
            return;
        }
        at = next;
    }
}

// Keeps the drive root and the first `level` components below it
// (C:\Windows\System at level 1 is C:\Windows, at level 0 C:\).
static void CutToLevel(char *path, int level)
{
    char *cut = strchr(path, '\\');
    for (int i = 0; cut && i < level; ++i)
        cut = strchr(cut + 1, '\\');
    if (cut)
        cut[level == 0 ? 1 : 0] = '\0';
}

// Appends the name that the list item `item` shows to ChooserPath; false,
// with the path unchanged, when the item has no name or the longer path
// would not fit.
static bool EnterSubdirectory(const char *item)
{
    char name[ListItemSize];
    name[0] = '\0';
    MarkupCaption(item, name, sizeof name);
    return name[0] != '\0' && JoinPath(ChooserPath, sizeof ChooserPath, name);
}

// Empties the list and fills it with ChooserPath's items, selecting
// `select` (or none for -1), then shows `shown` as the path.
static void RefillList(int select, const char *shown)
{
    PathDepth(ChooserPath, &ChooserDepth);
    // Redrawing is off for the fill: with it on, a list box updates its
    // scroll bar for every item added, also while the chooser is still
    // hidden as it fills on opening.
    SendMessageA(DirectoryList->control, WM_SETREDRAW, FALSE, 0);
    ListClear(DirectoryList);
    FillDirectoryList(ChooserPath);
    // With no item selected, the focus rectangle (and what a screen reader
    // is told has the focus) stands on the current directory, from which
    // the arrow keys go on.
    if (select >= 0)
        ListSelect(DirectoryList, select);
    else
        SendMessageA(DirectoryList->control, LB_SETCARETINDEX, ChooserDepth, FALSE);
    SendMessageA(DirectoryList->control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(DirectoryList->control, nullptr, TRUE);
    SetItemText(ChooserWindow, IDC_CHOOSER_PATH, shown);
}

Status OpenDirectoryChooser(HWND owner, const char *start, ChooserCallbackFunction callback)
{
    ChooserCallback = callback;
    NormaliseStartPath(ChooserPath, start);
    KeepListablePart(ChooserPath);
    ChooserOwner = owner;
    Status status = OsCreateDialog(AppInstance, ChooserTemplateName, owner, nullptr, &ChooserWindow);
    if (status != Ok)
        return status;
    SetWindowHandler(ChooserWindow, ChooserHandler);
    AttachCombo(ChooserWindow, 0, IDC_CHOOSER_DRIVES, &DriveCombo, OnDriveChosen);
    AttachList(ChooserWindow, 0, IDC_CHOOSER_LIST, &DirectoryList, OnDirectoryItem);
    SubclassChooserControls(ChooserWindow);
    FillDriveCombo(start);
    // The path field shows the start text as given.
    RefillList(-1, start);
    EnableWindow(owner, FALSE);
    ShowWindow(ChooserWindow, SW_SHOW);
    return Ok;
}

LRESULT ChooserHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowMessage packed = {window, message, wParam, lParam};
    int claimed = 0;
    switch (message) {
    case WM_DRAWITEM:
        ComboDrawItem(&packed, DriveCombo, &claimed);
        if (!claimed)
            ListDrawItem(&packed, DirectoryList, &claimed);
        if (claimed)
            return TRUE;
        break;
    case WM_COMMAND:
        ComboCommand(&packed, DriveCombo, &claimed);
        if (!claimed)
            ListCommand(&packed, DirectoryList, &claimed);
        if (!claimed)
            CloseChooser(wParam, lParam, &claimed);
        if (claimed)
            return 0;
        break;
    case WM_DESTROY:
        return 0;
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

void CloseChooser(WPARAM wParam, LPARAM lParam, int *claimed)
{
    int id = LOWORD(wParam);
    if (lParam == 0 || (id != IDOK && id != IDCANCEL))
        return;
    // Enabled first, so that the system can hand the activation back to
    // the owner's window as the chooser goes.
    EnableWindow(ChooserOwner, TRUE);
    OsDestroyWindow(ChooserWindow);
    ChooserWindow = nullptr;
    if (id == IDOK && ChooserCallback)
        ChooserCallback(ChooserPath);
    *claimed = 1;
}

void FillDriveCombo(const char *start)
{
    // The first component as a drive root names it ("c:" is "c:\\"); any
    // longer matches no drive.
    char drive[ChooserPathSize];
    SplitPathComponent(start, drive, sizeof drive);
    JoinPath(drive, sizeof drive, "");

    // Read as no drives when the system fails or the list does not fit.
    char drives[DriveStringsSize];
    DWORD length = GetLogicalDriveStringsA(sizeof drives, drives);
    if (length == 0 || length >= sizeof drives)
        drives[0] = '\0';

    int selected = 0;
    int index = 0;
    for (const char *root = drives; *root != '\0'; root += strlen(root) + 1, ++index) {
        int imageList, icon;
        SystemIcon(root, 0, 0, &imageList, &icon);
        char escaped[DriveItemSize];
        char item[DriveItemSize];
        EscapeMarkup(escaped, sizeof escaped, root);
        FormatText(item, sizeof item, DriveItemFormat, imageList, icon, escaped);
        ComboAddItem(DriveCombo, item);
        // By _strnicmp, which the program imports already: both texts end
        // within the bound.
        if (_strnicmp(root, drive, sizeof drive) == 0)
            selected = index;
    }
    ComboSelect(DriveCombo, selected);
}

Status FillDirectoryList(const char *path)
{
    // The path items: the drive root, then each component one level deeper,
    // with the open-folder icon. A path cut back by KeepListablePart always
    // has items that fit; one that did not would show as an empty line,
    // keeping every later item at the index of its level.
    char running[ChooserPathSize];
    running[0] = '\0';
    char component[ListEntrySize];
    char item[ListEntrySize];
    int level = 0;
    int imageList, icon;
    // The open folder of the first plain directory, asked by its path, is
    // the open folder of every plain directory below it.
    int openList = 0, openIcon = -1;
    for (const char *at = path; (at = NextComponent(at, component)); ++level) {
        if (level == 0) {
            FormatText(running, sizeof running, "%s\\", component);
            memcpy(component, running, sizeof component);
        } else {
            JoinPath(running, sizeof running, component);
        }
        // The root shows its drive's icon; a path item that is no plain
        // directory (or cannot be asked) is looked up by its own path.
        DWORD attributes;
        bool plain = level > 0 && OsGetFileAttributes(running, &attributes) == Ok && IsPlainDirectory(attributes);
        if (plain && openIcon >= 0) {
            imageList = openList;
            icon = openIcon;
        } else {
            SystemIcon(running, 0, SHGFI_OPENICON, &imageList, &icon);
            if (plain) {
                openList = imageList;
                openIcon = icon;
            }
        }
        MakeListItem(item, ListNameRoom(level), level, imageList, icon, component);
        ListAddItem(DirectoryList, item);
    }

    // The subdirectories, one level deeper, with the closed-folder icon.
    // One whose path would not fit the chooser's path, or whose item would
    // not fit, is left out: it could not be moved into.
    int count = 0;
    char *pool = nullptr;
    ListingEntry *listed = nullptr;
    Status status = ListDirectory(&count, &pool, &listed, path, ListedDirectories);
    if (status == Ok) {
        SortListing(count, pool, listed);
        int folderList, folderIcon;
        ClosedFolderIcon(&folderList, &folderIcon);
        size_t room = ListNameRoom(level);
        // Each subdirectory's path is `running` with its name joined on,
        // cut back to the directory after the item.
        size_t directoryLength = strlen(running);
        for (int i = 0; i < count; ++i) {
            const char *name = pool + listed[i].nameOffset;
            if (!JoinPath(running, sizeof running, name))
                continue;
            imageList = folderList;
            icon = folderIcon;
            if (!IsPlainDirectory(listed[i].attributes))
                SystemIcon(running, 0, 0, &imageList, &icon);
            running[directoryLength] = '\0';
            if (MakeListItem(item, room, level, imageList, icon, name))
                ListAddItem(DirectoryList, item);
        }
    }
    FreeListing(&pool, &listed);
    return status;
}

Status OnDirectoryItem(int event, HWND, int, int index)
{
    if (event != ItemChosen || index < 0 || index == ChooserDepth)
        return Ok;
    int select;
    if (index < ChooserDepth) {
        CutToLevel(ChooserPath, index);
        select = index;
    } else {
        char text[ListItemSize];
        ListGetItemText(DirectoryList, index, text, sizeof text);
        if (!EnterSubdirectory(text))
            return Ok;
        select = ChooserDepth + 1;
    }
    RefillList(select, ChooserPath);
    return Ok;
}

Status OnDriveChosen(int event, HWND, int, int)
{
    if (event != ItemChosen)
        return Ok;
    char text[ComboItemSize];
    GetItemText(ChooserWindow, IDC_CHOOSER_DRIVES, text, sizeof text);
    MarkupCaption(text, ChooserPath, DriveValueSize);
    RefillList(-1, ChooserPath);
    return Ok;
}
