// The owner-drawn list and combo controllers on real controls: items painted
// into a memory bitmap and looked at pixel by pixel, the claim rule, and the
// notifications turned into callbacks.
//
// The painting runs at the display scale of the test's prefix: WINE_DPI
// (see tools/wine-run; 96 when unset) is the DPI the system must report,
// and every position expected below is given at 96 DPI and scaled to it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "chooser/owner_drawn.h"

namespace {

constexpr int ListId = 1002;
constexpr int ComboId = 1003;
constexpr int OtherId = 1000;
// The DPI the prefix was given, and pixels at 96 DPI scaled to it.
int Dpi()
{
    const char *given = getenv("WINE_DPI");
    return given && *given ? atoi(given) : 96;
}

int Scale(int pixels)
{
    return pixels * Dpi() / 96;
}

// The bitmap painted in.
const int Width = Scale(240);
const int Height = Scale(40);
// Drawn before each paint; a pixel still of this colour was not painted.
constexpr COLORREF Untouched = RGB(1, 2, 3);
// The test icon's one colour, unlike any system colour.
constexpr COLORREF IconColour = RGB(0x12, 0xC8, 0x34);
// The item's rectangle in the bitmap: not at the origin, so that positions
// are seen to be taken from it.
const RECT ItemRect = {Scale(10), Scale(6), Scale(230), Scale(30)};

struct Call {
    int event;
    HWND owner;
    int userValue;
    int index;
};

std::vector<Call> Calls;
Status CallbackResult = Ok;

Status Record(int event, HWND owner, int userValue, int index)
{
    Calls.push_back({event, owner, userValue, index});
    return CallbackResult;
}

// Pixel bounds of the pixels of one colour; empty (left > right) when none.
struct Bounds {
    int left = Width, top = Height, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

class OwnerDrawnTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calls.clear();
        CallbackResult = Ok;
        // The prefix's scale took effect: the system reports it, with its
        // small icons at their size for it.
        HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_TRUE(screen);
        int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        DeleteDC(screen);
        ASSERT_EQ(dpi, Dpi());
        iconSize = GetSystemMetrics(SM_CXSMICON);
        ASSERT_EQ(iconSize, Scale(16));
        dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(dialog);
        list = CreateWindowExA(0, "LISTBOX", "",
                               WS_CHILD | WS_VSCROLL | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 200,
                               100, dialog, reinterpret_cast<HMENU>(ListId), nullptr, nullptr);
        combo = CreateWindowExA(0, "COMBOBOX", "",
                                WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED, 0,
                                120, 200, 100, dialog, reinterpret_cast<HMENU>(ComboId), nullptr, nullptr);
        ASSERT_TRUE(list && combo);
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        AttachCombo(dialog, 5, ComboId, &comboController, Record);
        AttachList(dialog, 7, ListId, &listController, Record);

        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void *bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(dc && bitmap);
        pixels = static_cast<const DWORD *>(bits);
        SelectObject(dc, bitmap);
        icons = MakeIconList();
        ASSERT_TRUE(icons);
    }

    void TearDown() override
    {
        ImageList_Destroy(icons);
        DeleteDC(dc);
        DeleteObject(bitmap);
        DestroyWindow(dialog);
    }

    // An image list with one icon of IconColour, of the system's small-icon
    // size, as the shell's list holds them.
    HIMAGELIST MakeIconList() const
    {
        HIMAGELIST made = ImageList_Create(iconSize, iconSize, ILC_COLOR24, 1, 1);
        HDC screen = GetDC(nullptr);
        HBITMAP picture = CreateCompatibleBitmap(screen, iconSize, iconSize);
        HDC paint = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(paint, picture);
        HBRUSH brush = CreateSolidBrush(IconColour);
        RECT all = {0, 0, iconSize, iconSize};
        FillRect(paint, &all, brush);
        SelectObject(paint, old);
        ImageList_Add(made, picture, nullptr);
        DeleteObject(brush);
        DeleteDC(paint);
        DeleteObject(picture);
        ReleaseDC(nullptr, screen);
        return made;
    }

