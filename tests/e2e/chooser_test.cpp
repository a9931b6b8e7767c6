// The directory chooser in the running installer, opened with Browse... on
// the directory page and worked as a user would: real double clicks in the
// list, the keyboard in the drive box, OK, Cancel, Enter and Escape.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/chooser_fixture.h"

namespace {

// ---- Opening

TEST_F(ChooserTest, OpensOnTheExistingPartOfTheStartPath)
{
    const std::string start = "C:\\Tree\\Alpha\\Missing\\Deeper";
    ASSERT_TRUE(Open(start));
    EXPECT_EQ(ChooserText(), start);
    // Hidden, system and plain files are left out; read-only directories
    // are listed; names sort with letters folded to lower case.
    ExpectList({"C:\\", "Tree", "Alpha"}, {"_x", "Alpha2", "beta", "ReadOnly"});
    EXPECT_EQ(SelectedDrive(), "C:\\");
    EXPECT_EQ(ListSelection(), -1);

    // While it is open the page is disabled and the main window is not.
    EXPECT_FALSE(IsWindowEnabled(page));
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));
    EXPECT_EQ(PageText(), start);

    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), "C:\\Tree\\Alpha");
    EXPECT_TRUE(IsWindowEnabled(page));
}

// Start texts the chooser takes as they come: what it opens on, and what
// OK hands back at once.
struct StartCase {
    const char *name;
    const char *start;
    std::vector<std::string> pathItems;
    const char *chosen;
    bool firstDriveSelected;
};

void PrintTo(const StartCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserStartTest : public ChooserTest, public testing::WithParamInterface<StartCase> {};

TEST_P(ChooserStartTest, OpensWhereExpectedAndOkHandsItBack)
{
    const StartCase &c = GetParam();
    ASSERT_TRUE(Open(c.start));
    EXPECT_EQ(ChooserText(), c.start);
    std::vector<std::string> captions = Captions(ListItems());
    ASSERT_GE(captions.size(), c.pathItems.size());
    EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + c.pathItems.size()), c.pathItems);
    std::vector<std::string> drives = DriveRoots();
    ASSERT_FALSE(drives.empty());
    if (c.firstDriveSelected)
        EXPECT_EQ(SelectedDrive(), drives[0]);
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), c.chosen);
}

const StartCase StartCases[] = {
    // No drive matches a lone backslash: the first drive is selected.
    {"Empty", "", {"c:\\"}, "c:\\", true},
    {"Relative", "Tree\\Alpha", {"c:\\"}, "c:\\", true},
    {"RootedWithoutDrive", "\\Tree\\Alpha", {"c:\\"}, "c:\\", true},
    {"DoubledBackslash", "C:\\Tree\\\\Alpha", {"C:\\", "Tree", "Alpha"}, "C:\\Tree\\Alpha", false},
    {"MissingDrive", "Q:\\Nowhere", {"Q:\\"}, "Q:\\", true},
    {"DriveRoot", "C:\\", {"C:\\"}, "C:\\", false},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserStartTest, testing::ValuesIn(StartCases),
                         [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// ---- Moving by double clicks

struct MoveCase {
    const char *name;
    const char *start;
    const char *item;   // the caption double-clicked
    const char *path;   // where the chooser is then
    int selected;       // the list item then selected
};

void PrintTo(const MoveCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserMoveTest : public ChooserTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(ChooserMoveTest, DoubleClickMovesAndOkHandsTheNewPath)
{
    const MoveCase &c = GetParam();
    ASSERT_TRUE(Open(c.start));
    ASSERT_TRUE(MoveTo(c.item, c.path));
    EXPECT_EQ(ListSelection(), c.selected);
    // The list now shows the new path's items from the root down.
    std::vector<std::string> captions = Captions(ListItems());
    std::string shown = captions.empty() ? "" : captions[0];
    int depth = 0;
    for (const char *at = c.path + 3; *at; ++at)
        depth += *at == '\\';
    if (strlen(c.path) > 3)
        ++depth;
    for (int i = 1; i <= depth && i < static_cast<int>(captions.size()); ++i)
        shown += (i > 1 ? "\\" : "") + captions[i];
    EXPECT_EQ(shown, c.path);
    EXPECT_EQ(PageText(), c.start);
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), c.path);
}

const MoveCase MoveCases[] = {
    {"UpToTheRoot", "C:\\Tree\\Alpha\\beta", "C:\\", "C:\\", 0},
    {"UpOneComponent", "C:\\Tree\\Alpha\\beta", "Tree", "C:\\Tree", 1},
    {"IntoASubdirectory", "C:\\Tree\\Alpha\\beta", "Gamma", "C:\\Tree\\Alpha\\beta\\Gamma", 4},
    {"IntoASubdirectoryOfTheRoot", "C:\\", "Tree", "C:\\Tree", 1},
    {"IntoASubdirectoryOneBelowTheRoot", "C:\\Tree", "Omega", "C:\\Tree\\Omega", 2},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserMoveTest, testing::ValuesIn(MoveCases),
                         [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST_F(ChooserTest, DoubleClickOnTheCurrentDirectoryDoesNothing)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    ASSERT_TRUE(ClickListItem(&installer, list, 2, 2));
    // Enter comes through the same input queue, after the clicks.
    ASSERT_TRUE(SendKeyDowns(&installer, VK_RETURN, 1));
    ASSERT_TRUE(WaitUntilGone(&installer, chooser, "the chooser"));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(PageText(), "C:\\Tree\\Alpha");
}

TEST_F(ChooserTest, SingleClickOnlyMovesTheHighlight)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    std::vector<std::string> before = ReadListItems(list);
    int beta = IndexOf("beta");
    ASSERT_TRUE(ClickListItem(&installer, list, beta, 1));
    ASSERT_TRUE(WaitUntil(&installer, "the highlight on beta", [&] { return ListSelection() == beta; }));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(ReadListItems(list), before);
    EXPECT_EQ(ChooserText(), "C:\\Tree\\Alpha");
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), "C:\\Tree\\Alpha");
}

