#pragma once

#include "CommandLine.h"

struct CliContext;

// kr5 encrypt: writes the .kr5 file the window writes for the same text file and keyword; with --binary the
// input's exact bytes are encrypted.
class EncryptCommand {
public:
    static CommandDefinition definition();
    // Returns the exit status; throws CliError.
    static int run(const CommandArguments& arguments, CliContext& context);
};
