// The fixture of the tests of the directory chooser in the running
// installer: a tree of folders to browse, the chooser opened on a start
// path with Browse... on the directory page, and its items read back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chooser/item_markup.h"
#include "resources/resource_ids.h"
#include "tests/e2e/installer_fixture.h"

// What a list or combo item shows: its indentation, its icon and its
// caption, read from the item's markup.
struct ShownItem {
    int indent = 0;
    int icon = -1;
    std::string caption;
};

inline ShownItem ParseItem(const std::string &text)
{
    ShownItem item;
    char value[512];
    for (const char *at = text.c_str(); *at != '\0';) {
        char type;
        at = ParseMarkupField(at, &type, value, sizeof value);
        if (type == 't')
            item.indent = atoi(value);
        else if (type == 'l')
            sscanf(value, "%*d %d", &item.icon);
        else if (type == 's')
            item.caption = value;
    }
    return item;
}

inline std::vector<ShownItem> ShownItems(const std::vector<std::string> &texts)
{
    std::vector<ShownItem> items;
    for (const std::string &text : texts)
        items.push_back(ParseItem(text));
    return items;
}

inline std::vector<std::string> Captions(const std::vector<ShownItem> &items)
{
    std::vector<std::string> captions;
    for (const ShownItem &item : items)
        captions.push_back(item.caption);
    return captions;
}

inline bool MakeDirectory(const std::string &path, DWORD attributes = 0)
{
    CreateDirectoryA(path.c_str(), nullptr);
    if (attributes)
        SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY);
    return (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes a directory whose path may be longer than the system's path limit
// (the long form of the path is not bound by it); every folder above it
// must exist.
inline bool MakeLongDirectory(const std::string &path)
{
    std::wstring wide = L"\\\\?\\";
    for (char c : path)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The tree every test browses.
//   C:\Tree\Alpha\  _x, Alpha2, beta\{Delta, Gamma}, ReadOnly (listed),
//                   Hidden and System (not listed), file.txt (not listed)
//   C:\Tree\Omega
inline bool MakeTree()
{
    return MakeDirectory("C:\\Tree") && MakeDirectory("C:\\Tree\\Alpha") && MakeDirectory("C:\\Tree\\Omega") &&
           MakeDirectory("C:\\Tree\\Alpha\\_x") && MakeDirectory("C:\\Tree\\Alpha\\Alpha2") &&
           MakeDirectory("C:\\Tree\\Alpha\\beta") && MakeDirectory("C:\\Tree\\Alpha\\beta\\Gamma") &&
           MakeDirectory("C:\\Tree\\Alpha\\beta\\Delta") &&
           MakeDirectory("C:\\Tree\\Alpha\\ReadOnly", FILE_ATTRIBUTE_READONLY) &&
           MakeDirectory("C:\\Tree\\Alpha\\Hidden", FILE_ATTRIBUTE_HIDDEN) &&
           MakeDirectory("C:\\Tree\\Alpha\\System", FILE_ATTRIBUTE_SYSTEM) &&
           MakeFile("C:\\Tree\\Alpha\\file.txt", "not a directory");
}

// The system's drive roots, in its order.
inline std::vector<std::string> DriveRoots()
{
    char drives[256] = "";
    GetLogicalDriveStringsA(sizeof drives, drives);
    std::vector<std::string> roots;
    for (const char *root = drives; *root; root += strlen(root) + 1)
        roots.push_back(root);
    return roots;
}

class ChooserTest : public InstallerTest {
protected:
    void SetUp() override
    {
        InstallerTest::SetUp();
        ASSERT_TRUE(MakeTree());
    }

    // Reaches the directory page, types `start` into its edit box and
    // opens the chooser with Browse...
    HWND Open(const std::string &start)
    {
        page = ReachPage(&installer, PageKind::Directory);
        if (!page || !TypeStart(start))
            return nullptr;
        if (!Click(&installer, page, IDC_DIRECTORY_BROWSE))
            return nullptr;
        chooser = WaitForChooser(&installer);
        if (chooser) {
            list = GetDlgItem(chooser, IDC_CHOOSER_LIST);
            combo = GetDlgItem(chooser, IDC_CHOOSER_DRIVES);
        }
        return chooser;
    }

    bool TypeStart(const std::string &start)
    {
        if (!FocusControl(&installer, page, IDC_DIRECTORY_EDIT))
            return false;
        HWND edit = GetDlgItem(page, IDC_DIRECTORY_EDIT);
        // The focus came by Tab's way, which selects the whole text: the
        // first character typed replaces it, Delete empties it.
        if (start.empty() && !PressKey(&installer, VK_DELETE))
            return false;
        for (char c : start)
            if (!PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1))
                return false;
        return Settle(&installer) && ReadText(edit) == start;
    }

    std::vector<ShownItem> ListItems() { return ShownItems(ReadListItems(list)); }
    std::string ChooserText() { return ReadItemText(chooser, IDC_CHOOSER_PATH); }
    std::string PageText() { return ReadItemText(page, IDC_DIRECTORY_EDIT); }
    int ListSelection() { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }

    int IndexOf(const std::string &caption)
    {
        std::vector<ShownItem> items = ListItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].caption == caption)
                return static_cast<int>(i);
        ADD_FAILURE() << "no list item " << caption;
        return -1;
    }

    // Double-clicks the item and waits until the chooser shows `path`.
    bool MoveTo(const std::string &caption, const std::string &path)
    {
        int index = IndexOf(caption);
        return index >= 0 && ClickListItem(&installer, list, index, 2) &&
               WaitUntil(&installer, "the chooser to show " + path, [&] { return ChooserText() == path; });
    }

    // The caption of the combo box's selected drive.
    std::string SelectedDrive()
    {
        int index = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        std::vector<std::string> items = ReadComboItems(combo);
        return index >= 0 && index < static_cast<int>(items.size()) ? ParseItem(items[index]).caption : "(none)";
    }

    // Closes the chooser with OK and waits for it to go.
    bool ConfirmChooser()
    {
        return Click(&installer, chooser, IDOK) && WaitUntilGone(&installer, chooser, "the chooser") &&
               Settle(&installer);
    }

    // The list shows `path`'s items, each indented a step further, then
    // `subdirectories` one step further in.
    void ExpectList(const std::vector<std::string> &pathItems, const std::vector<std::string> &subdirectories)
    {
        std::vector<ShownItem> items = ListItems();
        std::vector<std::string> expected = pathItems;
        expected.insert(expected.end(), subdirectories.begin(), subdirectories.end());
        ASSERT_EQ(Captions(items), expected);
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].caption);
            EXPECT_EQ(items[i].indent, 8 * static_cast<int>(std::min(i, pathItems.size())));
        }
        // Path items below the root show one icon (the open folder) and
        // subdirectories another (the closed folder).
        for (size_t i = 2; i < pathItems.size(); ++i)
            EXPECT_EQ(items[i].icon, items[1].icon) << items[i].caption;
        for (size_t i = pathItems.size(); i < items.size(); ++i) {
            EXPECT_GE(items[i].icon, 0) << items[i].caption;
            if (pathItems.size() > 1)
                EXPECT_NE(items[i].icon, items[1].icon) << items[i].caption;
        }
    }

    HWND page = nullptr;
    HWND chooser = nullptr;
    HWND list = nullptr;
    HWND combo = nullptr;
};