TEST_F(ChooserTest, DriveChosenByKeyboardMovesToItsRoot)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    std::vector<std::string> drives = DriveRoots();
    std::vector<std::string> shown;
    for (const std::string &item : ReadComboItems(combo))
        shown.push_back(ParseItem(item).caption);
    ASSERT_EQ(shown, drives);
    ASSERT_GE(drives.size(), 2u) << "a second drive to move to";
    int target = static_cast<int>(drives.size()) - 1;
    int current = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    ASSERT_NE(current, target);

    ASSERT_TRUE(FocusControl(&installer, chooser, IDC_CHOOSER_DRIVES));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Settle(&installer));
    for (; current < target; ++current)
        ASSERT_TRUE(PressKey(&installer, VK_DOWN) && Settle(&installer));
    ASSERT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), target);
    // Moving through the drop-down list is not yet a choice.
    EXPECT_EQ(ChooserText(), "C:\\Tree\\Alpha");
    ASSERT_TRUE(PressKey(&installer, VK_RETURN));
    ASSERT_TRUE(WaitUntil(&installer, "the chooser at " + drives[target],
                          [&] { return ChooserText() == drives[target]; }));
    std::vector<ShownItem> items = ListItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].caption, drives[target]);
    EXPECT_EQ(ListSelection(), -1);
    // Enter went to the drop-down list, not to OK.
    EXPECT_TRUE(IsWindow(chooser));
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), drives[target]);
}

// ---- Closing

enum class CloseBy { OkButton, CancelButton, EnterKey, EscapeKey };

struct CloseCase {
    const char *name;
    CloseBy how;
    bool hands;   // whether the page then shows the chooser's path
};

void PrintTo(const CloseCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserCloseTest : public ChooserTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(ChooserCloseTest, ClosesAndHandsThePathOnlyOnOk)
{
    const CloseCase &c = GetParam();
    const std::string start = "C:\\Tree\\Alpha";
    ASSERT_TRUE(Open(start));
    ASSERT_TRUE(MoveTo("beta", "C:\\Tree\\Alpha\\beta"));
    EXPECT_FALSE(IsWindowEnabled(page));

    switch (c.how) {
    case CloseBy::OkButton:
        ASSERT_TRUE(Click(&installer, chooser, IDOK));
        break;
    case CloseBy::CancelButton:
        ASSERT_TRUE(Click(&installer, chooser, IDCANCEL));
        break;
    case CloseBy::EnterKey:
        ASSERT_TRUE(PressKey(&installer, VK_RETURN));
        break;
    case CloseBy::EscapeKey:
        ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
        break;
    }
    ASSERT_TRUE(WaitUntilGone(&installer, chooser, "the chooser"));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(FindChooser(installer), nullptr);
    EXPECT_TRUE(IsWindowEnabled(page));
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_EQ(FindMessageBox(installer), nullptr);
    EXPECT_EQ(PageText(), c.hands ? "C:\\Tree\\Alpha\\beta" : start);

    // The page works as before: Continue... leads on.
    ASSERT_TRUE(Click(&installer, page, IDOK));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Ready));
}

