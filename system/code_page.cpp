#include "system/code_page.h"

#include <windows.h>

#include "system/utf8_text.h"

// The code page of the system's 8-bit texts without the manifest's setting:
// the one the programs used before they took UTF-8, and still use on a
// system that ignores it.
static UINT LegacyCodePage()
{
    DWORD codePage = CP_ACP;
    if (TextIsUtf8)
        GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPSTR>(&codePage), sizeof codePage / sizeof(char));
    return codePage;
}

bool TextToOwnCodePage(bool utf8, char *text, size_t *size, size_t capacity)
{
    if (utf8 == TextIsUtf8 || *size == 0)
        return true;
    UINT from = utf8 ? CP_UTF8 : LegacyCodePage();
    int length = static_cast<int>(*size);
    // One UTF-16 unit per byte at most.
    auto *wide = static_cast<wchar_t *>(HeapAlloc(GetProcessHeap(), 0, *size * sizeof(wchar_t)));
    if (!wide)
        return false;
    int units = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text, length, wide, length);
    // Into UTF-8 every character has a form; into a legacy code page one
    // that is missing would become another character (a best fit, or "?").
    BOOL lost = FALSE;
    int converted = units > 0 ? WideCharToMultiByte(CP_ACP, TextIsUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units,
                                                    nullptr, 0, nullptr, TextIsUtf8 ? nullptr : &lost)
                              : 0;
    bool fits = converted > 0 && !lost && static_cast<size_t>(converted) <= capacity;
    if (fits)
        *size = static_cast<size_t>(
            WideCharToMultiByte(CP_ACP, TextIsUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, text, converted, nullptr, nullptr));
    HeapFree(GetProcessHeap(), 0, wide);
    return fits;
}
