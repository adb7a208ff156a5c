#pragma once

#include <QStringList>

struct CliContext;

// kr5 decrypt [--binary] [--keyword-file FILE | --keyword-fd N] [-o OUTPUT] [--quiet] [INPUT]
// Writes the text file the window saves after decrypting the same file; with --binary exactly the decoded
// bytes.
class DecryptCommand {
public:
    static int run(const QStringList& arguments, CliContext& context);
    static QString help();
};
