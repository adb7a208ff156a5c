/*
 * Turns option tables, or the text of a --help, into Scope records and prints those as a bash
 * script. kr5() makes one scope for the program and one for each command, while fromHelp() makes a
 * single scope; both then go through script(). There the scopes become three associative arrays
 * keyed by scope name, and the fixed bash code after them finds the scope of the word being
 * completed and looks it up.
 */
#include "BashCompletion.h"

#include "CommandLine.h"
#include "Kr5.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// What is completed after a program's name, or after one of its commands.
struct Scope {
    QString name;               // the command's, or the program's before any command
    QList<QStringList> options; // each entry: the names that count as one (an option's names, its alternatives)
    QStringList fileValues;     // options whose value is a file name
    QStringList otherValues;    // options whose value is left to the user
    bool files = false;         // whether its arguments are files
    QString ending;             // of the files offered first
};

// "o" becomes "-o" and "output" becomes "--output".
QString shownName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The names stored are the ones a user types, dashes included, because the script compares them
// with the words on the command line.
Scope scopeOf(const QString& name, const QList<OptionDefinition>& options, const QList<ArgumentDefinition>& arguments) {
    Scope scope{name, {}, {}, {}, !arguments.isEmpty(), {}};
    // If several arguments have an ending, the last one wins, as a scope holds just one.
    for (const ArgumentDefinition& argument : arguments)
        if (!argument.ending.isEmpty())
            scope.ending = argument.ending;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const OptionDefinition& option = options[i];
        QStringList names;
        for (const QString& optionName : option.names)
            names.append(shownName(optionName));
        // A value named N is a number, such as a descriptor's: only its user knows which.
        if (!option.valueName.isEmpty())
            (option.valueName == QLatin1String("N") ? scope.otherValues : scope.fileValues) += names;
        // Only neighbours are compared, so options that exclude each other must stand next to each
        // other in the table to be joined. The first option always appends an entry, so last() has
        // one to extend.
        if (!option.exclusive.isEmpty() && i > 0 && options[i - 1].exclusive == option.exclusive)
            scope.options.last() += names; // given one of a group, the others are refused
        else
            scope.options.append(names);
    }
    return scope;
}

// A bash word that stands for itself: no option or file ending has a quote in it.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The script: data made from the tables, then code that is the same for every program.
QString script(const QString& program, const QStringList& commands, const QList<Scope>& scopes) {
    // For kr5 the main function is _kr5 and its helper _kr5_files, which keeps them apart from
    // other completions in the same shell.
    const QString f = QLatin1Char('_') + program;
    QString options, values, files;
    // Entries are separated by | and the names within one by spaces: an option -o, --output
    // followed by --quiet, -q gives '-o --output|--quiet -q'. The script cuts at the same two
    // characters, so no name may contain either.
    for (const Scope& scope : scopes) {
        QStringList entries;
        for (const QStringList& names : scope.options)
            entries.append(names.join(QLatin1Char(' ')));
        options += QStringLiteral("        [%1]=%2\n").arg(quoted(scope.name), quoted(entries.join(QLatin1Char('|'))));
        // The key is scope and option with one space between, such as 'encrypt --output'; the
        // script builds the same key from "$scope $word".
        for (const QString& name : scope.fileValues)
            values += QStringLiteral("        [%1]=file\n").arg(quoted(scope.name + QLatin1Char(' ') + name));
        for (const QString& name : scope.otherValues)
            values += QStringLiteral("        [%1]=other\n").arg(quoted(scope.name + QLatin1Char(' ') + name));
        // The key alone says that the scope takes files, even when its ending is empty; the script
        // therefore tests whether the key is set, not its value.
        if (scope.files)
            files += QStringLiteral("        [%1]=%2\n").arg(quoted(scope.name), quoted(scope.ending));
    }
    // For "encrypt -o fi" the loop sets scope to encrypt, then value to 1 at -o, so fi is
    // completed as a file name. A word after the value clears it again. An unknown command sets
    // scope to '?', a key in none of the arrays, so nothing is offered. In F_files, -X "!*$ending"
    // keeps only names with the ending, and the folders added next leave those out so that none
    // appears twice. The replacements below run one after another over the whole text, inserted
    // data included, so names must not contain a later placeholder.
    QString text = QStringLiteral(
        "# Bash completion for PROGRAM, made from the tables its --help is made from when it was built.\n"
        "\n"
        "# File names for the word $2; those ending in $1 first, with the folders, when there are any.\n"
        "F_files() {\n"
        "    local ending=$1 word=$2 unquoted= IFS=$'\\n'\n"
        "    # The word as the shell will read it: an opening quote or backslashes taken off.\n"
        "    case $word in\n"
        "    \\'*) unquoted=${word#\\'} ;;\n"
        "    \\\"*) unquoted=${word#\\\"} ;;\n"
        "    *)\n"
        "        while [[ $word == *\\\\* ]]; do\n"
        "            unquoted+=${word%%\\\\*}\n"
        "            word=${word#*\\\\}\n"
        "            unquoted+=${word:0:1}\n"
        "            word=${word:1}\n"
        "        done\n"
        "        unquoted+=$word\n"
        "        ;;\n"
        "    esac\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    if [[ -n $ending ]]; then\n"
        "        COMPREPLY=($(compgen -f -X \"!*$ending\" -- \"$unquoted\"))\n"
        "        if ((${#COMPREPLY[@]})); then\n"
        "            COMPREPLY+=($(compgen -d -X \"*$ending\" -- \"$unquoted\"))\n"
        "            return\n"
        "        fi\n"
        "    fi\n"
        "    COMPREPLY=($(compgen -f -- \"$unquoted\"))\n"
        "}\n"
        "\n"
        "F() {\n"
        "    local commands=COMMANDS\n"
        "    local -A options=(\n"
        "OPTIONS"
        "    )\n"
        "    local -A values=(\n"
        "VALUES"
        "    )\n"
        "    local -A files=(\n"
        "FILES"
        "    )\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} scope=PROGRAM option= value= ended= word i\n"
        "    local -a given=()\n"
        "    # --output=FILE reaches here as three words: --output, = and FILE.\n"
        "    [[ $cur == = ]] && cur=\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        word=${COMP_WORDS[i]}\n"
        "        if [[ $word == = ]]; then\n"
        "            value=1\n"
        "        elif [[ -n $value ]]; then\n"
        "            value=\n"
        "        elif [[ -n $ended || $word != -?* ]]; then\n"
        "            # The first word that is no option names the command, where the program has commands: an\n"
        "            # unknown one gets nothing.\n"
        "            if [[ $scope == PROGRAM && -n $commands ]]; then\n"
        "                [[ \" $commands \" == *\" $word \"* ]] && scope=$word || scope='?'\n"
        "            fi\n"
        "        elif [[ $word == -- ]]; then\n"
        "            ended=1\n"
        "        else\n"
        "            given+=(\"$word\")\n"
        "            option=$word\n"
        "            [[ -n ${values[\"$scope $word\"]+set} ]] && value=1\n"
        "        fi\n"
        "    done\n"
        "    COMPREPLY=()\n"
        "    if [[ -n $value ]]; then\n"
        "        # A number, such as a descriptor's, is left to the user.\n"
        "        [[ ${values[\"$scope $option\"]} == file ]] && F_files '' \"$cur\"\n"
        "        return\n"
        "    fi\n"
        "    if [[ -z $ended && $cur == -* ]]; then\n"
        "        # Every option not given yet, nor an alternative to it.\n"
        "        local rest=${options[$scope]} entry name offered=() used\n"
        "        while [[ -n $rest ]]; do\n"
        "            entry=${rest%%|*}\n"
        "            [[ $rest == *\"|\"* ]] && rest=${rest#*|} || rest=\n"
        "            used=\n"
        "            for name in $entry; do\n"
        "                [[ \" ${given[*]} \" == *\" $name \"* ]] && used=1\n"
        "            done\n"
        "            [[ -z $used ]] && offered+=($entry)\n"
        "        done\n"
        "        COMPREPLY=($(compgen -W \"${offered[*]}\" -- \"$cur\"))\n"
        "    elif [[ -n ${files[$scope]+set} ]]; then\n"
        "        F_files \"${files[$scope]}\" \"$cur\"\n"
        "    elif [[ $scope == PROGRAM ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        "    fi\n"
        "}\n"
        "complete -F F PROGRAM\n");
    // Placeholders in capitals never occur in the code above.
    return text.replace(QLatin1String("COMMANDS"), quoted(commands.join(QLatin1Char(' '))))
        .replace(QLatin1String("OPTIONS"), options)
        .replace(QLatin1String("VALUES"), values)
        .replace(QLatin1String("FILES"), files)
        .replace(QLatin1String("F_files"), f + QStringLiteral("_files"))
        .replace(QLatin1String("F()"), f + QStringLiteral("()"))
        .replace(QLatin1String("-F F "), QStringLiteral("-F ") + f + QLatin1Char(' '))
        .replace(QLatin1String("PROGRAM"), program);
}

} // namespace

