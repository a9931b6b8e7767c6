// Item markup: the text an owner-drawn list or combo item is stored as.
//
// A text is a run of fields. A field is an introducer (a backslash and one
// type byte) followed by its value, which runs to the next introducer or the
// end of the text; inside a value a doubled backslash is one backslash, and a
// backslash before a double quote is that quote (EscapeMarkup writes both
// forms, so an 's' introducer followed by an escaped text reads back as that
// text). The first field may come without an introducer and is then a
// caption ('s'); at the start of a field a backslash always introduces,
// whatever byte follows.
//   't'  indentation in pixels, one decimal number
//   'l'  image-list handle and icon index, two decimal numbers and a space
//   's'  the caption
//   'c'  a check box (list items only); the value is not read
// Pure code: no system calls, built on the host too.
#pragma once

#include <cstddef>

// Copies `source` into `destination` with a backslash before every backslash
// and double quote. The escaped text with its NUL must fit `capacity`
// bytes; when it does not, the destination holds an empty text and the
// result is null.
char *EscapeMarkup(char *destination, size_t capacity, const char *source);

// Reads the field that starts at `cursor`: its type byte into *type and its
// unescaped value into `value` (cut to fit `capacity` bytes, NUL kept).
// Returns where the next field starts (a backslash) or the text's NUL. A text
// that ends in a lone backslash ends the field there (type NUL when the
// backslash stood where an introducer was due), and the result is its NUL.
// A caller walks a whole item with
//   for (const char *at = text; *at != '\0';) at = ParseMarkupField(at, ...);
const char *ParseMarkupField(const char *cursor, char *type, char *value, size_t capacity);

// The caption of the item text `text` (its last 's' field, cut to fit
// `capacity` bytes) into `caption`, which a text without one leaves alone.
void MarkupCaption(const char *text, char *caption, size_t capacity);

// The indentation of `text` into *pixels: its first 't' field that reads
// as a decimal number (an item the chooser makes has one); false, with
// *pixels left alone, when it has none.
bool MarkupIndent(const char *text, int *pixels);
