// The texts a user reads, in the user's language: the program carries one
// TEXTS resource per language, each tagged with its language, and the
// system's resource loader picks the one of the user's interface language,
// or English when there is none (resources/texts/ and the README's "Adding
// a language"). Each program numbers its texts by the enum written from its
// English file (installer_texts.h, uninstaller_texts.h).
#pragma once

// Text number `id` of this program's texts, in the system's 8-bit code
// page; "" when the program carries no such text. The first call loads
// them; the texts live until the process ends.
const char *UserText(unsigned id);

// A copy of `length` bytes of UTF-8 in the system's 8-bit code page, ended
// by a NUL, on the process heap (HeapFree); its length without the NUL in
// *copiedLength when that is not null. Null when memory runs out.
char *CopyInCodePage(const char *utf8, unsigned length, unsigned *copiedLength);
