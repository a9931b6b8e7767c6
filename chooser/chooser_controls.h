// The chooser's list box and drive box beyond what the system's controls
// do: they tell assistive technology about their items (see
// chooser/accessible_items.h), and the list takes the keys that move:
//   Enter       on the item of another directory: moves there (on the
//               current directory's item, or with none selected, Enter is
//               OK's, as anywhere else in the chooser)
//   Backspace   up one level
//   a character the next item whose name starts with it
// The list box's own search by typed characters would look at the stored
// item markup, in which no name comes first.
#pragma once

#include <windows.h>

// Takes over the messages of the chooser's list box, its drive box and the
// drive box's drop-down list; each control's own procedure gets the rest.
void SubclassChooserControls(HWND chooser);
