// What assistive technology is told about the items of the chooser's
// owner-drawn controls, through the system's accessibility interface
// (IAccessible, which UI Automation also reads through its bridge).
//
// The controls hold each item as item markup, and the system's own object
// for a list box names an item by that stored text, fields and all. So each
// control answers WM_GETOBJECT for its client object with an object of its
// own that tells every item as a list item named by its caption, with the
// state the control shows it in and, for an indented item, its level in the
// path as its description ("Level 1" for the drive root). Child ids follow
// the item indexes (child id = index + 1), as the controls' own focus and
// selection events count them. The combo box's value is the caption of the
// chosen drive. Everything else goes to the system's standard object for
// the control.
#pragma once

#include <windows.h>

// The controls told about, one object each.
enum ItemsControl : int {
    FolderList,    // the chooser's list box
    DriveBox,      // the chooser's drop-down combo box
    DriveDropDown, // the list box the combo box drops down
    ItemsControlCount,
};

// Answers WM_GETOBJECT (`wParam`, `lParam`) sent to `control`, which is
// `which`; the items' focus follows the keyboard focus of `focusOwner` (the
// control itself, or the combo box for its drop-down). True with the answer
// in *result for the client object; false for any other object, or when the
// system's accessibility library cannot be loaded, and the control's own
// answer then stands. The library is loaded by the first answer.
bool AnswerItemsObject(ItemsControl which, HWND control, HWND focusOwner, WPARAM wParam, LPARAM lParam,
                       LRESULT *result);
