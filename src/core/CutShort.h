#pragma once

#include "Failure.h"

// A quoted field that the data ends inside, before its closing quote: a file cut short. A Failure like any other
// for the window's commands; kr5 tells it apart to say so.
class CutShort : public Failure {
public:
    CutShort() : Failure("the file ends inside a quoted field: it has been cut short") {}
};