const CloseCase CloseCases[] = {
    {"OkButton", CloseBy::OkButton, true},
    {"CancelButton", CloseBy::CancelButton, false},
    {"EnterKey", CloseBy::EnterKey, true},
    {"EscapeKey", CloseBy::EscapeKey, false},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserCloseTest, testing::ValuesIn(CloseCases),
                         [](const testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

class ChooserCloseBoxTest : public ChooserTest, public testing::WithParamInterface<int> {};

TEST_P(ChooserCloseBoxTest, MainWindowCloseBoxStillAsks)
{
    ASSERT_TRUE(Open("C:\\Tree\\Alpha"));
    ASSERT_TRUE(CloseMainWindow(&installer));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), GetParam()));
    if (GetParam() == IDYES) {
        ExpectCancelled();
        return;
    }
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(FindChooser(installer), chooser);
    EXPECT_FALSE(IsWindowEnabled(page));
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), "C:\\Tree\\Alpha");
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserCloseBoxTest, testing::Values(IDNO, IDYES),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == IDYES ? "Yes" : "No");
                         });

// ---- Paths too long or too deep for the chooser

// Its path holds 259 characters; a list item holds 255 bytes, of which the
// fields before the caption take at most 31 at indentation 16 (both numbers
// counted at their widest, 11 characters), leaving 224 for a name there.
constexpr size_t PathLimit = 259;
constexpr size_t NameLimitAtLevel2 = 224;

std::string Name(char letter, size_t length)
{
    return std::string(length, letter);
}

TEST_F(ChooserTest, NamesTooLongForAnItemAreLeftOut)
{
    const std::string folder = "C:\\Long";
    ASSERT_TRUE(MakeDirectory(folder));
    const std::string fits = Name('a', NameLimitAtLevel2);
    for (const std::string &name : {fits, Name('b', NameLimitAtLevel2 + 1), Name('c', 255)})
        ASSERT_TRUE(MakeLongDirectory(folder + "\\" + name)) << name.size();
    ASSERT_TRUE(MakeDirectory(folder + "\\short"));

    ASSERT_TRUE(Open(folder));
    ExpectList({"C:\\", "Long"}, {fits, "short"});
    // The name that fits can be moved into and handed over whole.
    ASSERT_TRUE(MoveTo(fits, folder + "\\" + fits));
    ExpectList({"C:\\", "Long", fits}, {});
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), folder + "\\" + fits);
}

TEST_F(ChooserTest, SubdirectoriesTooLongForThePathAreLeftOut)
{
    // C:\Deep\ and four components of 50 characters: 211 characters.
    std::string deep = "C:\\Deep";
    ASSERT_TRUE(MakeLongDirectory(deep));
    for (char letter : {'p', 'q', 'r', 's'}) {
        deep += "\\" + Name(letter, 50);
        ASSERT_TRUE(MakeLongDirectory(deep));
    }
    ASSERT_EQ(deep.size(), 211u);
    const size_t room = PathLimit - deep.size() - 1;
    const std::string fills = Name('f', room);        // a path of exactly 259
    const std::string over = Name('g', room + 1);      // 260: one too many
    for (const std::string &name : {fills, over, Name('h', 50)})
        ASSERT_TRUE(MakeLongDirectory(deep + "\\" + name)) << name.size();

    ASSERT_TRUE(Open(deep));
    std::vector<std::string> captions = Captions(ListItems());
    ASSERT_EQ(captions.size(), 7u) << testing::PrintToString(captions);
    EXPECT_EQ(captions[6], fills);

    // Into the one that fills the path: it cannot be listed itself (its
    // search text would not fit), so the list holds its path alone, and
    // the chooser stays usable.
    ASSERT_TRUE(MoveTo(fills, deep + "\\" + fills));
    EXPECT_EQ(ListItems().size(), 7u);
    EXPECT_EQ(ListSelection(), 6);
    ASSERT_TRUE(MoveTo(Name('s', 50), deep));
    ASSERT_TRUE(MoveTo(fills, deep + "\\" + fills));
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), deep + "\\" + fills);
}

// A start path whose last name is too long for a list item right below
// the root (at indentation 8 the fields take at most 30 bytes, leaving 225
// for a name): the chooser opens on the deepest part it can show.
struct LongStartCase {
    const char *name;
    size_t length;
    bool opensOnIt;
};

void PrintTo(const LongStartCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ChooserLongStartTest : public ChooserTest, public testing::WithParamInterface<LongStartCase> {};

TEST_P(ChooserLongStartTest, OpensOnTheDeepestPartItCanShow)
{
    const LongStartCase &c = GetParam();
    const std::string start = "C:\\" + Name('n', c.length);
    ASSERT_TRUE(MakeLongDirectory(start));
    ASSERT_TRUE(Open(start));
    EXPECT_EQ(ChooserText(), start);
    std::vector<std::string> captions = Captions(ListItems());
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.size() > 1 && captions[1] == Name('n', c.length), c.opensOnIt);
    ASSERT_TRUE(ConfirmChooser());
    EXPECT_EQ(PageText(), c.opensOnIt ? start : "C:\\");
}

const LongStartCase LongStartCases[] = {
    {"NameThatFits", 225, true},
    {"NameOneTooLong", 226, false},
};

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserLongStartTest, testing::ValuesIn(LongStartCases),
                         [](const testing::TestParamInfo<LongStartCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
