#pragma once

#include "CommandLine.h"

#include <QByteArray>
#include <QList>

struct CliContext;

// The kr5 program without its process: picks the subcommand, parses its arguments, runs it, and turns every
// CliError into one line on standard error and its exit status.
class Kr5 {
public:
    // `arguments` as the program got them (argv's bytes), its own name first.
    static int run(const QList<QByteArray>& arguments, CliContext& context);
    // Every command, in the order --help lists them: what dispatches them and what documents them.
    static const QList<CommandDefinition>& commands();
    // The options of kr5 itself, before any command.
    static QList<OptionDefinition> options();
    static QString help();
};
