#include "CommandLine.h"

#include "CliContext.h"
#include "CliError.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

QString displayName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "--keyword-file FILE"
QString withValue(const OptionDefinition& option, const QString& name) {
    return option.valueName.isEmpty() ? displayName(name) : displayName(name) + QLatin1Char(' ') + option.valueName;
}

[[noreturn]] void cannotWrite(const QIODevice* device) {
    throw CliError(ExitFailed, QStringLiteral("standard output: cannot write: %1").arg(device->errorString()));
}

} // namespace

OptionDefinition CommandLine::helpOption() {
    return {{QStringLiteral("help"), QStringLiteral("h")}, {}, QStringLiteral("show this help"), {}};
}

QString CommandLine::synopsis(const CommandDefinition& command) {
    QStringList parts{QStringLiteral("kr5"), command.name};
    for (qsizetype i = 0; i < command.options.size(); ++i) {
        const OptionDefinition& option = command.options[i];
        if (!option.exclusive.isEmpty() && i > 0 && command.options[i - 1].exclusive == option.exclusive)
            continue; // shown with the first of its group
        QStringList alternatives{withValue(option, option.names.first())};
        for (qsizetype j = i + 1; !option.exclusive.isEmpty() && j < command.options.size() &&
                                  command.options[j].exclusive == option.exclusive;
             ++j)
            alternatives.append(withValue(command.options[j], command.options[j].names.first()));
        parts.append(QLatin1Char('[') + alternatives.join(QStringLiteral(" | ")) + QLatin1Char(']'));
    }
    if (!command.arguments.isEmpty())
        parts.append(command.arguments);
    return parts.join(QLatin1Char(' '));
}

QString CommandLine::optionLines(const QList<OptionDefinition>& options) {
    QStringList heads;
    qsizetype width = 0;
    for (const OptionDefinition& option : options) {
        QStringList names = option.names;
        // Short names first: "-o, --output OUTPUT".
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.size() == 1 && b.size() != 1; });
        QStringList shown;
        for (const QString& name : names)
            shown.append(displayName(name));
        QString head = shown.join(QStringLiteral(", "));
        if (!option.valueName.isEmpty())
            head += QLatin1Char(' ') + option.valueName;
        width = std::max(width, head.size());
        heads.append(head);
    }
    QString lines;
    for (qsizetype i = 0; i < options.size(); ++i)
        lines += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + options[i].help + QLatin1Char('\n');
    return lines;
}

QString CommandLine::help(const CommandDefinition& command) {
    return QStringLiteral("Usage: ") + synopsis(command) + QStringLiteral("\n\n") + command.description +
           QLatin1Char('\n') + optionLines(command.options) + QLatin1Char('\n') + command.notes;
}

bool CommandLine::parse(QCommandLineParser& parser, const CommandDefinition& command, const QStringList& arguments,
                        CliContext& context) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionDefinition& option : command.options)
        parser.addOption(QCommandLineOption(option.names, option.help, option.valueName));
    if (!parser.parse(arguments))
        throw CliError(ExitUsage, parser.errorText() + QStringLiteral(" (see --help)"));
    if (parser.isSet(QStringLiteral("help"))) {
        print(context, help(command));
        return true;
    }
    // Which of two values was meant cannot be guessed: a script that gives -o twice has a mistake in it.
    for (const OptionDefinition& option : command.options)
        if (!option.valueName.isEmpty() && parser.values(option.names.first()).size() > 1)
            throw CliError(
                ExitUsage,
                QStringLiteral("%1 is given more than once (see --help)").arg(displayName(option.names.first())));
    return false;
}

void CommandLine::print(CliContext& context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (context.out->write(bytes) != bytes.size())
        cannotWrite(context.out);
}

void CommandLine::printError(CliContext& context, const QString& text) {
    context.err->write(text.toUtf8());
}

void CommandLine::flushOutput(CliContext& context) {
    auto* file = qobject_cast<QFileDevice*>(context.out);
    if (file && (!file->flush() || file->error() != QFileDevice::NoError))
        cannotWrite(context.out);
}
