#pragma once

#include <stdexcept>
#include <string>

// The one failure type of the tool: a cancelled dialog, a file that cannot be opened, read or written,
// reading past the end of a file, a number that cannot be read, a decoded code below 0, a printer error.
// A command's FailureTrap catches it and runs the command's clean-up; nothing else does.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};