    // The markup of an icon field for the test icon list.
    std::string Icon() const
    {
        return "\\l" + std::to_string(reinterpret_cast<INT_PTR>(icons)) + " 0";
    }

    COLORREF Pixel(int x, int y) const
    {
        DWORD p = pixels[y * Width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    Bounds Find(COLORREF colour) const
    {
        Bounds b;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Pixel(x, y) == colour) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    // Pixels painted with neither the fill nor the icon colour: the
    // caption, check boxes and focus rectangles.
    Bounds FindOther(COLORREF fill) const
    {
        Bounds b;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                COLORREF c = Pixel(x, y);
                if (c != fill && c != IconColour && c != Untouched) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
            }
        return b;
    }

    bool AllUntouched() const { return CountOf(Untouched) == Width * Height; }

    int CountOf(COLORREF colour) const
    {
        int count = 0;
        for (int i = 0; i < Width * Height; ++i)
            count += Pixel(i % Width, i / Width) == colour;
        return count;
    }

    void Clear()
    {
        HBRUSH brush = CreateSolidBrush(Untouched);
        RECT all = {0, 0, Width, Height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    // Offers WM_DRAWITEM as the chooser does: combo first, then list.
    // Returns the claimed flag.
    int Draw(int controlId, HWND control, int itemId, UINT action, UINT state)
    {
        Clear();
        DRAWITEMSTRUCT item = {};
        item.CtlType = controlId == ComboId ? ODT_COMBOBOX : ODT_LISTBOX;
        item.CtlID = controlId;
        item.itemID = itemId;
        item.itemAction = action;
        item.itemState = state;
        item.hwndItem = control;
        item.hDC = dc;
        item.rcItem = ItemRect;
        WindowMessage message = {dialog, WM_DRAWITEM, static_cast<WPARAM>(controlId),
                                 reinterpret_cast<LPARAM>(&item)};
        int claimed = 0;
        ComboDrawItem(&message, comboController, &claimed);
        if (!claimed)
            ListDrawItem(&message, listController, &claimed);
        GdiFlush();
        return claimed;
    }

    // Offers WM_COMMAND as the chooser does; returns the claimed flag and
    // the status in *status.
    int Command(int controlId, int code, Status *status = nullptr)
    {
        WindowMessage message = {dialog, WM_COMMAND, MAKEWPARAM(controlId, code),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, controlId))};
        int claimed = 0;
        Status result = ComboCommand(&message, comboController, &claimed);
        if (!claimed)
            result = ListCommand(&message, listController, &claimed);
        if (status)
            *status = result;
        return claimed;
    }

    int TextHeight()
    {
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        return metrics.tmHeight;
    }

    HWND dialog = nullptr;
    HWND list = nullptr;
    HWND combo = nullptr;
    ComboController *comboController = nullptr;
    ListController *listController = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    const DWORD *pixels = nullptr;
    HIMAGELIST icons = nullptr;
    int iconSize = 16;
};

// ---- Painting

struct PaintCase {
    const char *name;
    bool inList;
    bool selected;
    // The item's fields after the icon field (when `icon`) or alone.
    bool icon;
    const char *before; // fields before the icon
    const char *after;  // fields after it
    int iconLeft;       // from the item's left edge at 96 DPI; -1: no icon
    int captionLeft;    // from the item's left edge at 96 DPI
};

void PrintTo(const PaintCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class OwnerDrawnPaintTest : public OwnerDrawnTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(OwnerDrawnPaintTest, IconAndCaptionLandWhereTheFieldsSay)
{
    const PaintCase &c = GetParam();
    std::string text = std::string(c.before) + (c.icon ? Icon() : "") + c.after;
    HWND control = c.inList ? list : combo;
    int id = c.inList ? ListId : ComboId;
    if (c.inList)
        ListAddItem(listController, text.c_str());
    else
        ComboAddItem(comboController, text.c_str());
    ASSERT_EQ(Draw(id, control, 0, ODA_DRAWENTIRE, c.selected ? ODS_SELECTED : 0), 1);

    COLORREF fill = GetSysColor(c.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF ink = GetSysColor(c.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // The whole item is filled, and nothing outside it is touched.
    EXPECT_EQ(Pixel(ItemRect.left, ItemRect.top), fill);
    EXPECT_EQ(Pixel(ItemRect.right - 1, ItemRect.bottom - 1), fill);
    EXPECT_EQ(Pixel(ItemRect.left - 1, ItemRect.top), Untouched);
    EXPECT_EQ(Pixel(ItemRect.left, ItemRect.top - 1), Untouched);
    EXPECT_EQ(Pixel(ItemRect.right, ItemRect.bottom - 1), Untouched);
    EXPECT_EQ(Pixel(ItemRect.left, ItemRect.bottom), Untouched);
    // The colours stay set in the device context.
    EXPECT_EQ(GetBkColor(dc), fill);
    EXPECT_EQ(GetTextColor(dc), ink);

    Bounds icon = Find(IconColour);
    if (c.iconLeft < 0) {
        EXPECT_TRUE(icon.Empty());
    } else {
        int top = (ItemRect.top + ItemRect.bottom - iconSize) / 2;
        EXPECT_EQ(icon.left, ItemRect.left + Scale(c.iconLeft));
        EXPECT_EQ(icon.right, ItemRect.left + Scale(c.iconLeft) + iconSize - 1);
        EXPECT_EQ(icon.top, top);
        EXPECT_EQ(icon.bottom, top + iconSize - 1);
    }

    // The caption in the text colour, starting at its x (a glyph may keep
    // a pixel or two of space on its left), centred by the font's height.
    Bounds caption = Find(ink);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GE(caption.left, ItemRect.left + Scale(c.captionLeft));
    EXPECT_LE(caption.left, ItemRect.left + Scale(c.captionLeft) + Scale(2));
    int textTop = (ItemRect.top + ItemRect.bottom - TextHeight()) / 2;
    EXPECT_GE(caption.top, textTop);
    EXPECT_LE(caption.bottom, textTop + TextHeight() - 1);
}

const PaintCase PaintCases[] = {
    {"ListIndentedIcon", true, false, true, "\\t16", "\\sWindows", 20, 40},
    {"ListIndentedIconSelected", true, true, true, "\\t16", "\\sWindows", 20, 40},
    {"ComboIcon", false, false, true, "", "\\sC:\\\\", 4, 24},
    {"ComboIconSelected", false, true, true, "", "\\sC:\\\\", 4, 24},
    {"ListCaptionAlone", true, false, false, "", "Windows", -1, 0},
    // Not a number: the indentation is skipped.
    {"ListIndentationNotANumber", true, false, false, "\\tabc", "\\sWindows", -1, 0},
    // An icon field without two numbers keeps its room but draws nothing.
    {"ListIconWithoutNumbers", true, false, false, "\\l12", "\\sWindows", -1, 24},
    // Unknown fields are read and ignored.
    {"ListUnknownField", true, false, false, "\\q99", "\\sWindows", -1, 0},
    {"ComboIgnoresCheckBoxes", false, false, false, "\\c", "\\sX", -1, 0},
};

INSTANTIATE_TEST_SUITE_P(OwnerDrawn, OwnerDrawnPaintTest, testing::ValuesIn(PaintCases),
                         [](const testing::TestParamInfo<PaintCase> &info) { return std::string(info.param.name); });

// Where the fill and the caption take their colours from: every system
// colour the painting might take is given one of its own, as a high-contrast
// scheme gives them, so that a pixel names its source.
TEST_F(OwnerDrawnTest, ColoursAreTheWindowAndHighlightPairsOfTheSystem)
{
    const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
                            COLOR_MENU,   COLOR_MENUTEXT,   COLOR_BTNFACE,   COLOR_BTNTEXT};
    constexpr int count = sizeof elements / sizeof elements[0];
    COLORREF given[count], saved[count];
    for (int i = 0; i < count; ++i) {
        saved[i] = GetSysColor(elements[i]);
        given[i] = RGB(0x20 + 0x18 * i, 0xF0 - 0x14 * i, 0x50 + 0x11 * i);
    }
    ASSERT_TRUE(SetSysColors(count, elements, given));
    ASSERT_EQ(GetSysColor(COLOR_WINDOWTEXT), given[1]);
    ListAddItem(listController, "\\sWWWW");
    ComboAddItem(comboController, "\\sWWWW");
    for (bool inList : {true, false}) {
        for (bool selected : {false, true}) {
            SCOPED_TRACE(std::string(inList ? "list" : "combo") + (selected ? ", selected" : ""));
            ASSERT_EQ(Draw(inList ? ListId : ComboId, inList ? list : combo, 0, ODA_DRAWENTIRE,
                           selected ? ODS_SELECTED : 0),
                      1);
            int fill = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
            int ink = selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
            EXPECT_EQ(Pixel(ItemRect.left, ItemRect.top), GetSysColor(fill));
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(elements[i]);
                bool used = elements[i] == fill || elements[i] == ink;
                EXPECT_EQ(Find(given[i]).Empty(), !used);
            }
        }
    }
    SetSysColors(count, elements, saved);
}

TEST_F(OwnerDrawnTest, ListCheckBoxTakesASquareOfTheItemHeight)
{
    const int inset = Scale(1);
    const int square = ItemRect.bottom - ItemRect.top - 2 * inset;
    int checkedPixels[2] = {};
    for (int checked = 0; checked < 2; ++checked) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        ListAddItem(listController, "\\c\\sX");
        SendMessageA(list, LB_SETITEMDATA, 0, checked);
        ASSERT_EQ(Draw(ListId, list, 0, ODA_DRAWENTIRE, 0), 1);
        // The box is drawn inside its square; the caption follows it.
        COLORREF fill = GetSysColor(COLOR_WINDOW);
        Bounds box = FindOther(fill);
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.left, ItemRect.left);
        EXPECT_GE(box.top, ItemRect.top + inset);
        EXPECT_LE(box.bottom, ItemRect.bottom - inset - 1);
        Bounds caption = Find(GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_GE(caption.right, ItemRect.left + square);
        int inSquare = 0;
        for (int y = ItemRect.top + inset; y < ItemRect.bottom - inset; ++y)
            for (int x = ItemRect.left; x < ItemRect.left + square; ++x)
                inSquare += Pixel(x, y) != fill;
        EXPECT_GT(inSquare, 0);
        checkedPixels[checked] = inSquare;
    }
    // The check mark adds pixels.
    EXPECT_GT(checkedPixels[1], checkedPixels[0]);
}

TEST_F(OwnerDrawnTest, FocusRectangleOnListItemsOnly)
{
    ListAddItem(listController, "\\sA");
    ComboAddItem(comboController, "\\sA");
    for (UINT action : {ODA_FOCUS, ODA_DRAWENTIRE, ODA_SELECT}) {
        SCOPED_TRACE(action);
        ASSERT_EQ(Draw(ListId, list, 0, action, ODS_FOCUS | ODS_SELECTED), 1);
        // The focus rectangle runs along the item's top edge.
        COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
        int marked = 0;
        for (int x = ItemRect.left; x < ItemRect.right; ++x)
            marked += Pixel(x, ItemRect.top) != fill;
        EXPECT_GT(marked, 0);
        ASSERT_EQ(Draw(ListId, list, 0, action, ODS_SELECTED), 1);
        for (int x = ItemRect.left; x < ItemRect.right; ++x)
            ASSERT_EQ(Pixel(x, ItemRect.top), fill) << x;

        ASSERT_EQ(Draw(ComboId, combo, 0, action, ODS_FOCUS | ODS_SELECTED), 1);
        for (int x = ItemRect.left; x < ItemRect.right; ++x)
            ASSERT_EQ(Pixel(x, ItemRect.top), fill) << x;
    }
}

TEST_F(OwnerDrawnTest, OtherActionsAndAnEmptyListPaintNothing)
{
    ListAddItem(listController, "\\sA");
    ComboAddItem(comboController, "\\sA");
    const UINT combined[] = {0u, ODA_DRAWENTIRE | ODA_SELECT, ODA_SELECT | ODA_FOCUS};
    for (UINT action : combined) {
        SCOPED_TRACE(action);
        EXPECT_EQ(Draw(ListId, list, 0, action, ODS_FOCUS), 1);
        EXPECT_TRUE(AllUntouched());
        EXPECT_EQ(Draw(ComboId, combo, 0, action, ODS_FOCUS), 1);
        EXPECT_TRUE(AllUntouched());
    }
    // The list's "no item" with the focus: no focus rectangle either.
    for (UINT action : {ODA_DRAWENTIRE, ODA_FOCUS}) {
        EXPECT_EQ(Draw(ListId, list, -1, action, ODS_FOCUS), 1);
        EXPECT_TRUE(AllUntouched());
    }
}

TEST_F(OwnerDrawnTest, ComboSelectionFieldShowsTheSelectedItem)
{
    ComboAddItem(comboController, "\\sAAAA");
    ComboAddItem(comboController, (Icon() + "\\sB:\\\\").c_str());
    ComboSelect(comboController, 1);
    ASSERT_EQ(Draw(ComboId, combo, 1, ODA_DRAWENTIRE, 0), 1);
    std::vector<COLORREF> asItem;
    for (int i = 0; i < Width * Height; ++i)
        asItem.push_back(Pixel(i % Width, i / Width));
    // Asked for item 0 as the selection field: the window text is drawn.
    ASSERT_EQ(Draw(ComboId, combo, 0, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT), 1);
    std::vector<COLORREF> asField;
    for (int i = 0; i < Width * Height; ++i)
        asField.push_back(Pixel(i % Width, i / Width));
    EXPECT_TRUE(asField == asItem);
    EXPECT_FALSE(Find(IconColour).Empty());
}

TEST_F(OwnerDrawnTest, ItemTooLongForTheBufferIsFilledButNotRead)
{
    // Longer than any item the chooser makes: the fill stays, no text is
    // read past the buffer.
    std::string text = "\\s" + std::string(ListItemSize + 10, 'W');
    ListAddItem(listController, text.c_str());
    ASSERT_EQ(Draw(ListId, list, 0, ODA_DRAWENTIRE, 0), 1);
    EXPECT_EQ(Pixel(ItemRect.left, ItemRect.top), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(Find(GetSysColor(COLOR_WINDOWTEXT)).Empty());
}

// ---- Attaching

TEST_F(OwnerDrawnTest, AttachSetsTheItemHeights)
{
    // The selection field's height as the combo box reports it after being
    // given 16 pixels at 96 DPI (Wine counts the border in), asked of a twin
    // given it directly.
    HWND twin = CreateWindowExA(0, "COMBOBOX", "",
                                WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED, 0, 120,
                                200, 100, dialog, reinterpret_cast<HMENU>(OtherId), nullptr, nullptr);
    ASSERT_TRUE(twin);
    LRESULT unset = SendMessageA(twin, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    SendMessageA(twin, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(16));
    LRESULT given = SendMessageA(twin, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    EXPECT_NE(unset, given) << "the test needs a default other than 16";
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), given);
    // The drop-down's items are as high as the field was made.
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), Scale(16));
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(screen);
    SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics;
    GetTextMetricsA(screen, &metrics);
    DeleteDC(screen);
    int height = -1;
    FontLineHeight(list, &height);
    EXPECT_EQ(height, metrics.tmHeight + metrics.tmExternalLeading);
    // The list's items fit the line and the small icon, whichever is higher.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), std::max(height, iconSize));
    EXPECT_EQ(listController->control, list);
}

