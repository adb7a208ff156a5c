#pragma once

#include "Text.h"

// Texts of 16 MiB and more: the kernel is advised to back the whole 2 MiB pages inside them with huge pages, so
// that filling them costs a page fault per 2 MiB instead of one per 4 KiB. Smaller texts, and texts on a system
// without that advice, are left as they are; the advice is only a hint.
class LargeBuffer {
public:
    // A Text of `size` bytes whose contents are not initialised.
    static Text uninitialized(qsizetype size);
    // Reserves room for `capacity` bytes in `text`; the advice covers all the room the text then has.
    static void reserve(Text& text, qsizetype capacity);

private:
    static void advise(char* data, qsizetype size);
};
