#pragma once

#include <stdexcept>

// Thrown by a fuzz check when the engine's result breaks a property that must hold for every input.
// Deliberately not a Failure: nothing in the tool may catch it.
class InvariantBroken : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
