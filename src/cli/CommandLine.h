#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
struct CliContext;

// One option of a command: what the parser accepts and what --help says about it, written once.
struct OptionDefinition {
    QStringList names; // the first is the one the synopsis shows
    QString valueName; // empty for an option without a value
    QString help;      // its line in --help
    QString exclusive; // options with the same non-empty tag are alternatives: [A | B] in the synopsis
};

// A command of kr5: its name, its options and arguments, the text of its --help, and how it runs.
struct CommandDefinition {
    QString name;
    QString arguments;   // what follows the options in the synopsis, such as "[INPUT]"
    QString description; // between the synopsis and the options in --help
    QString notes;       // after the options in --help
    QList<OptionDefinition> options;
    // `arguments` starts with the command's name. Returns the exit status; throws CliError.
    int (*run)(const QStringList& arguments, CliContext& context) = nullptr;
};

// What the commands share in reading their arguments and printing.
class CommandLine {
public:
    static OptionDefinition helpOption();

    // "kr5 encrypt [--binary] [--keyword-file FILE | --keyword-fd N] ... [INPUT]"
    static QString synopsis(const CommandDefinition& command);
    // The command's whole --help text.
    static QString help(const CommandDefinition& command);
    // The option lines of --help, aligned.
    static QString optionLines(const QList<OptionDefinition>& options);

    // Sets the parser up with the command's options and parses `arguments` (the first is the command's name).
    // A parse error, or an option with a value given twice, throws CliError (status 2). When --help is among
    // the arguments, prints the command's help and returns true.
    static bool parse(QCommandLineParser& parser, const CommandDefinition& command, const QStringList& arguments,
                      CliContext& context);

    // Writes to standard output, or throws CliError (status 1) with "standard output: cannot write: ...".
    static void print(CliContext& context, const QString& text);
    // Writes to standard error; a failure there has nowhere left to be told.
    static void printError(CliContext& context, const QString& text);
    // Whether everything written to standard output reached it; throws CliError (status 1) otherwise.
    static void flushOutput(CliContext& context);
};
