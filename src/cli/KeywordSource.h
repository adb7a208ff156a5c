#pragma once

#include "CommandLine.h"
#include "Text.h"

#include <QByteArray>
#include <QList>
#include <optional>

class QCommandLineParser;
struct CliContext;

// Where the keyword comes from: --keyword-file, --keyword-fd, or else the terminal. Never the command line or
// the environment, which other users and logs can read.
class KeywordSource {
public:
    static QList<OptionDefinition> options();

    // Checks the keyword options and reads a keyword given by file or descriptor at once: a command makes one
    // before it opens anything, so that a descriptor number never means a file kr5 opened itself, and a keyword
    // sharing a stream with the input is read before the input. Throws CliError (status 2).
    KeywordSource(const QCommandLineParser& parser, CliContext& context);

    // The keyword converted from UTF-8 to Windows-1252 as the window's keyword box converts it: the one read
    // already, or else asked on the terminal (twice when `confirm`). Throws CliError (status 2) for a refused
    // keyword.
    Text keyword(bool confirm);

    // The conversion alone; throws CliError (status 2) for an empty keyword, a double quote, a character
    // outside Windows-1252 or bytes that are not UTF-8.
    static Text fromUtf8(const QByteArray& utf8);

private:
    CliContext& m_context;
    std::optional<Text> m_given;
};
