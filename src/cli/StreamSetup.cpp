#include "StreamSetup.h"

#include "CliContext.h"

namespace {

const QString BinaryOption = QStringLiteral("binary");
const QString OutputOption = QStringLiteral("output");
const QString QuietOption = QStringLiteral("quiet");

QByteArray inputName(const CommandArguments& arguments) {
    return arguments.positional().isEmpty() ? QByteArray("-") : arguments.positional().first();
}

} // namespace

QList<OptionDefinition> StreamSetup::options(const QString& binary) {
    QList<OptionDefinition> options{{{BinaryOption}, {}, binary, {}}};
    options += KeywordSource::options();
    options += {{{QStringLiteral("o"), OutputOption},
                 QStringLiteral("OUTPUT"),
                 QStringLiteral("write OUTPUT atomically: it appears only when complete (- for standard output)"),
                 {}},
                {{QuietOption, QStringLiteral("q")}, {}, QStringLiteral("no progress bar"), {}},
                CommandLine::helpOption()};
    return options;
}

ArgumentDefinition StreamSetup::inputArgument(const QString& help) {
    return {QStringLiteral("INPUT"), QStringLiteral("input file"), help, 0, 1};
}

StreamSetup::StreamSetup(const CommandArguments& arguments, CliContext& context, const QString& what)
    : context(context), binary(arguments.isSet(BinaryOption)), quiet(arguments.isSet(QuietOption)),
      output(arguments.value(OutputOption), context, what), keywordSource(arguments, context),
      input(inputName(arguments), context) {
    keywordSource.checkInput(input);
    output.refuseInput(input);
}

bool StreamSetup::showsProgress() const {
    return !quiet && context.errIsTerminal && !output.isTerminal();
}
