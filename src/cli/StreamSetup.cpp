#include "StreamSetup.h"

#include "CliContext.h"

namespace {

QByteArray inputName(const CommandArguments& arguments) {
    return arguments.positional().isEmpty() ? QByteArray("-") : arguments.positional().first();
}

} // namespace

QList<OptionDefinition> StreamSetup::options(const QString& binary) {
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

ArgumentDefinition StreamSetup::inputArgument(const QString& help) {
    return {QStringLiteral("INPUT"), QStringLiteral("input file"), help, 0, 1};
}

StreamSetup::StreamSetup(const CommandArguments& arguments, CliContext& context, const QString& what)
    : context(context), binary(arguments.isSet(QStringLiteral("binary"))),
      quiet(arguments.isSet(QStringLiteral("quiet"))), output(arguments.value(QStringLiteral("output")), context, what),
      keywordSource(arguments, context), input(inputName(arguments), context) {
    keywordSource.checkInput(input);
    output.refuseInput(input);
}

bool StreamSetup::showsProgress() const {
    return !quiet && context.errIsTerminal && !output.isTerminal();
}
