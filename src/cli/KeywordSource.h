#pragma once

#include "Text.h"

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
struct CliContext;

// Where the keyword comes from: --keyword-file, --keyword-fd, or else the terminal. Never the command line or
// the environment, which other users and logs can read.
class KeywordSource {
public:
    static QList<QCommandLineOption> options();

    // Reads the keyword and converts it from UTF-8 to Windows-1252 as the window's keyword box does. `confirm`
    // asks twice on the terminal. Throws CliError: a usage error, or a refused keyword (status 2).
    static Text read(const QCommandLineParser& parser, CliContext& context, bool confirm);

    // The conversion alone; throws CliError (status 2) for an empty keyword, a double quote, a character
    // outside Windows-1252 or bytes that are not UTF-8.
    static Text fromUtf8(const QByteArray& utf8);

    // The first line of `bytes`, without its line end.
    static QByteArray firstLine(const QByteArray& bytes);
};
