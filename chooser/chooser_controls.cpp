#include "chooser/chooser_controls.h"

#include "chooser/accessible_items.h"
#include "chooser/chooser_window.h"
#include "chooser/item_markup.h"
#include "resources/resource_ids.h"
#include "system/utf8_text.h"

// ---- Written by SubclassChooserControls, each time a chooser opens (the
// ---- controls' classes, and so their procedures, stay the same).
static WNDPROC ListProcedure;
static WNDPROC DriveBoxProcedure;
static WNDPROC DropDownProcedure;

// The list item that Enter moves to: the selection, when it is not the
// current directory; -1 otherwise.
static int EnterTarget(HWND list)
{
    int selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    return selected >= 0 && selected != ChooserDepth ? selected : -1;
}

// Whether WM_GETDLGCODE's message (`lParam`, null when there is none) is
// the key-down of `key`.
static bool IsKeyDown(LPARAM lParam, WPARAM key)
{
    auto *message = reinterpret_cast<const MSG *>(lParam);
    return message && message->message == WM_KEYDOWN && message->wParam == key;
}

static bool SameLetter(char a, char b)
{
    // In UTF-8 a byte above 127 is only part of a letter, which CharLower
    // would take for a letter of its own: ASCII letter case only.
    if (TextIsUtf8) {
        char left[2] = {a, '\0'};
        char right[2] = {b, '\0'};
        return SameAsciiText(left, right);
    }
    // CharLower takes one character in the low word of the pointer.
    auto lower = [](char c) {
        return reinterpret_cast<UINT_PTR>(CharLowerA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<unsigned char>(c)))));
    };
    return lower(a) == lower(b);
}

// Selects the next item after the caret, from the top again after the
// last, whose name starts with `letter`.
static void SelectByLetter(HWND list, char letter)
{
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    int from = static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
    for (int step = 1; step <= count; ++step) {
        int index = (from + step) % count;
        char item[ListItemSize];
        char name[ListItemSize] = "";
        ReadControlItem(list, LB_GETTEXTLEN, LB_GETTEXT, index, item, sizeof item);
        MarkupCaption(item, name, sizeof name);
        if (SameLetter(name[0], letter)) {
            SendMessageA(list, LB_SETCURSEL, index, 0);
            return;
        }
    }
}

static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    switch (message) {
    case WM_GETOBJECT:
        if (AnswerItemsObject(FolderList, list, list, wParam, lParam, &result))
            return result;
        break;
    case WM_GETDLGCODE:
        // The dialog would take Enter for OK.
        if (IsKeyDown(lParam, VK_RETURN) && EnterTarget(list) >= 0)
            return CallWindowProcA(ListProcedure, list, message, wParam, lParam) | DLGC_WANTMESSAGE;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && EnterTarget(list) >= 0) {
            OnDirectoryItem(ItemChosen, ChooserWindow, 0, EnterTarget(list));
            return 0;
        }
        if (wParam == VK_BACK) {
            if (ChooserDepth > 0)
                OnDirectoryItem(ItemChosen, ChooserWindow, 0, ChooserDepth - 1);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam > ' ') {
            SelectByLetter(list, static_cast<char>(wParam));
            return 0;
        }
        break;
    }
    return CallWindowProcA(ListProcedure, list, message, wParam, lParam);
}

static LRESULT CALLBACK DriveBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (message == WM_GETOBJECT && AnswerItemsObject(DriveBox, combo, combo, wParam, lParam, &result))
        return result;
    return CallWindowProcA(DriveBoxProcedure, combo, message, wParam, lParam);
}

// The drop-down keeps no focus of its own: the combo box has it.
static LRESULT CALLBACK DropDownProc(HWND dropDown, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (message == WM_GETOBJECT &&
        AnswerItemsObject(DriveDropDown, dropDown, GetDlgItem(ChooserWindow, IDC_CHOOSER_DRIVES), wParam, lParam,
                          &result))
        return result;
    return CallWindowProcA(DropDownProcedure, dropDown, message, wParam, lParam);
}

static WNDPROC Subclass(HWND control, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void SubclassChooserControls(HWND chooser)
{
    HWND combo = GetDlgItem(chooser, IDC_CHOOSER_DRIVES);
    ListProcedure = Subclass(GetDlgItem(chooser, IDC_CHOOSER_LIST), ListProc);
    DriveBoxProcedure = Subclass(combo, DriveBoxProc);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(combo, &info))
        DropDownProcedure = Subclass(info.hwndList, DropDownProc);
}
