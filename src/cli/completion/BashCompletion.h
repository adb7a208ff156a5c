#pragma once

#include <QString>

// The bash completion of a program, made from the same tables its --help is made from, so that there is no second
// list of options to keep in step: commands, options (each offered until it, or an alternative to it, is given),
// the values of options (file names; a number, such as a descriptor's, is left to the user) and file names, those
// with a command's own ending first.
class BashCompletion {
public:
    // kr5's, from its command table.
    static QString kr5();
    // That of a program without commands, from the --help text QCommandLineParser prints for it: its options and
    // any file.
    static QString fromHelp(const QString& program, const QString& helpText);
};
