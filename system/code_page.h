// Texts the programs read from their own files (the install record, the
// journal) that an earlier program may have written in another code page.
#pragma once

#include <cstddef>

// Turns `*size` bytes of `text`, written in UTF-8 when `utf8` and in the
// system's legacy code page otherwise, into the program's own code page in
// place; `capacity` bytes are room for the result. Nothing to do when the
// code pages are the same. False, and `text` unchanged, when a byte is no
// character of its code page, a character has no form in the program's,
// or the result does not fit.
bool TextToOwnCodePage(bool utf8, char *text, size_t *size, size_t capacity);
