#pragma once

#include "Failure.h"

// Reading past the end of a file: a Failure like any other for the window's commands, told apart by kr5, which
// says that a file ends too early rather than passing on a read error's own words.
class PastTheEnd : public Failure {
public:
    PastTheEnd() : Failure("reading past the end of the file") {}
};