QString BashCompletion::kr5() {
    QStringList commands;
    // The program's own scope has no arguments and so no files entry, which lets the script reach
    // the branch that offers the command names.
    QList<Scope> scopes{scopeOf(QStringLiteral("kr5"), Kr5::options(), {})};
    for (const CommandDefinition& command : Kr5::commands()) {
        // The name in the command list and the scope's name must be the same, as the script uses
        // the typed command as the key.
        commands.append(command.name);
        scopes.append(scopeOf(command.name, command.options, command.arguments));
    }
    return script(QStringLiteral("kr5"), commands, scopes);
}

QString BashCompletion::fromHelp(const QString& program, const QString& helpText) {
    // The scope bears the program's name because the script starts with scope=PROGRAM; with no
    // commands it stays there for every word.
    Scope scope{program, {}, {}, {}, false, {}};
    // "  -h, --help     Displays ...", "  --name <value>  ...": the names, then two spaces or more.
    static const QRegularExpression optionLine(QStringLiteral("^  (-\\S.*?)(?:  +|$)"));
    QString section;
    for (const QString& line : helpText.split(QLatin1Char('\n'))) {
        // An unindented line ending in a colon starts a section. A line such as "Usage: name
        // [options]" does not end in one and changes nothing.
        if (!line.startsWith(QLatin1Char(' ')) && line.endsWith(QLatin1Char(':')))
            section = line;
        else if (section == QLatin1String("Arguments:") && line.startsWith(QLatin1String("  ")))
            scope.files = true;
        // The dash must come right after two spaces, so description text wrapped onto a deeper
        // indented line is not taken for an option.
        const QRegularExpressionMatch match = optionLine.match(line);
        if (section != QLatin1String("Options:") || !match.hasMatch())
            continue;
        QStringList names;
        bool hasValue = false;
        for (const QString& part : match.captured(1).split(QStringLiteral(", "))) {
            names.append(part.section(QLatin1Char(' '), 0, 0));
            hasValue = hasValue || part.contains(QLatin1Char('<'));
        }
        // Every value is treated as a file name here; otherValues stays empty.
        if (hasValue)
            scope.fileValues += names;
        // Each help line is an entry of its own, so only the names on one line count as the same
        // option.
        scope.options.append(names);
    }
    // The empty command list makes $commands empty in the script, so a plain word is never looked
    // up as a command.
    return script(program, {}, {scope});
}
