#include "system/texts.h"

#include <windows.h>

// The loaded texts, each ended by its NUL, one after another, and their
// bytes; null before the first call.
static const char *Texts;
static DWORD TextsSize;

char *CopyInCodePage(const char *utf8, unsigned length, unsigned *copiedLength)
{
    HANDLE heap = GetProcessHeap();
    UINT codePage = GetACP();
    char *copy = nullptr;
    int size = static_cast<int>(length);
    if (codePage == CP_UTF8) {
        copy = static_cast<char *>(HeapAlloc(heap, 0, length + 1));
        if (copy)
            CopyMemory(copy, utf8, length);
    } else {
        // Through UTF-16; a letter the code page lacks becomes a question
        // mark, as in every other 8-bit text of that system.
        int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, size, nullptr, 0);
        auto *wide = static_cast<wchar_t *>(HeapAlloc(heap, 0, (wideLength + 1) * sizeof(wchar_t)));
        if (!wide)
            return nullptr;
        MultiByteToWideChar(CP_UTF8, 0, utf8, size, wide, wideLength);
        size = WideCharToMultiByte(codePage, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
        copy = static_cast<char *>(HeapAlloc(heap, 0, size + 1));
        if (copy)
            WideCharToMultiByte(codePage, 0, wide, wideLength, copy, size, nullptr, nullptr);
        HeapFree(heap, 0, wide);
    }
    if (!copy)
        return nullptr;
    copy[size] = '\0';
    if (copiedLength)
        *copiedLength = static_cast<unsigned>(size);
    return copy;
}

// The resource holds UTF-8, converted once for a program whose code page is
// another (a system that ignores the manifest's UTF-8 code page).
static void LoadTexts()
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, "TEXTS", RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char *bytes = loaded ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    unsigned size = bytes ? SizeofResource(module, found) : 0;
    Texts = "";
    TextsSize = 0;
    if (!bytes)
        return;
    if (GetACP() == CP_UTF8) {
        Texts = bytes;
        TextsSize = size;
        return;
    }
    unsigned converted = 0;
    if (char *copy = CopyInCodePage(bytes, size, &converted)) {
        Texts = copy;
        TextsSize = converted;
    }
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
