#pragma once

#include "CommandLine.h"

#include <QStringList>

struct CliContext;

// kr5 encrypt: writes the .kr5 file the window writes for the same text file and keyword; with --binary the
// input's exact bytes are encrypted.
class EncryptCommand {
public:
    static CommandDefinition definition();
    // `arguments` starts with the command's name. Returns the exit status; throws CliError.
    static int run(const QStringList& arguments, CliContext& context);
};
