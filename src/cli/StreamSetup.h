#pragma once

#include "CommandLine.h"
#include "InputSource.h"
#include "KeywordSource.h"
#include "OutputSink.h"

#include <QString>

struct CliContext;

// What encrypt and decrypt share: their options and argument, and the set-up before their loops, made in one
// order: the output looked at (nothing created), the keyword read when a file or descriptor gives it, the input
// opened, then the three checked against each other. What is left to a command: reading its input's first
// bytes, asking the keyword on the terminal, and only then creating the output.
struct StreamSetup {
    // Every option of encrypt and decrypt, in the order --help shows them; `binary` is what --binary does.
    static QList<OptionDefinition> options(const QString& binary);
    // INPUT; `help` is its line in --help.
    static ArgumentDefinition inputArgument(const QString& help);

    // `what` names the output in the refusal of a terminal. Throws CliError.
    StreamSetup(const CommandArguments& arguments, CliContext& context, const QString& what);
    StreamSetup(const StreamSetup&) = delete;
    StreamSetup& operator=(const StreamSetup&) = delete;

    // Whether the progress bar may be drawn: on a terminal, and not over the output itself.
    bool showsProgress() const;

    CliContext& context;
    bool binary = false;
    bool quiet = false;
    OutputSink output;
    KeywordSource keywordSource;
    InputSource input;
};
