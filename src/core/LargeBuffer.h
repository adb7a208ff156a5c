#pragma once

#include "Text.h"

// Texts of hundreds of megabytes: memory the kernel backs with huge pages where it can, so that filling it
// costs a page fault per 2 MiB instead of one per 4 KiB. Smaller sizes get an ordinary Text.
class LargeBuffer {
public:
    // A Text of `size` bytes whose contents are not initialised.
    static Text uninitialized(qsizetype size);
    // Reserves room for `capacity` bytes in `text`.
    static void reserve(Text& text, qsizetype capacity);

private:
    static void advise(char* data, qsizetype size);
};
