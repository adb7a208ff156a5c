#pragma once

#include <QCommandLineParser>
#include <QString>

// The options encrypt and decrypt share, set up on a parser and read back after parsing: plain values.
struct StreamOptions {
    static void add(QCommandLineParser& parser);
    // The lines of --help that describe these options, the same for encrypt and decrypt.
    static QString help(const QString& binary);

    explicit StreamOptions(const QCommandLineParser& parser);
    bool binary = false;
    bool quiet = false;
    QString output; // null without -o
    QString input;  // empty or "-" for standard input
};
