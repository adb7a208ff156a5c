/*
 * Turns one table of option and argument definitions into both the --help text and the parser's
 * rules, so the two agree. parse() calls parseOptions(), answers --help before it counts the
 * positional arguments, then holds their number against the summed limits. Usage mistakes leave as
 * CliError with ExitUsage, failed writes to standard output as CliError with ExitFailed. print()
 * sees only what the device reports at once, so flushOutput() has to follow the last print to find
 * a failure that buffering delayed.
 */
#include "CommandLine.h"

#include "CliContext.h"
#include "CliError.h"
#include "NameDisplay.h"
#include "ProblemText.h"

#include <QCommandLineParser>
#include <QFileDevice>
#include <QIODevice>
#include <algorithm>

namespace {

// A one-letter name gets one dash, a longer one two: "h" becomes "-h", "help" becomes "--help".
QString shownName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "--keyword-file FILE"
QString withValue(const OptionDefinition& option, const QString& name) {
    return option.valueName.isEmpty() ? shownName(name) : shownName(name) + QLatin1Char(' ') + option.valueName;
}

// "[INPUT]", "INPUT", "INPUT..."
QString shownArgument(const ArgumentDefinition& argument) {
    // The dots go inside the brackets: a minimum of 0 with an unbounded maximum gives
    // "[INPUT...]".
    const QString name = argument.maximum > 1 ? argument.name + QStringLiteral("...") : argument.name;
    return argument.minimum == 0 ? QLatin1Char('[') + name + QLatin1Char(']') : name;
}

// "one input file", "2 input files": the word for one reads better in a usage message.
QString count(int number, const QString& noun) {
    return number == 1 ? QStringLiteral("one ") + noun : quantity(number, noun);
}

// Heads and their help, aligned in two columns.
QString aligned(const QStringList& heads, const QStringList& helps) {
    // Both lists are read by the same index, so they need the same length and order. With the
    // heads "INPUT" and "-h, --help" the width is 10, and both help texts start after 2 + 10 + 2 =
    // 14 characters.
    qsizetype width = 0;
    for (const QString& head : heads)
        width = std::max(width, head.size());
    QString lines;
    for (qsizetype i = 0; i < heads.size(); ++i)
        lines += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + helps[i] + QLatin1Char('\n');
    return lines;
}

QStringList optionHeads(const QList<OptionDefinition>& options) {
    QStringList heads;
    for (const OptionDefinition& option : options) {
        // Sorts a copy, because the first name in the definition is the one the synopsis and the
        // messages show. The stable sort keeps the given order within the short and the long
        // names.
        QStringList names = option.names;
        // Short names first: "-o, --output OUTPUT".
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.size() == 1 && b.size() != 1; });
        QStringList shown;
        for (const QString& name : names)
            shown.append(shownName(name));
        QString head = shown.join(QStringLiteral(", "));
        if (!option.valueName.isEmpty())
            head += QLatin1Char(' ') + option.valueName;
        heads.append(head);
    }
    return heads;
}

QStringList optionHelps(const QList<OptionDefinition>& options) {
    QStringList helps;
    for (const OptionDefinition& option : options)
        helps.append(option.help);
    return helps;
}

[[noreturn]] void cannotWrite(const QIODevice* device) {
    throw CliError(ExitFailed, QStringLiteral("standard output: cannot write: %1").arg(device->errorString()));
}

} // namespace

OptionDefinition CommandLine::helpOption() {
    return {{HelpName, QStringLiteral("h")}, {}, QStringLiteral("show this help"), {}};
}

QString CommandLine::synopsis(const CommandDefinition& command) {
    QStringList parts{QStringLiteral("kr5"), command.name};
    for (qsizetype i = 0; i < command.options.size(); ++i) {
        const OptionDefinition& option = command.options[i];
        // Only the neighbour before is compared, so the options of a group have to stand next to
        // each other in the definition. A group split by another option would show as two separate
        // brackets.
        if (!option.exclusive.isEmpty() && i > 0 && command.options[i - 1].exclusive == option.exclusive)
            continue; // shown with the first of its group
        QStringList alternatives{withValue(option, option.names.first())};
        // Gathers the following options with the same tag and stops at the first that differs. An
        // empty tag never enters the loop, so two ordinary options in a row keep their own
        // brackets.
        for (qsizetype j = i + 1; !option.exclusive.isEmpty() && j < command.options.size() &&
                                  command.options[j].exclusive == option.exclusive;
             ++j)
            alternatives.append(withValue(command.options[j], command.options[j].names.first()));
        parts.append(QLatin1Char('[') + alternatives.join(QStringLiteral(" | ")) + QLatin1Char(']'));
    }
    for (const ArgumentDefinition& argument : command.arguments)
        parts.append(shownArgument(argument));
    return parts.join(QLatin1Char(' '));
}

QString CommandLine::optionLines(const QList<OptionDefinition>& options) {
    return aligned(optionHeads(options), optionHelps(options));
}

