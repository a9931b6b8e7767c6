// The welcome, ready and finish pages: three paragraphs and their buttons.
#pragma once

#include <windows.h>

#include "system/status.h"

enum MessagePage { WelcomePage, ReadyPage, FinishPage };

// Shows the page with its three paragraphs, its forward button focused.
// Ok (Continue, or OK on the finish page) or Back (the ready page only);
// the creation failure otherwise.
Status ShowMessagePage(MessagePage page, const char *first, const char *second, const char *third);
