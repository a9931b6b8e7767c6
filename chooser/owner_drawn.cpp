#include "chooser/owner_drawn.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>

#include "chooser/item_markup.h"
#include "shell/window.h"

static constexpr char CommonControlsLibrary[] = "comctl32.dll";

static ComboController TheCombo;
static ListController TheList;

// The painting's sizes are pixels at 96 DPI, scaled to the DPI of the
// device context. The program is aware of the system's DPI (see its
// manifest), which every window and device context of it then has, so no
// window is asked for its own (nor are the functions that would, which
// systems before Windows 10 lack, looked up).
static constexpr int BaseDpi = 96;
static int Scaled(int pixels, int dpi)
{
    return pixels * dpi / BaseDpi;
}

// Icons from the system's small-icon list, at the system's small-icon size
// (16 pixels at 96 DPI), drawn IconGap after the previous field; the next
// field starts IconGap after the icon.
static constexpr int IconGap = 4;
// A check box's square stands this far inside the item's top and bottom.
static constexpr int CheckBoxInset = 1;

// comctl32 is not on the system's list of known libraries: imported, it
// would be searched for beside the installer before the program's first
// line runs. It is loaded when an icon is first drawn, by its name, which
// the process's activation context (the manifest's dependency on the
// common controls of version 6) maps to version 6 in the system's assembly
// store, before any folder is searched: the version shell32 itself uses,
// which made the image list the shell hands out. (By its full path in the
// system directory it would be version 5.) Without comctl32 the items are
// drawn without icons.
static void DrawIcon(HIMAGELIST imageList, int icon, HDC dc, int x, int y)
{
    using Function = BOOL(WINAPI *)(HIMAGELIST, int, HDC, int, int, UINT);
    static Function call;
    if (!call) {
        HMODULE library = LoadLibraryA(CommonControlsLibrary);
        if (library)
            call = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, "ImageList_Draw")));
    }
    if (call)
        call(imageList, icon, dc, x, y, ILD_TRANSPARENT);
}