QString CommandLine::help(const CommandDefinition& command) {
    QStringList heads, helps;
    for (const ArgumentDefinition& argument : command.arguments) {
        heads.append(argument.name);
        helps.append(argument.help);
    }
    // Arguments come before options in both lists, which keeps each head beside its own help.
    heads += optionHeads(command.options);
    helps += optionHelps(command.options);
    return QStringLiteral("Usage: ") + synopsis(command) + QStringLiteral("\n\n") + command.description +
           QLatin1Char('\n') + aligned(heads, helps) + QLatin1Char('\n') + command.notes + QLatin1Char('\n') +
           exitStatusLines(command.statuses);
}

CommandArguments CommandLine::parseOptions(const QList<OptionDefinition>& options, const QList<QByteArray>& arguments,
                                           bool stopAtPositional) {
    QCommandLineParser parser;
    // Makes "-help" mean the same as "--help"; Qt's default would read it as the short options h,
    // e, l and p run together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (stopAtPositional)
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const OptionDefinition& option : options)
        parser.addOption(QCommandLineOption(option.names, option.help, option.valueName));
    // One character per byte: the parser sees the option names it knows, and every value comes back byte for
    // byte, whatever it decodes to.
    QStringList latin1;
    for (const QByteArray& argument : arguments)
        latin1.append(QString::fromLatin1(argument));
    // Qt takes the first element for the program's name and skips it, so the list must begin with
    // a name and not with an argument. The error text can quote an argument, so it is turned back
    // into bytes before it is made displayable.
    if (!parser.parse(latin1))
        throw CliError(ExitUsage, displayName(parser.errorText().toLatin1()) + QStringLiteral(" (see --help)"));

    CommandArguments parsed;
    const QStringList given = parser.optionNames(); // every use, in order
    for (const OptionDefinition& option : options) {
        // Counts uses under all names of the option together: "-h --help" counts as two, though
        // each name appears once.
        const auto times = std::count_if(given.cbegin(), given.cend(),
                                         [&](const QString& name) { return option.names.contains(name); });
        // Which of two values was meant cannot be guessed, and a flag given twice is a script's mistake as well.
        if (times > 1)
            throw CliError(
                ExitUsage,
                QStringLiteral("%1 is given more than once (see --help)").arg(shownName(option.names.first())));
        // An option without a value is stored with empty bytes, which is enough for isSet() to
        // find it.
        if (times == 1)
            parsed.set(option.names,
                       option.valueName.isEmpty() ? QByteArray() : parser.value(option.names.first()).toLatin1());
    }
    // Each character still stands for one byte, so toLatin1() loses nothing: a two-byte UTF-8
    // letter came in as two characters and goes out as the same two bytes.
    for (const QString& argument : parser.positionalArguments())
        parsed.addPositional(argument.toLatin1());
    return parsed;
}

std::optional<CommandArguments> CommandLine::parse(const CommandDefinition& command, const QList<QByteArray>& arguments,
                                                   CliContext& context) {
    CommandArguments parsed = parseOptions(command.options, arguments, false);
    // Comes before the count, so that "check --help" prints the help instead of complaining that
    // INPUT is needed.
    if (parsed.isSet(HelpName)) {
        print(context, help(command));
        return std::nullopt;
    }
    int minimum = 0, maximum = 0;
    for (const ArgumentDefinition& argument : command.arguments) {
        minimum += argument.minimum;
        // Unbounded is the largest int, so adding to it would overflow. Once one argument is
        // unbounded the sum stays so; otherwise maxima of 1 and 2 add up to 3.
        maximum = argument.maximum == ArgumentDefinition::Unbounded || maximum == ArgumentDefinition::Unbounded
                      ? ArgumentDefinition::Unbounded
                      : maximum + argument.maximum;
    }
    // A single definition lends its own noun, as in "one input file"; with none or several, no one
    // noun fits the total.
    const QString noun = command.arguments.size() == 1 ? command.arguments.first().noun : QStringLiteral("argument");
    const qsizetype given = parsed.positional().size();
    if (given < minimum)
        throw CliError(ExitUsage, QStringLiteral("%1 needs %2 (see --help)").arg(command.name, count(minimum, noun)));
    if (given > maximum)
        throw CliError(ExitUsage, QStringLiteral("%1 takes %2 at most, not %3 (see --help)")
                                      .arg(command.name, count(maximum, noun))
                                      .arg(given));
    return parsed;
}

void CommandLine::print(CliContext& context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Compares bytes, not characters, since UTF-8 may need several for one. The -1 of a failed
    // write differs from the size too.
    if (context.out->write(bytes) != bytes.size())
        cannotWrite(context.out);
}

void CommandLine::printError(CliContext& context, const QString& text) {
    context.err->write(text.toUtf8());
}

void CommandLine::flushOutput(CliContext& context) {
    // A stream that is no file device, such as a buffer, has nothing to flush and passes. error()
    // is asked as well, because an earlier write may have failed even where this flush succeeds.
    auto* file = qobject_cast<QFileDevice*>(context.out);
    if (file && (!file->flush() || file->error() != QFileDevice::NoError))
        cannotWrite(context.out);
}
