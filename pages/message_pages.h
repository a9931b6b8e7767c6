// The welcome, ready and finish pages: three paragraphs and their buttons.
#pragma once

#include <windows.h>

#include "system/status.h"

// Ok once the page has run; the creation failure otherwise.
Status ShowWelcomePage(const char *first, const char *second, const char *third);
// Ok (Continue) or Back; the creation failure otherwise.
Status ShowReadyPage(const char *first, const char *second, const char *third);
// Ok once the page has run; the creation failure otherwise.
Status ShowFinishPage(const char *first, const char *second, const char *third);

