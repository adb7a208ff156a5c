#pragma once

#include "CommandArguments.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

class QIODevice;
struct CliContext;

// One option of a command: what the parser accepts and what --help says about it, written once.
struct OptionDefinition {
    QStringList names; // the first is the one the synopsis shows
    QString valueName; // empty for an option without a value
    QString help;      // its line in --help
    QString exclusive; // options with the same non-empty tag are alternatives: [A | B] in the synopsis
};

// A positional argument of a command: its name in the synopsis, how many of it there may be, what it is.
struct ArgumentDefinition {
    static constexpr int Unbounded = std::numeric_limits<int>::max(); // as many as are given: INPUT...

    QString name;    // "INPUT"
    QString noun;    // "input file": what the messages that count them say
    QString help;    // its line in --help
    int minimum = 0; // 0: shown as [INPUT]
    int maximum = 1;
    QString ending; // shell completion offers the files with this ending (".kr5") first; empty: any file
};

// A command of kr5: its name, its options and arguments, the text of its --help, and how it runs.
struct CommandDefinition {
    QString name;
    QString description; // between the synopsis and the options in --help
    QString notes;       // after the options in --help
    QList<OptionDefinition> options;
    QList<ArgumentDefinition> arguments;
    QList<int> statuses; // the exit statuses it ends with
    // Runs with its arguments parsed and counted. Returns the exit status; throws CliError.
    int (*run)(const CommandArguments& arguments, CliContext& context) = nullptr;
};

// What the commands share in reading their arguments and printing.
class CommandLine {
public:
    // The name every command's --help is read by.
    static inline const QString HelpName = QStringLiteral("help");
    static OptionDefinition helpOption();

    // "kr5 encrypt [--binary] [--keyword-file FILE | --keyword-fd N] ... [INPUT]"
    static QString synopsis(const CommandDefinition& command);
    // The command's whole --help text.
    static QString help(const CommandDefinition& command);
    // The option lines of --help, aligned.
    static QString optionLines(const QList<OptionDefinition>& options);

    // Parses `arguments` (the program's own, as bytes) by `options`: every option at most once, whichever of its
    // names is used. Parsing stops at the first positional argument when `stopAtPositional`, which then starts
    // the positional ones. Throws CliError (status 2).
    static CommandArguments parseOptions(const QList<OptionDefinition>& options, const QList<QByteArray>& arguments,
                                         bool stopAtPositional);
    // Parses a command's arguments (the first is the command's name) and counts its positional ones. When
    // --help is among them, prints the command's help and returns std::nullopt. Throws CliError (status 2).
    static std::optional<CommandArguments> parse(const CommandDefinition& command, const QList<QByteArray>& arguments,
                                                 CliContext& context);

    // Writes to standard output, or throws CliError (status 1) with "standard output: cannot write: ...".
    static void print(CliContext& context, const QString& text);
    // Writes to standard error; a failure there has nowhere left to be told.
    static void printError(CliContext& context, const QString& text);
    // Whether everything written to standard output reached it; throws CliError (status 1) otherwise.
    static void flushOutput(CliContext& context);
};
