#pragma once

#include <QCommandLineParser>
#include <QStringList>

class QIODevice;

// What the subcommands share in reading their arguments.
class CommandLine {
public:
    // Bytes read from the input per step. Big enough that the per-step costs (a read and a write call, the
    // progress check) vanish next to the work; small enough that the step's input, its converted text and its
    // list (4 bytes per character) stay inside the processor's caches on their way to the output.
    static constexpr qint64 StepSize = 256 * 1024;

    // Adds --help; subcommands add their own options.
    static void addHelp(QCommandLineParser& parser);
    // Parses `arguments` (the first is the command's name). Throws CliError (status 2) with the parser's message.
    static void parse(QCommandLineParser& parser, const QStringList& arguments);
    static bool helpRequested(const QCommandLineParser& parser);
    // Parses as parse() does; when --help is among the arguments, prints `help()` to `out` and returns true.
    static bool parseOrShowHelp(QCommandLineParser& parser, const QStringList& arguments, QIODevice* out,
                                QString (*help)());
    static void print(QIODevice* device, const QString& text);
};
