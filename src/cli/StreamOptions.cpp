#include "StreamOptions.h"

#include "CliError.h"
#include "CommandLine.h"
#include "KeywordSource.h"

void StreamOptions::add(QCommandLineParser& parser) {
    CommandLine::addHelp(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("binary"), QStringLiteral("Exact bytes, no line ends.")));
    parser.addOptions(KeywordSource::options());
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                        QStringLiteral("Write to FILE (- for standard output)."),
                                        QStringLiteral("FILE")));
    parser.addOption(
        QCommandLineOption({QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress bar.")));
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("Input file (- or none: standard input)."));
}

QString StreamOptions::help(const QString& binary) {
    return QStringLiteral("  --binary             ") + binary +
           QStringLiteral("\n"
                          "  --keyword-file FILE  the keyword is the first line of FILE\n"
                          "  --keyword-fd N       the keyword is the first line read from file descriptor N\n"
                          "  -o, --output OUTPUT  write OUTPUT atomically: it appears only when complete (- for "
                          "standard output)\n"
                          "  -q, --quiet          no progress bar\n"
                          "  -h, --help           show this help\n");
}

StreamOptions::StreamOptions(const QCommandLineParser& parser) {
    binary = parser.isSet(QStringLiteral("binary"));
    quiet = parser.isSet(QStringLiteral("quiet"));
    if (parser.isSet(QStringLiteral("output"))) {
        output = parser.value(QStringLiteral("output"));
        if (output.isEmpty())
            throw CliError(ExitUsage, QStringLiteral("-o needs a file name, or - for standard output"));
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        throw CliError(ExitUsage, QStringLiteral("one input file at most, not %1 (see --help)").arg(positional.size()));
    if (!positional.isEmpty())
        input = positional.first();
}
