#pragma once

#include "Text.h"
#include "TickOperation.h"

// Re-wraps a text for printing: CR LF after a space once a line has passed column 60, and in any case once
// it has passed column 69; a CR starts a new count. One tick per character. Nothing is cut.
class Reformatter {
public:
    static Text reformat(const Text& text, const TickOperation& tick);
};
