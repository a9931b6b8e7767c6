// The licence page: the agreement in a read-only box, with Back, Cancel and
// Agree.
#pragma once

#include <windows.h>

#include "system/status.h"

// Ok (Agree) or Back; the creation failure otherwise. The text comes from
// the archive entry `entryName` when one is given and found, else from
// `inlineText` when one is given.
Status ShowLicencePage(const char *upperText, const char *lowerText, const char *inlineText, const char *entryName);

