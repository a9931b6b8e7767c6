// The directory chooser in the running installer as a user without a mouse
// meets it: what the system's accessibility interface tells a screen reader
// about the list and the drive box (asked as a screen reader asks, with
// AccessibleObjectFromWindow from another process), and every move made
// with keys alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/e2e/chooser_fixture.h"

namespace {

// What the accessible object of a control tells about one of its items.
struct ToldItem {
    std::string name;
    LONG role = 0;
    LONG state = 0;
    std::string description;
};

// What it tells about the control: its items (child ids 1 to the child
// count), the selected and the focused one (-1: none) and its value.
struct Told {
    std::vector<ToldItem> items;
    int selected = -1;
    int focused = -1;
    std::string value;
};

std::string Narrow(BSTR text)
{
    std::string narrow;
    if (text) {
        char buffer[1024] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
        narrow = buffer;
        SysFreeString(text);
    }
    return narrow;
}

VARIANT Child(LONG id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// The item a VT_I4 child id names (-1 for none or the control itself).
int ItemOfVariant(const VARIANT &child)
{
    return child.vt == VT_I4 ? child.lVal - 1 : -1;
}

bool Tell(HWND control, Told *told)
{
    IAccessible *object = nullptr;
    HRESULT result = AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void **>(&object));
    if (FAILED(result) || !object) {
        ADD_FAILURE() << "AccessibleObjectFromWindow: " << std::hex << result;
        return false;
    }
    LONG count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    for (LONG id = 1; id <= count; ++id) {
        ToldItem item;
        BSTR text = nullptr;
        EXPECT_EQ(object->get_accName(Child(id), &text), S_OK) << id;
        item.name = Narrow(text);
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        EXPECT_EQ(object->get_accRole(Child(id), &role), S_OK) << id;
        EXPECT_EQ(object->get_accState(Child(id), &state), S_OK) << id;
        item.role = role.vt == VT_I4 ? role.lVal : -1;
        item.state = state.vt == VT_I4 ? state.lVal : -1;
        text = nullptr;
        if (object->get_accDescription(Child(id), &text) == S_OK)
            item.description = Narrow(text);
        told->items.push_back(item);
    }
    VARIANT selection, focus;
    VariantInit(&selection);
    VariantInit(&focus);
    EXPECT_EQ(object->get_accSelection(&selection), S_OK);
    EXPECT_EQ(object->get_accFocus(&focus), S_OK);
    told->selected = ItemOfVariant(selection);
    told->focused = ItemOfVariant(focus);
    BSTR value = nullptr;
    if (object->get_accValue(Child(CHILDID_SELF), &value) == S_OK)
        told->value = Narrow(value);
    object->Release();
    return true;
}

std::vector<std::string> Names(const Told &told)
{
    std::vector<std::string> names;
    for (const ToldItem &item : told.items)
        names.push_back(item.name);
    return names;
}

class ChooserAccessTest : public ChooserTest {
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }

    void TearDown() override
    {
        CoUninitialize();
        ChooserTest::TearDown();
    }

    // Each item is a list item with its name, selected and focused as
    // `selected` and `focused` say, and no other item is.
    void ExpectItems(const Told &told, const std::vector<std::string> &names, int selected, int focused)
    {
        ASSERT_EQ(Names(told), names);
        EXPECT_EQ(told.selected, selected);
        EXPECT_EQ(told.focused, focused);
        for (size_t i = 0; i < told.items.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const ToldItem &item = told.items[i];
            EXPECT_EQ(item.role, ROLE_SYSTEM_LISTITEM);
            EXPECT_TRUE(item.state & STATE_SYSTEM_SELECTABLE);
            EXPECT_EQ((item.state & STATE_SYSTEM_SELECTED) != 0, static_cast<int>(i) == selected);
            EXPECT_EQ((item.state & STATE_SYSTEM_FOCUSED) != 0, static_cast<int>(i) == focused);
        }
    }

    // The drive box's drop-down list: a top-level window of the installer.
    HWND DropDown()
    {
        for (HWND window : TopLevelWindowsOf(installer.processId)) {
            char name[32] = "";
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpiA(name, "ComboLBox") == 0)
                return window;
        }
        ADD_FAILURE() << "no drop-down list";
        return nullptr;
    }

    // Presses `key` in the focused control and lets the installer handle it.
    bool Press(WORD key) { return PressKey(&installer, key) && Settle(&installer); }
};

// ---- Told to assistive technology

// The list after each move: every item by its name, its level in the path
// as its description, the current directory selected after a move.
struct ListCase {
    const char *name;
    const char *moveTo; // the item double-clicked; null: as opened
    const char *path;
    std::vector<std::string> names;
    std::vector<int> levels;
    int selected;
};

