#pragma once

#include "CommandLine.h"

struct CliContext;

// kr5 decrypt: writes the text file the window saves after decrypting the same file; with --binary exactly the
// decoded bytes.
class DecryptCommand {
public:
    static CommandDefinition definition();
    static int run(const CommandArguments& arguments, CliContext& context);
};
