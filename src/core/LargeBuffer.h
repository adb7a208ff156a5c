#pragma once

#include "Text.h"

// Room for a whole text or list held in memory (the one-shot wrappers, the re-wrapper, a text file held whole): for
// 16 MiB and more, the kernel is advised to back the whole 2 MiB pages inside it with huge pages, so that filling
// it costs a page fault per 2 MiB instead of one per 4 KiB. Smaller room, and room on a system without that advice,
// is left as it is; the advice is only a hint. It covers the room given here: a Text that grows past it by itself
// is moved to room without the advice, so a growing text reserves through reserve().
class LargeBuffer {
public:
    // A Text of `size` bytes whose contents are not initialised.
    static Text uninitialized(qsizetype size);
    // Reserves room for `capacity` bytes in `text`; the advice covers all the room the text then has.
    static void reserve(Text& text, qsizetype capacity);

private:
    static void advise(char* data, qsizetype size);
};