void PrintTo(const ListCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserListAccessTest : public ChooserAccessTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ChooserListAccessTest, ItemsAreToldByNameLevelAndState)
{
    const ListCase &c = GetParam();
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    if (c.moveTo)
        ASSERT_TRUE(MoveTo(c.moveTo, c.path));
    Told told;
    ASSERT_TRUE(Tell(list, &told));
    // As opened, the path's edit box has the focus; after a double click
    // the list has it, on the item it selected.
    ExpectItems(told, c.names, c.selected, c.moveTo ? c.selected : -1);
    for (size_t i = 0; i < told.items.size(); ++i)
        EXPECT_EQ(told.items[i].description, "Level " + std::to_string(c.levels[i])) << c.names[i];
    EXPECT_EQ(ListSelection(), c.selected);
}

const ListCase ListCases[] = {
    {"AsOpened", nullptr, "C:\\Tree\\Alpha", {"C:\\", "Tree", "Alpha", "_x", "Alpha2", "beta", "ReadOnly"},
     {1, 2, 3, 4, 4, 4, 4}, -1},
    {"AfterEnteringAFolder", "beta", "C:\\Tree\\Alpha\\beta", {"C:\\", "Tree", "Alpha", "beta", "Delta", "Gamma"},
     {1, 2, 3, 4, 5, 5}, 3},
    {"AfterGoingUp", "Tree", "C:\\Tree", {"C:\\", "Tree", "Alpha", "Omega"}, {1, 2, 3, 3}, 1},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserListAccessTest, testing::ValuesIn(ListCases),
                         [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

TEST_F(ChooserAccessTest, FocusedItemFollowsTheKeyboard)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    // Tab to the list: the focus stands on the current directory, nothing
    // selected yet; the arrow keys go on from there.
    ASSERT_TRUE(Press(VK_TAB));
    ASSERT_EQ(FocusedWindow(installer), list);
    Told told;
    ASSERT_TRUE(Tell(list, &told));
    ASSERT_EQ(told.items.size(), 7u);
    EXPECT_EQ(told.focused, 2);
    EXPECT_EQ(told.selected, -1);
    // The first Down selects the item the focus stood on (so Wine's list
    // box does; one below it would do as well), the next moves on.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(Press(VK_DOWN));
        int selected = ListSelection();
        ASSERT_GE(selected, 2 + press);
        told = {};
        ASSERT_TRUE(Tell(list, &told));
        ExpectItems(told, {"C:\\", "Tree", "Alpha", "_x", "Alpha2", "beta", "ReadOnly"}, selected, selected);
    }
}

TEST_F(ChooserAccessTest, DriveBoxTellsItsDrivesAndTheChosenOne)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    std::vector<std::string> drives = DriveRoots();
    ASSERT_GE(drives.size(), 2u) << "a second drive to move to";
    int chosen = static_cast<int>(std::find(drives.begin(), drives.end(), "C:\\") - drives.begin());
    Told told;
    ASSERT_TRUE(Tell(combo, &told));
    ExpectItems(told, drives, chosen, -1);
    EXPECT_EQ(told.value, "C:\\");
    // Drives have no level: no description.
    for (const ToldItem &item : told.items)
        EXPECT_EQ(item.description, "") << item.name;

    // Chosen by keys: the value follows, and so does the list.
    ASSERT_TRUE(FocusControl(&installer, chooser, IDC_CHOOSER_DRIVES));
    ASSERT_TRUE(Press(VK_F4));
    ASSERT_TRUE(IsWindowVisible(DropDown()));
    int last = static_cast<int>(drives.size()) - 1;
    ASSERT_TRUE(Press(VK_END));
    // The open drop-down tells the same items, the focus on the one under
    // the highlight.
    told = {};
    ASSERT_TRUE(Tell(DropDown(), &told));
    ExpectItems(told, drives, last, last);
    ASSERT_TRUE(Press(VK_RETURN));
    ASSERT_TRUE(WaitUntil(&installer, "the chooser at " + drives[last], [&] { return ChooserText() == drives[last]; }));
    told = {};
    ASSERT_TRUE(Tell(combo, &told));
    ExpectItems(told, drives, last, last);
    EXPECT_EQ(told.value, drives[last]);
    told = {};
    ASSERT_TRUE(Tell(list, &told));
    ASSERT_FALSE(told.items.empty());
    EXPECT_EQ(told.items[0].name, drives[last]);
    EXPECT_EQ(told.items[0].description, "Level 1");
}

// ---- Without a mouse

// One key and where the chooser is after it.
constexpr char LastDrive[] = "(the last drive)";
constexpr char DriveBefore[] = "(the drive before the last)";

struct KeyStep {
    const char *what;
    WORD key;
    const char *path;
    int selected;
    int focusId;
};