// ---- The claim rule and the callbacks

TEST_F(OwnerDrawnTest, MessagesForOtherControlsAreNotClaimed)
{
    ListAddItem(listController, "\\sA");
    EXPECT_EQ(Draw(OtherId, list, 0, ODA_DRAWENTIRE, 0), 0);
    EXPECT_TRUE(AllUntouched());
    for (int code : {LBN_DBLCLK, LBN_SELCHANGE, CBN_SELENDOK, BN_CLICKED})
        EXPECT_EQ(Command(OtherId, code), 0) << code;
    EXPECT_TRUE(Calls.empty());
}

struct NotifyCase {
    const char *name;
    int controlId;
    int code;
    int selection;  // made current before the notification
    bool calls;
    int event;
    int userValue;
};

void PrintTo(const NotifyCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class OwnerDrawnNotifyTest : public OwnerDrawnTest, public testing::WithParamInterface<NotifyCase> {};

TEST_P(OwnerDrawnNotifyTest, ClaimsAndCallsBackAsTheNotificationSays)
{
    const NotifyCase &c = GetParam();
    for (const char *text : {"\\sA", "\\sB", "\\sC"}) {
        ListAddItem(listController, text);
        ComboAddItem(comboController, text);
    }
    if (c.controlId == ListId)
        ListSelect(listController, c.selection);
    else
        ComboSelect(comboController, c.selection);
    CallbackResult = Retry;
    Status status = Ok;
    EXPECT_EQ(Command(c.controlId, c.code, &status), 1);
    if (!c.calls) {
        EXPECT_TRUE(Calls.empty());
        EXPECT_EQ(status, Ok);
        return;
    }
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].event, c.event);
    EXPECT_EQ(Calls[0].owner, dialog);
    EXPECT_EQ(Calls[0].userValue, c.userValue);
    EXPECT_EQ(Calls[0].index, c.selection);
    EXPECT_EQ(status, Retry);
}

