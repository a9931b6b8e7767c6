// Owner-drawn list box and drop-down combo box whose items are item markup
// texts: one controller of each kind, attached to a control of a dialog.
// The dialog's handler offers WM_DRAWITEM and WM_COMMAND to the combo
// controller first, then to the list controller; the first that claims the
// message ends the turn.
#pragma once

#include <windows.h>

#include "system/status.h"

enum SelectionEvent : int {
    ItemChosen = 1,       // a double click in the list; a drive confirmed in the combo box
    SelectionChanged = 2, // the list's selection moved
};

using SelectionCallback = Status (*)(int event, HWND owner, int userValue, int index);

struct WindowMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct ComboController {
    HWND owner;
    int controlId;
    SelectionCallback callback;
    int userValue;
    HWND control;
};

struct ListController {
    HWND owner;
    int userValue;
    int controlId;
    SelectionCallback callback;
    HWND control;
};

// Item texts as the controls hold them, terminator included.
constexpr int ComboItemSize = 128;
constexpr int ListItemSize = 260;
// The combo box's selection field is this many pixels high at 96 DPI,
// scaled to the system's DPI.
constexpr int ComboFieldHeight = 16;

// ---- Attaching (each overwrites its one controller).
void AttachCombo(HWND owner, int userValue, int controlId, ComboController **controller,
                 SelectionCallback callback);
void AttachList(HWND owner, int userValue, int controlId, ListController **controller,
                SelectionCallback callback);

// ---- Items.
void ComboAddItem(ComboController *controller, const char *text);
void ComboSelect(ComboController *controller, int index);
void ListAddItem(ListController *controller, const char *text);
void ListClear(ListController *controller);
// The item's text, or an empty text when there is no such item or it does
// not fit `capacity` bytes.
Status ListGetItemText(ListController *controller, int index, char *buffer, int capacity);
Status ListSelect(ListController *controller, int index);

// The text of item `index` of a list box (LB_GETTEXTLEN, LB_GETTEXT) or
// combo box (CB_GETLBTEXTLEN, CB_GETLBTEXT), given as the two messages, or
// an empty text when there is no such item or it does not fit `capacity`.
void ReadControlItem(HWND control, UINT lengthMessage, UINT textMessage, int index, char *buffer, int capacity);

// tmHeight + tmExternalLeading of the window's font; *height is left alone
// when the display cannot be asked.
void FontLineHeight(HWND window, int *height);

// ---- Message handlers. Each sets *claimed to 1 when the message is for its
// ---- control and leaves it alone otherwise.
Status ComboDrawItem(const WindowMessage *message, ComboController *controller, int *claimed);
Status ListDrawItem(const WindowMessage *message, ListController *controller, int *claimed);
// The callback's status, or Ok.
Status ComboCommand(const WindowMessage *message, ComboController *controller, int *claimed);
Status ListCommand(const WindowMessage *message, ListController *controller, int *claimed);