TEST_F(ChooserAccessTest, EveryMoveByKeys)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(chooser, IDC_CHOOSER_PATH));
    std::vector<std::string> drives = DriveRoots();
    ASSERT_GE(drives.size(), 2u) << "a second drive to move to";
    const KeyStep steps[] = {
        {"Tab to the list", VK_TAB, "C:\\Tree\\Alpha", -1, IDC_CHOOSER_LIST},
        // Wine's list box selects the item with the focus first.
        {"Down: the current directory", VK_DOWN, "C:\\Tree\\Alpha", 2, IDC_CHOOSER_LIST},
        {"Down", VK_DOWN, "C:\\Tree\\Alpha", 3, IDC_CHOOSER_LIST},
        {"B to the next name with b", 'B', "C:\\Tree\\Alpha", 5, IDC_CHOOSER_LIST},
        {"Enter: into beta", VK_RETURN, "C:\\Tree\\Alpha\\beta", 3, IDC_CHOOSER_LIST},
        {"Down", VK_DOWN, "C:\\Tree\\Alpha\\beta", 4, IDC_CHOOSER_LIST},
        {"Enter: into Delta", VK_RETURN, "C:\\Tree\\Alpha\\beta\\Delta", 4, IDC_CHOOSER_LIST},
        {"Backspace: up to beta", VK_BACK, "C:\\Tree\\Alpha\\beta", 3, IDC_CHOOSER_LIST},
        {"Backspace: up to Alpha", VK_BACK, "C:\\Tree\\Alpha", 2, IDC_CHOOSER_LIST},
        {"Up", VK_UP, "C:\\Tree\\Alpha", 1, IDC_CHOOSER_LIST},
        {"Enter: up to Tree", VK_RETURN, "C:\\Tree", 1, IDC_CHOOSER_LIST},
        {"Home", VK_HOME, "C:\\Tree", 0, IDC_CHOOSER_LIST},
        {"Enter: up to the root", VK_RETURN, "C:\\", 0, IDC_CHOOSER_LIST},
        {"Backspace at the root", VK_BACK, "C:\\", 0, IDC_CHOOSER_LIST},
        {"Tab to the drives", VK_TAB, "C:\\", 0, IDC_CHOOSER_DRIVES},
        {"F4 drops the drives down", VK_F4, "C:\\", 0, IDC_CHOOSER_DRIVES},
        {"End", VK_END, "C:\\", 0, IDC_CHOOSER_DRIVES},
        {"Enter: the last drive", VK_RETURN, LastDrive, -1, IDC_CHOOSER_DRIVES},
        // Closed, the drive box takes an arrow key as a choice at once.
        {"Up: the drive before", VK_UP, DriveBefore, -1, IDC_CHOOSER_DRIVES},
        {"Tab to OK", VK_TAB, DriveBefore, -1, IDOK},
    };
    for (const KeyStep &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(Press(step.key));
        std::string path = step.path == LastDrive     ? drives.back()
                           : step.path == DriveBefore ? drives[drives.size() - 2]
                                                      : step.path;
        ASSERT_TRUE(WaitUntil(&installer, "the chooser at " + path, [&] { return ChooserText() == path; }));
        EXPECT_EQ(ListSelection(), step.selected);
        EXPECT_EQ(FocusedWindow(installer), GetDlgItem(chooser, step.focusId));
    }
    ASSERT_TRUE(PressKey(&installer, VK_SPACE));
    ASSERT_TRUE(WaitUntilGone(&installer, chooser, "the chooser"));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(PageText(), drives[drives.size() - 2]);
    EXPECT_TRUE(IsWindowEnabled(page));
}

// After moving into a folder with keys, each way out of the chooser that
// keys have.
struct KeyCloseCase {
    const char *name;
    std::vector<WORD> keys;
    bool hands;
};

void PrintTo(const KeyCloseCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserKeyCloseTest : public ChooserAccessTest, public testing::WithParamInterface<KeyCloseCase> {};

TEST_P(ChooserKeyCloseTest, ClosesAndHandsThePathOnlyOnOk)
{
    const KeyCloseCase &c = GetParam();
    const std::string start = "C:\\Tree\\Alpha";
    ASSERT_TRUE(Open(start));
    for (WORD key : {static_cast<WORD>(VK_TAB), static_cast<WORD>('B'), static_cast<WORD>(VK_RETURN)})
        ASSERT_TRUE(Press(key));
    ASSERT_EQ(ChooserText(), "C:\\Tree\\Alpha\\beta");
    for (WORD key : c.keys)
        ASSERT_TRUE(PressKey(&installer, key) && (!IsWindow(chooser) || Settle(&installer)));
    ASSERT_TRUE(WaitUntilGone(&installer, chooser, "the chooser"));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(PageText(), c.hands ? "C:\\Tree\\Alpha\\beta" : start);
    EXPECT_TRUE(IsWindowEnabled(page));
}

const KeyCloseCase KeyCloseCases[] = {
    // The selection is the current directory's item: Enter is OK's.
    {"EnterInTheList", {VK_RETURN}, true},
    {"SpaceOnOk", {VK_TAB, VK_TAB, VK_SPACE}, true},
    {"SpaceOnCancel", {VK_TAB, VK_TAB, VK_TAB, VK_SPACE}, false},
    {"Escape", {VK_ESCAPE}, false},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserKeyCloseTest, testing::ValuesIn(KeyCloseCases),
                         [](const testing::TestParamInfo<KeyCloseCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
