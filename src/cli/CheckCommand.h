#pragma once

#include "CommandLine.h"

struct CliContext;

// kr5 check INPUT: whether INPUT is an encrypted file of this tool, how many characters it holds and whether
// its number list is well formed; no keyword needed.
class CheckCommand {
public:
    static CommandDefinition definition();
    static int run(const CommandArguments& arguments, CliContext& context);
};
