/*
 * Builds one option table for parsing and --help, then reads the parsed result back into plain
 * members. The names looked up in the constructor must match those in the table, as
 * QCommandLineParser finds nothing under a name it was not given.
 */
#include "StreamOptions.h"

#include "CliError.h"
#include "KeywordSource.h"

QList<OptionDefinition> StreamOptions::options(const QString& binary) {
    QList<OptionDefinition> options{{{QStringLiteral("binary")}, {}, binary, {}}};
    options += KeywordSource::options();
    options += {{{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("OUTPUT"),
                 QStringLiteral("write OUTPUT atomically: it appears only when complete (- for standard output)"),
                 {}},
                {{QStringLiteral("quiet"), QStringLiteral("q")}, {}, QStringLiteral("no progress bar"), {}},
                CommandLine::helpOption()};
    return options;
}

StreamOptions::StreamOptions(const QCommandLineParser& parser) {
    binary = parser.isSet(QStringLiteral("binary"));
    quiet = parser.isSet(QStringLiteral("quiet"));
    // value() is empty both without -o and for an empty name after it, so isSet() tells them
    // apart: the first leaves output null, the second is refused.
    if (parser.isSet(QStringLiteral("output"))) {
        output = parser.value(QStringLiteral("output"));
        if (output.isEmpty())
            throw CliError(ExitUsage, QStringLiteral("-o needs a file name, or - for standard output"));
    }
    // Two names give "not 2" in the message; none at all means standard input.
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        throw CliError(ExitUsage, QStringLiteral("one input file at most, not %1 (see --help)").arg(positional.size()));
    // An empty name is refused where every command's input is opened.
    input = positional.isEmpty() ? QStringLiteral("-") : positional.first();
}
