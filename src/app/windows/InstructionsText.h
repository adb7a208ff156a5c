#pragma once

#include "Text.h"

// The text of the instructions window, with CR LF line ends.
class InstructionsText {
public:
    static Text text();
};