void AttachCombo(HWND owner, int userValue, int controlId, ComboController **controller,
                 SelectionCallback callback)
{
    TheCombo = {owner, controlId, callback, userValue, GetDlgItem(owner, controlId)};
    *controller = &TheCombo;
    int height = ComboFieldHeight;
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (screen) {
        height = Scaled(height, GetDeviceCaps(screen, LOGPIXELSY));
        DeleteDC(screen);
    }
    // The drop-down's items as high as the field: the combo box would
    // give them its font's height, lower than their icons.
    SendMessageA(TheCombo.control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageA(TheCombo.control, CB_SETITEMHEIGHT, 0, height);
}

void AttachList(HWND owner, int userValue, int controlId, ListController **controller,
                SelectionCallback callback)
{
    TheList = {owner, userValue, controlId, callback, GetDlgItem(owner, controlId)};
    *controller = &TheList;
    // Left as the list box set it when the display cannot be asked. An
    // item holds a small icon beside its line of text, and the icon is the
    // higher of the two at the dialog font's sizes.
    int height = 0;
    FontLineHeight(TheList.control, &height);
    int iconSize = GetSystemMetrics(SM_CYSMICON);
    if (height > 0)
        SendMessageA(TheList.control, LB_SETITEMHEIGHT, 0, height < iconSize ? iconSize : height);
}

void ComboAddItem(ComboController *controller, const char *text)
{
    SendMessageA(controller->control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ComboSelect(ComboController *controller, int index)
{
    SendMessageA(controller->control, CB_SETCURSEL, index, 0);
}

// The controls' messages go to their own windows, looked up once when they
// were attached: SendDlgItemMessage finds the control among the dialog's
// children afresh on every call, which under Wine asks the window server
// each time, and was most of the time taken to fill a list of ten thousand
// items (tools/bench-chooser shows both).
void ListAddItem(ListController *controller, const char *text)
{
    SendMessageA(controller->control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ListClear(ListController *controller)
{
    SendMessageA(controller->control, LB_RESETCONTENT, 0, 0);
}

// LB_GETTEXT and CB_GETLBTEXT take no capacity: the length is asked first.
void ReadControlItem(HWND control, UINT lengthMessage, UINT textMessage, int index, char *buffer,
                            int capacity)
{
    buffer[0] = '\0';
    LRESULT length = SendMessageA(control, lengthMessage, index, 0);
    if (length >= 0 && length < capacity)
        SendMessageA(control, textMessage, index, reinterpret_cast<LPARAM>(buffer));
}

Status ListGetItemText(ListController *controller, int index, char *buffer, int capacity)
{
    ReadControlItem(controller->control, LB_GETTEXTLEN, LB_GETTEXT, index, buffer, capacity);
    return Ok;
}

Status ListSelect(ListController *controller, int index)
{
    SendMessageA(controller->control, LB_SETCURSEL, index, 0);
    return Ok;
}

void FontLineHeight(HWND window, int *height)
{
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HDC context = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (context) {
        SelectObject(context, font);
        TEXTMETRICA metrics;
        GetTextMetricsA(context, &metrics);
        *height = metrics.tmHeight + metrics.tmExternalLeading;
        DeleteDC(context);
    }
}

static bool Claims(const WindowMessage *message, int controlId, int *claimed)
{
    if (LOWORD(message->wParam) != controlId)
        return false;
    *claimed = 1;
    return true;
}

// Reads "%d" at the start of `text` (after white space); false when no
// number is there.
static bool ReadNumber(const char **text, int *number)
{
    char *end;
    long value = strtol(*text, &end, 10);
    if (end == *text)
        return false;
    *number = static_cast<int>(value);
    *text = end;
    return true;
}

// Paints one item: the fill and colours by its selection, then its fields
// from left to right. `value` (of `capacity` bytes) holds each field's value
// in turn; check boxes are drawn for list items only.
static void PaintItem(const DRAWITEMSTRUCT *item, const char *text, char *value, int capacity, bool isList)
{
    HDC dc = item->hDC;
    const RECT &bounds = item->rcItem;
    bool selected = item->itemState & ODS_SELECTED;
    // The colour pairs the system's own list boxes use, so that a
    // high-contrast scheme, which sets them, reaches these items too.
    int fill = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    int ink = selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    SetBkColor(dc, GetSysColor(fill));
    SetTextColor(dc, GetSysColor(ink));
    FillRect(dc, &bounds, reinterpret_cast<HBRUSH>(fill + 1));

    int iconSize = GetSystemMetrics(SM_CYSMICON);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    int gap = Scaled(IconGap, dpi);
    int inset = Scaled(CheckBoxInset, dpi);
    int x = bounds.left;
    for (const char *at = text; *at != '\0';) {
        char type;
        at = ParseMarkupField(at, &type, value, capacity);
        const char *numbers = value;
        int first, second;
        switch (type) {
        case 't':
            if (ReadNumber(&numbers, &first))
                x += Scaled(first, dpi);
            break;
        case 'l':
            x += gap;
            // A field without both numbers draws no icon but keeps its room.
            if (ReadNumber(&numbers, &first) && ReadNumber(&numbers, &second))
                DrawIcon(reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(first)), second, dc, x,
                         (bounds.top + bounds.bottom - iconSize) / 2);
            x += iconSize + gap;
            break;
        case 's': {
            TEXTMETRICA metrics;
            GetTextMetricsA(dc, &metrics);
            TextOutA(dc, x, (bounds.top + bounds.bottom - metrics.tmHeight) / 2, value, strlen(value));
            break;
        }
        case 'c':
            if (isList) {
                LRESULT data = SendMessageA(item->hwndItem, LB_GETITEMDATA, item->itemID, 0);
                RECT box = {x, bounds.top + inset, x + (bounds.bottom - bounds.top - 2 * inset), bounds.bottom - inset};
                DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | ((data & 1) ? DFCS_CHECKED : 0));
                x = box.right;
            }
            break;
        }
    }
}

// Only these actions paint, each the whole item; 0 or a combination such as
// ODA_DRAWENTIRE | ODA_SELECT paints nothing.
static bool PaintsItem(UINT action)
{
    return action == ODA_DRAWENTIRE || action == ODA_SELECT || action == ODA_FOCUS;
}

// Both controls' WM_DRAWITEM once claimed: reads the item (a combo item
// into ComboItemSize bytes, a list item into ListItemSize) and paints it.
static void DrawControlItem(const WindowMessage *message, bool isList)
{
    auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(message->lParam);
    // An empty list with the focus: no focus rectangle either.
    if (!PaintsItem(item->itemAction) || (isList && item->itemID == static_cast<UINT>(-1)))
        return;
    char text[ListItemSize];
    char value[ListItemSize];
    int capacity = isList ? ListItemSize : ComboItemSize;
    if (!isList && (item->itemState & ODS_COMBOBOXEDIT))
        GetItemText(message->window, item->CtlID, text, capacity);
    else
        ReadControlItem(item->hwndItem, isList ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, isList ? LB_GETTEXT : CB_GETLBTEXT,
                        item->itemID, text, capacity);
    PaintItem(item, text, value, capacity, isList);
    if (isList && (item->itemState & ODS_FOCUS))
        DrawFocusRect(item->hDC, &item->rcItem);
}

Status ComboDrawItem(const WindowMessage *message, ComboController *controller, int *claimed)
{
    if (controller && Claims(message, controller->controlId, claimed))
        DrawControlItem(message, false);
    return Ok;
}

Status ListDrawItem(const WindowMessage *message, ListController *controller, int *claimed)
{
    if (controller && Claims(message, controller->controlId, claimed))
        DrawControlItem(message, true);
    return Ok;
}

Status ComboCommand(const WindowMessage *message, ComboController *controller, int *claimed)
{
    if (!controller || !Claims(message, controller->controlId, claimed))
        return Ok;
    if (HIWORD(message->wParam) != CBN_SELENDOK || !controller->callback)
        return Ok;
    int index = SendMessageA(controller->control, CB_GETCURSEL, 0, 0);
    return controller->callback(ItemChosen, controller->owner, controller->userValue, index);
}

Status ListCommand(const WindowMessage *message, ListController *controller, int *claimed)
{
    if (!controller || !Claims(message, controller->controlId, claimed) || !controller->callback)
        return Ok;
    // A double click chooses the item with the caret.
    int event;
    UINT query;
    switch (HIWORD(message->wParam)) {
    case LBN_DBLCLK:
        event = ItemChosen;
        query = LB_GETCARETINDEX;
        break;
    case LBN_SELCHANGE:
        event = SelectionChanged;
        query = LB_GETCURSEL;
        break;
    default:
        return Ok;
    }
    int index = SendMessageA(controller->control, query, 0, 0);
    return controller->callback(event, controller->owner, controller->userValue, index);
}