const NotifyCase NotifyCases[] = {
    {"ListDoubleClick", ListId, LBN_DBLCLK, 2, true, ItemChosen, 7},
    {"ListSelectionChange", ListId, LBN_SELCHANGE, 1, true, SelectionChanged, 7},
    {"ListOtherNotification", ListId, LBN_SETFOCUS, 1, false, 0, 0},
    {"ComboSelectionConfirmed", ComboId, CBN_SELENDOK, 2, true, ItemChosen, 5},
    {"ComboSelectionChange", ComboId, CBN_SELCHANGE, 1, false, 0, 0},
    {"ComboDropDown", ComboId, CBN_DROPDOWN, 1, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(OwnerDrawn, OwnerDrawnNotifyTest, testing::ValuesIn(NotifyCases),
                         [](const testing::TestParamInfo<NotifyCase> &info) { return std::string(info.param.name); });

TEST_F(OwnerDrawnTest, WithoutACallbackNotificationsAreClaimedAndDropped)
{
    AttachCombo(dialog, 5, ComboId, &comboController, nullptr);
    AttachList(dialog, 7, ListId, &listController, nullptr);
    ListAddItem(listController, "\\sA");
    ComboAddItem(comboController, "\\sA");
    for (int code : {LBN_DBLCLK, LBN_SELCHANGE})
        EXPECT_EQ(Command(ListId, code), 1);
    EXPECT_EQ(Command(ComboId, CBN_SELENDOK), 1);
    EXPECT_TRUE(Calls.empty());
}

} // namespace
