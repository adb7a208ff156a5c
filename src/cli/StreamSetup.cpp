/*
 * Provides the option table and one object that holds the output, keyword source and input of a
 * single file. Both constructors end with the same two checks, the input against the keyword
 * source and then against the output; they differ in whether the keyword source is owned or
 * borrowed.
 */
#include "StreamSetup.h"

#include "CliContext.h"

namespace {

// Only the first name is used here, however many were given.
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
                {{ForceOption},
                 {},
                 QStringLiteral("with several INPUTs, replace output files that exist (skipped otherwise)"),
                 {}},
                {{QuietOption, QStringLiteral("q")}, {}, QStringLiteral("no progress bar"), {}},
                CommandLine::helpOption()};
    return options;
}

ArgumentDefinition StreamSetup::inputArgument(const QString& help, const QString& ending) {
    return {QStringLiteral("INPUT"), QStringLiteral("input file"), help, 0, ArgumentDefinition::Unbounded, ending};
}

// Members are made in the order the struct declares them, whatever this list says.
// ownKeywordSource must stay declared before keywordSource, which refers to the object inside it,
// and input after both.
StreamSetup::StreamSetup(const CommandArguments& arguments, CliContext& context, const QString& what)
    : context(context), binary(arguments.isSet(BinaryOption)), quiet(arguments.isSet(QuietOption)),
      output(arguments.value(OutputOption), context, what), ownKeywordSource(std::in_place, arguments, context),
      keywordSource(*ownKeywordSource), input(inputName(arguments), context) {
    keywordSource.checkInput(input);
    output.refuseInput(input);
}

// ownKeywordSource stays empty, so the caller's KeywordSource must outlive this object. The
// parameters input and output hide the members of the same name, hence this-> in the body.
StreamSetup::StreamSetup(const CommandArguments& arguments, CliContext& context, KeywordSource& keywordSource,
                         const QByteArray& input, const QByteArray& output)
    : context(context), binary(arguments.isSet(BinaryOption)), quiet(arguments.isSet(QuietOption)),
      output(output, context, QString()), keywordSource(keywordSource), input(input, context) {
    keywordSource.checkInput(this->input);
    this->output.refuseInput(this->input);
}

bool StreamSetup::showsProgress() const {
    return !quiet && context.errIsTerminal && !output.isTerminal();
}

// With output sent to a file and errors to a terminal this is true; with both on the terminal it
// is false. Keep it in step with the member function above.
bool StreamSetup::showsProgress(const CommandArguments& arguments, const CliContext& context, bool outputIsTerminal) {
    return !arguments.isSet(QuietOption) && context.errIsTerminal && !outputIsTerminal;
}
