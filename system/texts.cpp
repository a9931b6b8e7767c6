#include "system/texts.h"

#include <windows.h>

// The loaded texts, each ended by its NUL, one after another, and their
// bytes; null before the first call.
static const char *Texts;
static DWORD TextsSize;

// The resource holds UTF-8. A program whose code page is another (a system
// that ignores the manifest's UTF-8 code page) gets its texts converted
// once, through UTF-16; a letter its code page lacks becomes a question
// mark, as in every other 8-bit text of that system.
static void ConvertTexts()
{
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, Texts, static_cast<int>(TextsSize), nullptr, 0);
    auto *wide = static_cast<wchar_t *>(HeapAlloc(GetProcessHeap(), 0, wideLength * sizeof(wchar_t)));
    if (!wide)
        return;
    MultiByteToWideChar(CP_UTF8, 0, Texts, static_cast<int>(TextsSize), wide, wideLength);
    int length = WideCharToMultiByte(CP_ACP, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    auto *converted = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, length));
    if (converted) {
        WideCharToMultiByte(CP_ACP, 0, wide, wideLength, converted, length, nullptr, nullptr);
        Texts = converted;
        TextsSize = static_cast<DWORD>(length);
    }
    HeapFree(GetProcessHeap(), 0, wide);
}

static void LoadTexts()
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, "TEXTS", RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    Texts = loaded ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    TextsSize = Texts ? SizeofResource(module, found) : 0;
    if (!Texts)
        Texts = "";
    else if (GetACP() != CP_UTF8)
        ConvertTexts();
}

const char *UserText(unsigned id)
{
    if (!Texts)
        LoadTexts();
    // Walked within the resource's bytes, so that a resource with fewer
    // texts than the program knows gives "" rather than what follows it.
    DWORD at = 0;
    for (; id > 0 && at < TextsSize; --id)
        while (at < TextsSize && Texts[at++] != '\0') {
        }
    return at < TextsSize ? Texts + at : "";
}
