#pragma once

#include "CommandLine.h"

#include <QList>
#include <QStringList>

struct CliContext;

// The kr5 program without its process: picks the subcommand, runs it, and turns every CliError into one line on
// standard error and its exit status.
class Kr5 {
public:
    // `arguments` as the program got them, its own name first.
    static int run(const QStringList& arguments, CliContext& context);
    // Every command, in the order --help lists them: what dispatches them and what documents them.
    static const QList<CommandDefinition>& commands();
    // The options of kr5 itself, before any command.
    static QList<OptionDefinition> options();
    static QString help();
};
