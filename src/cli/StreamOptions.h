#pragma once

#include "CommandLine.h"

#include <QCommandLineParser>
#include <QString>

// The options encrypt and decrypt share, and their values read back after parsing: plain values.
struct StreamOptions {
    // Every option of encrypt and decrypt, in the order --help shows them; `binary` is what --binary does.
    static QList<OptionDefinition> options(const QString& binary);

    // Throws CliError (status 2) for an empty output name or more than one input.
    explicit StreamOptions(const QCommandLineParser& parser);
    bool binary = false;
    bool quiet = false;
    QString output; // null without -o
    QString input;  // "-" for standard input
};
